/*
 * Ties the working dialog to a scope: the constructor opens it, showRate updates it and the
 * destructor closes it, each only if `shown` was true.
 */
#include "link/working_dialog_guard.h"

#include "seams/user_seam.h"

namespace tarn {

int transferRate(std::uint32_t done, std::uint32_t expected) {
    if (expected == 0) {
        return 100;
    }
    // Widened before multiplying, as done * 100 overflows 32 bits from 42,949,673 on. The division
    // truncates: 1 of 3 gives 33.
    return static_cast<int>(static_cast<std::uint64_t>(done) * 100 / expected);
}

WorkingDialogGuard::WorkingDialogGuard(Ui& ui, std::string_view caption, std::string_view text,
                                       bool shown)
    : ui_(ui), shown_(shown) {
    if (shown_) {
        ui_.openWorking(caption, text, cancel_);
    }
}

WorkingDialogGuard::~WorkingDialogGuard() {
    // After Cancel the dialog has closed itself, so a second close is left out.
    if (shown_ && !cancel_) {
        ui_.closeWorking();
    }
}

void WorkingDialogGuard::showRate(std::uint64_t done, std::uint64_t expected) {
    if (shown_) {
        ui_.setWorkingRate(
            transferRate(static_cast<std::uint32_t>(done), static_cast<std::uint32_t>(expected)));
    }
}

}  // namespace tarn
