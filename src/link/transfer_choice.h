#pragma once

// The slot, side and option last chosen in the Read, Write and Run/Stop dialogs; kept while
// the program runs, never saved.

namespace tarn {

// The slots of a controller's base, 0..55.
inline constexpr int kModuleSlots = 56;

inline constexpr int kOptionBasic = 1;
inline constexpr int kOptionFrames = 2;
inline constexpr int kOptionAll = 3;

struct TransferChoice {
    int slot = 0;       // 0..55
    int channel = 232;  // 232 or 422
    int option = kOptionBasic;
};

struct RunStopChoice {
    int slot = 0;
    int channel = 232;
};

}  // namespace tarn
