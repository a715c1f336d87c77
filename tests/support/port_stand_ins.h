#pragma once

// Stand-ins for the user's port assignments and the devices present.

#include <string>
#include <vector>

#include "serial/port_assignments.h"
#include "serial/serial_devices.h"

namespace tarn::test {

// Assignments kept in memory; `failWith` makes every assign fail with that reason.
class MemoryPortAssignments : public PortAssignments {
  public:
    SavedPorts load() const override { return saved; }
    bool assign(const PortChanges& changes) override {
        ++assignCalls;
        if (!failWith.empty()) {
            return false;
        }
        for (std::size_t i = 0; i < changes.size(); ++i) {
            if (changes[i]) {
                saved[i] = *changes[i];
            }
        }
        return true;
    }
    using PortAssignments::assign;
    std::string failure() const override { return failWith; }
    std::string location() const override { return "/memory/ports.conf"; }

    SavedPorts saved;
    std::string failWith;
    int assignCalls = 0;
};

class FixedDeviceList : public SerialDeviceLister {
  public:
    explicit FixedDeviceList(std::vector<SerialDevice> devices = {})
        : devices(std::move(devices)) {}
    std::vector<SerialDevice> list() const override {
        ++listCalls;
        return devices;
    }

    std::vector<SerialDevice> devices;
    mutable int listCalls = 0;
};

// Two adapters as QSerialPortInfo would describe them, one of them held by a program.
inline std::vector<SerialDevice> sampleDevices() {
    SerialDevice ftdi;
    ftdi.path = "/dev/ttyUSB0";
    ftdi.description = "FT232R USB UART";
    ftdi.manufacturer = "FTDI";
    ftdi.serialNumber = "A50285BI";
    ftdi.stableLink = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
    SerialDevice onboard;
    onboard.path = "/dev/ttyS0";
    onboard.inUse = true;
    onboard.holderPid = 812;
    onboard.holderName = "minicom";
    return {onboard, ftdi};
}

}  // namespace tarn::test
