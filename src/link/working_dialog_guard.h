#pragma once

// The working dialog of a transfer (caption, text, rate, Cancel) as a guard: the loops of the
// block transfers and of the maintenance exchange open it for as long as the guard lives, and
// it closes on every way out of them, unless its Cancel button closed it already.

#include <cstdint>
#include <string_view>

namespace tarn {

class Ui;

// The rate the working dialog shows: done × 100 ÷ expected, 100 when nothing is expected.
int transferRate(std::uint32_t done, std::uint32_t expected);

class WorkingDialogGuard {
  public:
    // `shown` false: no dialog at all (a maintenance request sent without one); nothing can be
    // cancelled then.
    WorkingDialogGuard(Ui& ui, std::string_view caption, std::string_view text, bool shown = true);
    ~WorkingDialogGuard();
    WorkingDialogGuard(const WorkingDialogGuard&) = delete;
    WorkingDialogGuard& operator=(const WorkingDialogGuard&) = delete;

    // True once the dialog's Cancel button was pressed (seen while the loop serves messages).
    bool cancelled() const { return cancel_; }
    // Writes transferRate(done, expected) into the dialog when it is shown.
    void showRate(std::uint64_t done, std::uint64_t expected);

  private:
    Ui& ui_;
    bool shown_;
    bool cancel_ = false;
};

}  // namespace tarn
