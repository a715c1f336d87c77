#include "cli/online_ui.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sstream>

#include "cli/cli_run.h"
#include "cli/online_session.h"
#include "process/stop_signals.h"
#include "state/program_state.h"

namespace tarn {
namespace {

TEST(OnlineUi, ProgressBarShowsTheRateAndEndsItsLine) {
    std::ostringstream err;
    // The first flag answers questions with yes; the second says that err is a terminal, which is
    // what allows a bar.
    OnlineUi ui(err, false, true);
    bool cancel = false;
    ui.openWorking("Sending", "Sending Data......", cancel);
    ui.setWorkingRate(53);
    ui.setWorkingRate(166);  // several responses go past 100; the bar stays full
    ui.closeWorking();
    // The bar has 30 places and drops fractions: 53 percent is 15.9 places, so 15 are filled. The
    // number itself is not capped. Each update starts with a carriage return to redraw the same
    // line, and only closing adds the line break.
    EXPECT_EQ(err.str(),
              "\rSending Data...... [###############...............] Rate(%) : 53"
              "\rSending Data...... [##############################] Rate(%) : 166\n");
}

TEST(OnlineUi, NoBarOffATerminal) {
    std::ostringstream err;
    OnlineUi ui(err, false, false);
    bool cancel = false;
    ui.openWorking("Receiving", "Receiving Data......", cancel);
    ui.setWorkingRate(100);
    ui.closeWorking();
    EXPECT_EQ(err.str(), "");
}

// Ctrl-C, SIGTERM and SIGHUP are the working dialog's Cancel button, seen at the transfer's
// next pass; the signal stays caught, so a later transfer of the same command is cancelled
// at its first pass instead of starting.
TEST(OnlineUi, AStopSignalCancelsTheOpenTransferAtItsNextPassAndEveryLaterOne) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signalName(signal));
        std::ostringstream err;
        OnlineUi ui(err, false, true);
        StopSignals stopSignals;
        bool cancel = false;
        ui.openWorking("Sending", "Sending Data......", cancel);
        ui.setWorkingRate(10);
        ASSERT_EQ(std::raise(signal), 0);
        EXPECT_EQ(OnlineUi::stopSignal(), signal);
        EXPECT_FALSE(cancel);  // seen only when the transfer serves its messages
        ui.serveMessages();
        EXPECT_TRUE(cancel);
        EXPECT_TRUE(ui.cancelled());
        EXPECT_EQ(err.str().back(), '\n');

        bool next = false;
        ui.openWorking("Sending", "Sending Data......", next);
        ui.serveMessages();
        EXPECT_TRUE(next);
        ui.closeWorking();
    }
    // A signal of an earlier command is forgotten when the next one begins.
    StopSignals stopSignals;
    EXPECT_EQ(OnlineUi::stopSignal(), 0);
    std::ostringstream err;
    OnlineUi ui(err, false, true);
    bool cancel = false;
    ui.openWorking("Sending", "Sending Data......", cancel);
    ui.serveMessages();
    EXPECT_FALSE(cancel);
    ui.closeWorking();
}

TEST(OnlineUi, QuestionsAreAnsweredByTheFlag) {
    std::ostringstream err;
    OnlineUi yes(err, true, false);
    OnlineUi no(err, false, false);
    EXPECT_EQ(yes.showMessage("Q?", "Start", Icon::Question, Buttons::OkCancel), Answer::Ok);
    EXPECT_EQ(no.showMessage("Q?", "Start", Icon::Question, Buttons::OkCancel), Answer::Cancel);
    // The question is printed whichever way the flag answers it.
    EXPECT_EQ(err.str(), "Start: Q?\nStart: Q?\n");
}

// The port and clock of a session live only inside it; the state never keeps them.
TEST(OnlineSession, StateLetsGoOfThePortOnEveryWayOut) {
    std::ostringstream out, err;
    CliRun run{out, err, kExitOk, nullptr, nullptr, {}};
    OnlineUi ui(err, true, false);
    ProgramState state;
    LinkOptions options;
    options.device = "/nonexistent/tarn-device";
    bool ran = false;
    EXPECT_EQ(runOnline(run, ui, state, options, 0,
                        [&](LinkContext&) {
                            ran = true;
                            return true;
                        }),
              kExitFailed);
    // The session body must not run when the port fails to open.
    EXPECT_FALSE(ran);
    EXPECT_EQ(state.linkPort, nullptr);
    EXPECT_EQ(state.clock, nullptr);
    EXPECT_EQ(err.str().rfind("Communication Error: Can't open port", 0), 0u) << err.str();
}

}  // namespace
}  // namespace tarn
