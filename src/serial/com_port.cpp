/*
 * Maps the port choices 0..3 to their names and back through one table, so that both directions
 * agree.
 */
#include "serial/com_port.h"

#include <array>

namespace tarn {

namespace {

constexpr std::array<std::string_view, kComPortCount> kComPortNames = {"COM1", "COM2", "COM3",
                                                                       "COM4"};

}  // namespace

std::string_view comPortName(int comPort) {
    if (comPort < 0 || comPort >= kComPortCount) {
        return {};
    }
    return kComPortNames[static_cast<std::size_t>(comPort)];
}

// The match is exact and case-sensitive: "COM3" gives 2, "com3" gives -1.
int comPortIndex(std::string_view portName) {
    for (int i = 0; i < kComPortCount; ++i) {
        if (portName == kComPortNames[static_cast<std::size_t>(i)]) {
            return i;
        }
    }
    return -1;
}

int comPortChoice(int comPort) {
    // For example 2 stays 2, while -1 and 7 both become 3.
    return comPort >= 0 && comPort < kComPortCount ? comPort : kComPortCount - 1;
}

}  // namespace tarn
