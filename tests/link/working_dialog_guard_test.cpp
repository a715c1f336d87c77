/*
 * Follows the life of a WorkingDialogGuard through a recording UI: the constructor opens the
 * dialog, showRate() reports progress and the destructor closes it. The inner blocks in the tests
 * matter, because they end the guard while the recorder can still be asked. A cancelled or hidden
 * dialog must not be closed by the guard.
 */
#include "link/working_dialog_guard.h"

#include <gtest/gtest.h>

#include "support/recording_ui.h"

namespace tarn {
namespace {

TEST(WorkingDialogGuard, OpenWhileItLivesAndClosedOnTheWayOut) {
    test::RecordingUi ui;
    {
        WorkingDialogGuard dialog(ui, "Sending", "Sending Data......");
        EXPECT_EQ(ui.workingOpened, (std::vector<std::string>{"Sending|Sending Data......"}));
        EXPECT_TRUE(ui.workingOpen);
        // The rate is a whole percentage, cut and not capped: 60 of 112 gives 53, and 114 of 112
        // gives 101.
        dialog.showRate(60, 112);
        dialog.showRate(114, 112);
        EXPECT_FALSE(dialog.cancelled());
    }
    EXPECT_FALSE(ui.workingOpen);
    EXPECT_EQ(ui.workingClosed, 1);
    EXPECT_EQ(ui.rates, (std::vector<int>{53, 101}));
}

// Cancel closes the dialog itself: the guard sees the flag and closes nothing more.
TEST(WorkingDialogGuard, CancelIsSeenAndNotClosedTwice) {
    test::RecordingUi ui;
    {
        WorkingDialogGuard dialog(ui, "Receiving", "Receiving Data......");
        ui.pressCancel();
        EXPECT_TRUE(dialog.cancelled());
        EXPECT_EQ(ui.workingClosed, 1);
    }
    EXPECT_EQ(ui.workingClosed, 1);
}

TEST(WorkingDialogGuard, HiddenShowsNothing) {
    test::RecordingUi ui;
    {
        WorkingDialogGuard dialog(ui, "Sending", "Sending Data......", false);
        dialog.showRate(30, 30);
        EXPECT_FALSE(dialog.cancelled());
    }
    EXPECT_TRUE(ui.workingOpened.empty());
    EXPECT_TRUE(ui.rates.empty());
    EXPECT_EQ(ui.workingClosed, 0);
}

}  // namespace
}  // namespace tarn
