/*
 * Runs connectLink and disconnectLink against a scripted port whose log records the order of its
 * operations. Connecting opens the port, applies the settings, flushes twice, lets the user choose
 * a CPU when cpuMode is not 0, and then greets the module with yCFF. A failure on the way leaves
 * the port closed. Disconnecting sends yDFF, then switches notifications off, drops DTR and
 * closes, stopping at the first of these three steps that fails.
 */
#include "link/connection.h"

#include <gtest/gtest.h>

#include "link/link_fixture.h"

namespace tarn {
namespace {

using test::ack;
using test::nak;

struct ConnectionTest : test::LinkFixture {
    int cpuMode = 0;
    // The port number counts from 0, so 2 opens COM3. The CPU chosen in the dialog comes back
    // through cpuMode.
    bool connect(int comPort = 0) { return connectLink(ctx, comPort, cpuMode); }
};

TEST_F(ConnectionTest, SingleCpuOpensConfiguresAndGreets) {
    port.answer(ack("y79"), 30);
    EXPECT_TRUE(connect(2));
    EXPECT_EQ(port.log, (std::vector<std::string>{"open COM3 1024 512", "settings", "flush 0",
                                                  "flush 1", "frame"}));
    // The BCC is the low byte of 79 + 43 + 46 + 46 = 148 in hex, the codes of y, C, F and F.
    EXPECT_EQ(port.writtenText(), "\x02yCFF48\x03");
    ASSERT_TRUE(port.applied);
    EXPECT_EQ(port.applied->baud, 38400);
    EXPECT_EQ(port.applied->parity, Parity::None);
    EXPECT_EQ(port.applied->dataBits, 8);
    EXPECT_EQ(port.applied->stopBits, 1);
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(ui.cpuAsked, 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], infoBox("Connection is completed.", "Connect"));
}

// CPU modes 1 and 2 go out as v0 and v1. The greeting accepts Y as well as y, unlike the
// selection, which takes only the lower-case letter.
TEST_F(ConnectionTest, RedundantCpuIsSelectedFirst) {
    cpuMode = 2;
    port.answer(ack("v76"));
    port.answer(ack("Y59"));
    EXPECT_TRUE(connect());
    EXPECT_EQ(ui.cpuAsked, 1);
    EXPECT_EQ(cpuMode, 2);
    EXPECT_EQ(port.bodies(), (std::vector<std::string>{"v1", "yCFF"}));
}

TEST_F(ConnectionTest, CpuChosenInTheDialogIsTheOneSelected) {
    cpuMode = 2;
    ui.cpuChoice = 1;
    port.answer(ack("v76"));
    port.answer(ack("y79"));
    EXPECT_TRUE(connect());
    EXPECT_EQ(cpuMode, 1);
    // The choice 1 replaces the preset 2, so v0 is sent, and its BCC is 76 + 30 = A6 in hex.
    EXPECT_EQ(port.writtenText().substr(0, 6), "\x02v0A6\x03");
}

TEST_F(ConnectionTest, CpuDialogCancelClosesWithoutMessage) {
    cpuMode = 1;
    ui.cpuCancel = true;
    EXPECT_FALSE(connect());
    EXPECT_TRUE(port.written.empty());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(port.isOpen());
}

// V56 carries the right check value for V, so the letter alone is what gets refused. The greeting
// must not follow a failed selection.
TEST_F(ConnectionTest, OnlyLowerCaseVAcceptsTheCpuSelection) {
    cpuMode = 1;
    port.answer(ack("V56"));
    EXPECT_FALSE(connect());
    EXPECT_EQ(port.bodies(), (std::vector<std::string>{"v0"}));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], infoBox("Unknown Response !!", "Response Error"));
    EXPECT_FALSE(port.isOpen());
}

// The second attempt can reach its own time-out only because the first one released the busy flag
// when it failed.
TEST_F(ConnectionTest, CpuSelectionNakAndTimeOut) {
    cpuMode = 1;
    port.answer(nak("DCxx"));
    EXPECT_FALSE(connect());
    cpuMode = 2;
    port.answerNothing();
    EXPECT_FALSE(connect());
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0], infoBox("Invalid Slot Number!", "Response NAK"));
    EXPECT_EQ(ui.messages[1], infoBox(test::timeOutText("COM1"), "No Response"));
    EXPECT_FALSE(port.isOpen());
}

TEST_F(ConnectionTest, NakToTheConnectFrameClosesThePort) {
    port.answer(nak("DCxx"));
    EXPECT_FALSE(connect());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], infoBox("Invalid Slot Number!", "Response NAK"));
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.log.back(), "close");
}

// A port that is already open is used again rather than opened twice, but a failure closes it all
// the same.
TEST_F(ConnectionTest, FailedConnectClosesAPortThatWasOpenBefore) {
    port.answer(ack("y79"));
    ASSERT_TRUE(connect());
    port.answerNothing();
    EXPECT_FALSE(connect());
    // The second attempt did not reopen the port, and left it closed.
    EXPECT_EQ(std::count(port.log.begin(), port.log.end(), "open COM1 1024 512"), 1);
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(ui.messages.back(), infoBox(test::timeOutText("COM1"), "No Response"));
}

struct OpenFailure {
    const char* what;
    void (*inject)(test::ScriptedPort&);
    std::string text;
};

class OpenFailures : public ConnectionTest, public ::testing::WithParamInterface<OpenFailure> {};

// These steps come before the first frame, so nothing is written. Their box is a warning, while a
// NAK or a time-out gives an information box.
TEST_P(OpenFailures, ShowOneWarningAndLeaveThePortClosed) {
    const OpenFailure& f = GetParam();
    f.inject(port);
    EXPECT_FALSE(connect());
    ASSERT_EQ(ui.messages.size(), 1u) << f.what;
    EXPECT_EQ(ui.messages[0], warningBox(f.text, "Communication Error")) << f.what;
    EXPECT_TRUE(port.written.empty()) << f.what;
    EXPECT_FALSE(port.isOpen()) << f.what;
    EXPECT_EQ(port.handle(), -1);
}

// Each row breaks one step. A failed open adds the port's own text after a line break, and the two
// flushes share one message.
INSTANTIATE_TEST_SUITE_P(
    Steps, OpenFailures,
    ::testing::Values(OpenFailure{"open",
                                  [](test::ScriptedPort& p) {
                                      p.failOpen = true;
                                      p.openFailureText = "/dev/ttyS0: Permission denied";
                                  },
                                  "Can't open port\n/dev/ttyS0: Permission denied"},
                      OpenFailure{"apply", [](test::ScriptedPort& p) { p.failApply = true; },
                                  "SET COMM STATE Error"},
                      OpenFailure{"flush transmit",
                                  [](test::ScriptedPort& p) { p.failFlushTransmit = true; },
                                  "System Error"},
                      OpenFailure{"flush receive",
                                  [](test::ScriptedPort& p) { p.failFlushReceive = true; },
                                  "System Error"}));

TEST_F(ConnectionTest, DisconnectClearsErrorsFlushesGreetsAndCloses) {
    port.answer(ack("y79"));
    ASSERT_TRUE(connect());
    port.log.clear();
    ui.messages.clear();
    // The delay of 200 lets the first read attempts come back empty, and after such an attempt the
    // error state is read again.
    port.answer(ack("y79"), 200);
    disconnectLink(ctx);
    EXPECT_EQ(port.log,
              (std::vector<std::string>{"flush 1", "frame", "notify-off", "dtr-", "close"}));
    EXPECT_EQ(port.bodies().back(), "yDFF");
    // Once before the frame, then after every attempt that read nothing.
    EXPECT_GT(port.errorReads, 1);
    EXPECT_EQ(port.handle(), -1);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], infoBox("Disconnection is completed.", "Disconnect"));
}

// A silent module must not keep the port open. Two boxes appear, first the cause and then the
// outcome.
TEST_F(ConnectionTest, UnansweredDisconnectStillClosesThePort) {
    port.answer(ack("y79"));
    ASSERT_TRUE(connect());
    ui.messages.clear();
    port.answerNothing();
    disconnectLink(ctx);
    EXPECT_FALSE(port.isOpen());
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0], infoBox(test::timeOutText("COM1"), "No Response"));
    EXPECT_EQ(ui.messages[1], warningBox("Disconnection is not completed.", "Disconnct"));
}

struct CloseStep {
    void (*inject)(test::ScriptedPort&);
    std::vector<std::string> tail;  // the port operations after the frame
};

class DisconnectSteps : public ConnectionTest, public ::testing::WithParamInterface<CloseStep> {};

TEST_P(DisconnectSteps, AFailedStepKeepsThePortOpenSilently) {
    port.answer(ack("y79"));
    ASSERT_TRUE(connect());
    port.log.clear();
    ui.messages.clear();
    GetParam().inject(port);
    port.answer(ack("y79"));
    disconnectLink(ctx);
    // Skips the flush and the frame, which come before the closing steps.
    std::vector<std::string> tail(port.log.begin() + 2, port.log.end());
    EXPECT_EQ(tail, GetParam().tail);
    EXPECT_TRUE(port.isOpen());
    ASSERT_EQ(ui.messages.size(), 1u);
    // The final box tells whether the module answered the yDFF frame, not whether the port closed:
    // here it says completed although the port is still open.
    EXPECT_EQ(ui.messages[0], infoBox("Disconnection is completed.", "Disconnect"));
}

// Each expected tail ends with the step that failed, because the later steps are not tried.
INSTANTIATE_TEST_SUITE_P(
    Steps, DisconnectSteps,
    ::testing::Values(
        CloseStep{[](test::ScriptedPort& p) { p.failNotifications = true; }, {"notify-off"}},
        CloseStep{[](test::ScriptedPort& p) { p.failDtr = true; }, {"notify-off", "dtr-"}},
        CloseStep{[](test::ScriptedPort& p) { p.failClose = true; },
                  {"notify-off", "dtr-", "close"}}));

TEST_F(ConnectionTest, RefusedWhileAnotherExchangeRuns) {
    LinkContext running(port, clock, ui, busy);
    ExchangeGuard holding(running);
    // If the guard had not got the flag, the refusals below would prove nothing about it.
    ASSERT_TRUE(holding);
    EXPECT_FALSE(connect());
    disconnectLink(ctx);
    EXPECT_FALSE(greetModule(ctx, 'C'));
    EXPECT_FALSE(selectCpu(ctx, 1));
    // An empty log shows that the refusal comes before the port is opened, flushed or written, and
    // the user sees no box for it.
    EXPECT_TRUE(port.log.empty());
    EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
}  // namespace tarn
