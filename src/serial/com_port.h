#pragma once

// The user's four port choices: comPort 0..3 stands for "COM1".."COM4". Every name, index and
// count of a COM port comes from here.

#include <string_view>

namespace tarn {

inline constexpr int kComPortCount = 4;

// "COM1".."COM4" for comPort 0..3; empty for any other value.
std::string_view comPortName(int comPort);

// 0..3 for "COM1".."COM4", -1 for any other name.
int comPortIndex(std::string_view portName);

// The choice a COM port value shows as: 0, 1 and 2 stay, any other value is COM4 (3), as the
// decoding of a frame file's channel word gives it.
int comPortChoice(int comPort);

}  // namespace tarn
