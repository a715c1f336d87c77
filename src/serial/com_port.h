#pragma once

// The user's four port choices: comPort 0..3 stands for "COM1".."COM4". Every name, index and
// count of a COM port comes from here. Header only: the frame file's text form names its COM
// port without linking the serial layer.

#include <array>
#include <string_view>

namespace tarn {

inline constexpr int kComPortCount = 4;

inline constexpr std::array<std::string_view, kComPortCount> kComPortNames = {"COM1", "COM2",
                                                                              "COM3", "COM4"};

// "COM1".."COM4" for comPort 0..3; empty for any other value.
constexpr std::string_view comPortName(int comPort) {
    if (comPort < 0 || comPort >= kComPortCount) {
        return {};
    }
    return kComPortNames[static_cast<std::size_t>(comPort)];
}

// 0..3 for "COM1".."COM4", -1 for any other name.
constexpr int comPortIndex(std::string_view portName) {
    for (int i = 0; i < kComPortCount; ++i) {
        if (portName == kComPortNames[static_cast<std::size_t>(i)]) {
            return i;
        }
    }
    return -1;
}

// The choice a COM port value shows as: 0, 1 and 2 stay, any other value is COM4 (3), as the
// decoding of a frame file's channel word gives it.
constexpr int comPortChoice(int comPort) {
    return comPort >= 0 && comPort < kComPortCount ? comPort : kComPortCount - 1;
}

}  // namespace tarn
