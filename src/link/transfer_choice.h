#pragma once

// The slot, side and option last chosen in the Read, Write and Run/Stop dialogs; kept while
// the program runs, never saved. The slot itself is shared by every online window (SharedSlot).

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

// The slot the online windows share for the run: Read, Write, Verify, Run/Stop, Mode, System
// Information and Write Library each open on it, and a window that runs anything on a slot
// makes that slot the shared one, so the next window opens where the last one worked (one
// Enter too many then acts on the same module, never on slot 0 of another). 0 at start.
struct SharedSlot {
    int slot = 0;
};

}  // namespace tarn
