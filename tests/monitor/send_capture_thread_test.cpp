// The send monitor's capture with its reading on a thread of its own, against a scripted port
// on a virtual clock: the bytes stored and shown, where each side runs, the end at a full
// buffer, at Stop and at a lost device.

#include <gtest/gtest.h>

#include <QTimer>
#include <set>
#include <thread>

#include "link/link_context.h"
#include "monitor/monitor_session.h"
#include "monitor/send_capture_thread.h"
#include "recording_display.h"
#include "support/recording_ui.h"
#include "support/scripted_port.h"

namespace tarn::test {
namespace {

// Notes the threads the display and the messages are reached on.
class ThreadDisplay : public RecordingDisplay {
  public:
    void flush() override {
        RecordingDisplay::flush();
        threads.push_back(std::this_thread::get_id());
    }
    std::vector<std::thread::id> threads;
};

class ThreadUi : public RecordingUi {
  public:
    Answer showMessage(std::string_view text, std::string_view caption, Icon icon,
                       Buttons buttons) override {
        threads.push_back(std::this_thread::get_id());
        return RecordingUi::showMessage(text, caption, icon, buttons);
    }
    std::vector<std::thread::id> threads;
};

class SendThreadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        port.portOpen = true;
        port.onWait = [this] {
            waitThreads.insert(std::this_thread::get_id());
            if (onWait) {
                onWait();
            }
        };
    }
    void start(MonitorSession& session) {
        session.pressStart();
        session.beginCapture();
        runSendCaptureOnThread(ctx, session, stats);
    }
    static std::string stored(const MonitorSession& session) {
        auto b = session.buffer().bytes();
        return {b.begin(), b.end()};
    }

    const std::thread::id windowThread = std::this_thread::get_id();
    VirtualClock clock;
    ScriptedPort port{clock};
    ThreadUi ui;
    bool busy = false;
    LinkContext ctx{port, clock, ui, busy};
    ThreadDisplay display;
    SendStats stats;
    std::set<std::thread::id> waitThreads;
    std::function<void()> onWait;
};

TEST_F(SendThreadTest, StoresAndShowsEveryByteUntilTheFullBufferIsShown) {
    MonitorSession session(MonitorKind::Send, display, CaptureBuffer(30));
    // Two trickles and then more than the buffer holds, read on the port's own thread.
    port.arrive("0123456789", 5);
    port.arrive("abcdefghij", 40);
    port.arrive("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 90);
    start(session);
    EXPECT_EQ(stored(session), "0123456789abcdefghijABCDEFGHIJ");
    EXPECT_EQ(session.live().displayCount(), 30u);
    EXPECT_TRUE(session.stopFlag);
    EXPECT_EQ(port.log.back(), "dtr-");  // down once the buffer is full
    // Start's steps in their order, on the window's thread, before any read.
    const std::vector<std::string> begin = {"flush 1", "dtr+", "flush 1"};
    ASSERT_GE(port.log.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(port.log.begin(), port.log.begin() + 3), begin);
    // The reading never blocks the window's thread, and the window's thread alone shows.
    ASSERT_EQ(waitThreads.size(), 1u);
    EXPECT_NE(*waitThreads.begin(), windowThread);
    ASSERT_FALSE(display.threads.empty());
    for (std::thread::id t : display.threads) {
        EXPECT_EQ(t, windowThread);
    }
    // The trickles were read in passes of one screen refresh, not byte by byte.
    EXPECT_GT(clock.sleeps, 0);
    EXPECT_EQ(session.buffer().chunks().size(), 3u);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(SendThreadTest, StopEndsASilentCaptureAndTheLinkStaysBusyUntilThen) {
    MonitorSession session(MonitorKind::Send, display);
    bool grantedDuringCapture = true;
    QTimer::singleShot(20, [&] {
        ExchangeGuard other(ctx);  // what the window might start meanwhile
        grantedDuringCapture = static_cast<bool>(other);
        session.pressStop();
    });
    start(session);
    EXPECT_FALSE(grantedDuringCapture);
    EXPECT_TRUE(session.stopFlag);
    EXPECT_EQ(session.buffer().count(), 0u);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(busy);
    ExchangeGuard after(ctx);
    EXPECT_TRUE(after);
}

TEST_F(SendThreadTest, ALostDeviceEndsTheCaptureWithOneMessageOnTheWindowsThread) {
    MonitorSession session(MonitorKind::Send, display);
    port.arrive("ab", 5);
    port.arrive("cd", 30);
    onWait = [&] {
        if (session.buffer().count() == 4) {
            port.gone = true;
        }
    };
    start(session);
    EXPECT_EQ(stored(session), "abcd");
    EXPECT_EQ(session.live().displayCount(), 4u);  // everything stored is shown
    EXPECT_TRUE(session.stopFlag);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Communication Error");
    ASSERT_EQ(ui.threads.size(), 1u);
    EXPECT_EQ(ui.threads[0], windowThread);
}

TEST_F(SendThreadTest, ABusyLinkStartsNothing) {
    MonitorSession session(MonitorKind::Send, display);
    busy = true;
    port.arrive("ab", 5);
    start(session);
    EXPECT_TRUE(session.stopFlag);
    EXPECT_TRUE(port.log.empty());
    EXPECT_EQ(session.buffer().count(), 0u);
}

}  // namespace
}  // namespace tarn::test
