// The monitors' start-up, shared by the window and the command line: the capture buffer, the
// send monitor's port (borrowed or opened) and the line's timing it gives the exports.

#include "monitor/monitor_start.h"

#include <gtest/gtest.h>

#include "link/link_context.h"
#include "support/recording_ui.h"
#include "support/scripted_port.h"

namespace tarn::test {
namespace {

class MonitorStartTest : public ::testing::Test {
  protected:
    // The window's runner: the exchange on this port under the busy rule.
    LinkRunner runner() {
        return [this](const Exchange& exchange) {
            ++runs;
            return exchange(ctx);
        };
    }

    VirtualClock clock{1000};
    ScriptedPort port{clock};
    RecordingUi ui;
    bool busy = false;
    LinkContext ctx{port, clock, ui, busy};
    int runs = 0;
};

TEST_F(MonitorStartTest, ReceiveTakesTheBufferAndJudgesNoSilence) {
    MonitorStart start = startReceiveMonitor(ui, CaptureBuffer(64));
    EXPECT_TRUE(start.buffer.ok());
    EXPECT_EQ(start.buffer.capacity(), 64u);
    EXPECT_TRUE(start.portReady);
    EXPECT_EQ(start.line.baud, 0);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(port.log.empty());
}

// A buffer that could not be had is said under the monitor's caption; the send monitor then
// leaves the port alone, and the window still opens (with Start disabled).
TEST_F(MonitorStartTest, AMissingBufferIsSaidAndTouchesNoPort) {
    const struct {
        const char* caption;
        bool send;
    } cases[] = {{"Monitoring Received Data", false}, {"Send Frames", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        ui.messages.clear();
        MonitorStart start =
            c.send ? startSendMonitor(ui, runner(), 0, {}, CaptureBuffer::unobtained())
                   : startReceiveMonitor(ui, CaptureBuffer::unobtained());
        EXPECT_FALSE(start.buffer.ok());
        EXPECT_TRUE(start.portReady);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0],
                  (RecordedMessage{"Insufficient Memory.", c.caption, Icon::Warning, Buttons::Ok}));
    }
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(port.log.empty());
}

// The timing the exports judge silences by: the chosen settings on a port the monitor opens,
// the link's (38400, 8N1) on Connect's port, which keeps its own.
TEST_F(MonitorStartTest, SendOpensAClosedPortWithTheChosenSettingsOrBorrowsConnects) {
    const SendMonitorSettings chosen{0, 1, 1, 0};  // 9600, 2 stop bits, even, 7 data bits
    MonitorStart opened = startSendMonitor(ui, runner(), 1, chosen, CaptureBuffer(64));
    EXPECT_TRUE(opened.portReady);
    EXPECT_TRUE(opened.buffer.ok());
    EXPECT_EQ(opened.line.baud, 9600);
    EXPECT_EQ(opened.line.charBits, 11);
    EXPECT_EQ(port.log,
              (std::vector<std::string>{"open COM2 10000 32", "settings", "flush 0", "flush 1"}));

    port.log.clear();
    MonitorStart borrowed = startSendMonitor(ui, runner(), 1, chosen, CaptureBuffer(64));
    EXPECT_TRUE(borrowed.portReady);
    EXPECT_EQ(borrowed.line.baud, 38400);
    EXPECT_EQ(borrowed.line.charBits, 10);
    EXPECT_TRUE(port.log.empty());
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(MonitorStartTest, SendPortThatWillNotOpenOrABusyLinkStopsTheStart) {
    port.failOpen = true;
    MonitorStart failed = startSendMonitor(ui, runner(), 0, {}, CaptureBuffer(64));
    EXPECT_FALSE(failed.portReady);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Can't open port.\n/dev/null: No such file or directory");
    EXPECT_FALSE(port.isOpen());

    // A runner that refuses (another exchange runs) opens nothing and says nothing more.
    port.failOpen = false;
    port.log.clear();
    MonitorStart refused = startSendMonitor(
        ui, [](const Exchange&) { return false; }, 0, {}, CaptureBuffer(64));
    EXPECT_FALSE(refused.portReady);
    EXPECT_TRUE(port.log.empty());
    EXPECT_EQ(ui.messages.size(), 1u);
}

}  // namespace
}  // namespace tarn::test
