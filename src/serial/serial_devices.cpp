/*
 * Words a device record for the user: who has it open, and which name to assign to it.
 */
#include "serial/serial_devices.h"

namespace tarn {

std::string inUseText(const SerialDevice& device) {
    if (!device.inUse) {
        return {};
    }
    // Without a pid the holder counts as unknown, so a holderName set alone is not shown.
    if (device.holderPid <= 0) {
        return "in use";
    }
    std::string text = "in use (process " + std::to_string(device.holderPid);
    if (!device.holderName.empty()) {
        text += ", " + device.holderName;
    }
    return text + ")";
}

std::string assignableName(const SerialDevice& device) {
    return device.stableLink.empty() ? device.path : device.stableLink;
}

}  // namespace tarn
