// The send monitor's capture for a window, against a scripted port on a virtual clock: the
// bytes stored and shown, where each side runs (the window's thread reading a steady line at
// its refresh, the reading thread waiting on a quiet one and reading for a busy window), the
// end at a full buffer, at Stop, at a lost device and when the window's event loop is ended
// from outside, and the last bytes of every burst shown while the capture goes on.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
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

// Publishes how many bytes the window has shown, for the reading thread to wait on.
class ShownDisplay : public RecordingDisplay {
  public:
    void flush() override {
        RecordingDisplay::flush();
        shown = session->live().displayCount();
        if (onShown) {
            onShown();
        }
    }
    MonitorSession* session = nullptr;
    std::atomic<std::uint32_t> shown = 0;
    std::function<void()> onShown;  // on the window's thread
};

using RealClock = std::chrono::steady_clock;

class ThreadUi : public RecordingUi {
  public:
    Answer showMessage(std::string_view text, std::string_view caption, Icon icon,
                       Buttons buttons) override {
        threads.push_back(std::this_thread::get_id());
        return RecordingUi::showMessage(text, caption, icon, buttons);
    }
    std::vector<std::thread::id> threads;
};

// The bytes the capture stored, as text.
std::string stored(const MonitorSession& session) {
    auto b = session.buffer().bytes();
    return {b.begin(), b.end()};
}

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
    void start(MonitorSession& session, std::uint32_t passMs = kSendPassMs) {
        session.pressStart();
        session.beginCapture();
        runSendCaptureOnThread(ctx, session, stats, passMs);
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
    // Each trickle was read as it came, in one piece.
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

TEST_F(SendThreadTest, AnEventLoopEndedFromOutsideStopsTheReaderBeforeItIsWaitedFor) {
    MonitorSession session(MonitorKind::Send, display);
    port.arrive("ab", 5);
    // Quitting the application ends every event loop of the window's thread, the capture's
    // own included, while the reader still reads a silent line: 20 ms after "ab" is on the
    // screen, however late a busy machine let it be read (or after two seconds without it).
    std::atomic<bool> quit = false;
    const RealClock::time_point started = RealClock::now();
    RealClock::time_point shownAt{};
    QTimer quitter;
    QObject::connect(&quitter, &QTimer::timeout, [&] {
        const RealClock::time_point now = RealClock::now();
        if (shownAt == RealClock::time_point{} && session.live().displayCount() == 2) {
            shownAt = now;
        }
        const bool silentAWhile =
            shownAt != RealClock::time_point{} && now - shownAt >= std::chrono::milliseconds(20);
        if (silentAWhile || now - started > std::chrono::seconds(2)) {
            quitter.stop();
            quit = true;
            QCoreApplication::exit(0);
        }
    });
    quitter.start(5);
    // A reader nobody stops would keep the window waiting for good: after two seconds the
    // line goes away under it, so that the test ends and says so.
    RealClock::time_point quitSeen{};
    bool rescued = false;
    onWait = [&] {
        if (!quit) {
            return;
        }
        if (quitSeen == RealClock::time_point{}) {
            quitSeen = RealClock::now();
        } else if (RealClock::now() - quitSeen > std::chrono::seconds(2)) {
            rescued = true;
            port.gone = true;
        }
    };
    start(session);
    // Later event loops of this process run again.
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();

    EXPECT_TRUE(quit);
    EXPECT_FALSE(rescued) << "the reader was not told to stop when the event loop ended";
    EXPECT_TRUE(session.stopFlag);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(stored(session), "ab");
    EXPECT_EQ(session.live().displayCount(), 2u);
    EXPECT_FALSE(busy);
}

TEST_F(SendThreadTest, TheWindowShowsTheLastBytesOfEveryBurstWhileTheCaptureGoesOn) {
    ShownDisplay shownDisplay;
    MonitorSession session(MonitorKind::Send, shownDisplay);
    shownDisplay.session = &session;
    // Bursts of 1 to 37 bytes, 40 ms apart: each is read, then the line is silent.
    std::string all;
    for (int i = 0; i < 100; ++i) {
        std::string burst(static_cast<std::size_t>(1 + (i * 7) % 37),
                          static_cast<char>('A' + i % 26));
        port.arrive(burst, static_cast<std::uint32_t>(5 + 40 * i));
        all += burst;
    }
    const auto total = static_cast<std::uint32_t>(all.size());
    // The user presses Stop once the last burst is on the screen.
    shownDisplay.onShown = [&] {
        if (shownDisplay.shown == total && session.capturing()) {
            session.pressStop();
        }
    };
    // In every silence the reader waits until the window shows all it stored: a count that
    // never reaches the window stalls it for two seconds, and is noted.
    std::vector<std::uint32_t> missed;
    onWait = [&] {
        const std::uint32_t count = session.buffer().count();
        const auto deadline = RealClock::now() + std::chrono::seconds(2);
        while (shownDisplay.shown.load() != count && RealClock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (shownDisplay.shown.load() != count) {
            missed.push_back(count);
            port.gone = true;  // ends the capture rather than the test's patience
        }
    };
    // Every burst is read by the reading thread, then the window's next pass finds the line
    // silent: a short pass keeps the hundred bursts quick.
    start(session, 2);
    EXPECT_TRUE(missed.empty()) << "the window never showed the first " << missed.front()
                                << " bytes while the line was silent";
    EXPECT_EQ(stored(session), all);
    EXPECT_EQ(session.live().displayCount(), total);
    EXPECT_TRUE(session.stopFlag);
    EXPECT_TRUE(ui.messages.empty());
}

// A steady line: a chunk every pass, the virtual clock moving one pass with every read, so
// that each read finds the next chunk. Notes which thread read how many bytes (reads happen
// under the capture's lock, one at a time).
class SteadyPort : public ScriptedPort {
  public:
    explicit SteadyPort(VirtualClock& clock) : ScriptedPort(clock), clock_(clock) {}
    int read(std::uint8_t* buffer, int count) override {
        const int n = ScriptedPort::read(buffer, count);
        if (n > 0) {
            reads.push_back({std::this_thread::get_id(), n});
            if (reads.size() == goneAfter) {
                gone = true;
            }
        }
        clock_.advance(kSendPassMs);
        return n;
    }
    struct Read {
        std::thread::id thread;
        int bytes;
    };
    std::vector<Read> reads;
    std::size_t goneAfter = 0;  // the device goes away after this many reads with bytes

  private:
    VirtualClock& clock_;
};

// Notes after every showing whether the display had caught up with the stored bytes, and can
// keep the window's thread busy once.
class CatchUpDisplay : public RecordingDisplay {
  public:
    void flush() override {
        RecordingDisplay::flush();
        caughtUp.push_back(session->live().displayCount() == session->buffer().count());
        if (onFlush) {
            onFlush();
        }
    }
    MonitorSession* session = nullptr;
    std::vector<bool> caughtUp;
    std::function<void()> onFlush;
};

class SteadyLineTest : public ::testing::Test {
  protected:
    SteadyLineTest() {
        port.portOpen = true;
        port.onWait = [this] { waitThreads.push_back(std::this_thread::get_id()); };
        for (int i = 1; i <= kChunks; ++i) {
            std::string c(16, static_cast<char>('a' + i % 26));
            c[0] = static_cast<char>('0' + i % 10);
            port.arrive(c, static_cast<std::uint32_t>(i) * kSendPassMs);
            all += c;
        }
        display.session = &session;
    }
    // `watchMs`: the reading thread's watch. The cases that count who read what watch for
    // longer than a loaded machine may keep the window's thread waiting.
    void run(std::uint32_t watchMs = 10'000) {
        session.pressStart();
        session.beginCapture();
        runSendCaptureOnThread(ctx, session, stats, kSendPassMs, watchMs);
    }
    std::size_t readsOn(std::thread::id t) const {
        return static_cast<std::size_t>(std::count_if(
            port.reads.begin(), port.reads.end(), [&](const auto& r) { return r.thread == t; }));
    }

    static constexpr int kChunks = 30;
    const std::thread::id windowThread = std::this_thread::get_id();
    VirtualClock clock;
    SteadyPort port{clock};
    RecordingUi ui;
    bool busy = false;
    LinkContext ctx{port, clock, ui, busy};
    CatchUpDisplay display;
    std::string all;
    MonitorSession session{MonitorKind::Send, display, CaptureBuffer(kChunks * 16)};
    SendStats stats;
    std::vector<std::thread::id> waitThreads;
};

TEST_F(SteadyLineTest, TheWindowsThreadReadsEveryPassAndShowsTheBytesAtOnce) {
    run();
    EXPECT_EQ(stored(session), all);
    EXPECT_EQ(session.live().displayCount(), all.size());
    EXPECT_TRUE(session.stopFlag);
    EXPECT_TRUE(ui.messages.empty());
    // The reading thread waited for the first chunk only; every later one was read on the
    // window's thread, one a pass, and shown in the same pass.
    ASSERT_EQ(port.reads.size(), static_cast<std::size_t>(kChunks));
    EXPECT_NE(port.reads.front().thread, windowThread);
    EXPECT_EQ(readsOn(windowThread), static_cast<std::size_t>(kChunks - 1));
    ASSERT_EQ(waitThreads.size(), 1u);
    EXPECT_NE(waitThreads.front(), windowThread);
    ASSERT_FALSE(display.caughtUp.empty());
    EXPECT_EQ(std::count(display.caughtUp.begin(), display.caughtUp.end(), false), 0);
    EXPECT_EQ(port.log.back(), "dtr-");  // down once the buffer is full
}

TEST_F(SteadyLineTest, ADeviceLostWhileTheWindowReadsEndsTheCaptureWithOneMessage) {
    port.goneAfter = 5;
    run();
    EXPECT_EQ(stored(session), all.substr(0, 5 * 16));  // what came before is kept
    EXPECT_EQ(session.live().displayCount(), 5u * 16);
    EXPECT_TRUE(session.stopFlag);
    EXPECT_EQ(readsOn(windowThread), 4u);  // the device went on the window's watch
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Communication Error");
    EXPECT_NE(ui.messages[0].text.find("with 80 bytes captured"), std::string::npos)
        << ui.messages[0].text;
}

TEST_F(SteadyLineTest, ABusyWindowHasItsLineReadForItByTheReadingThread) {
    // The window's thread is held up for several watches on its third showing; the line goes
    // on meanwhile.
    display.onFlush = [&] {
        if (display.flushes == 3) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5 * kSendWatchMs / 2));
        }
    };
    run(kSendWatchMs);
    EXPECT_EQ(stored(session), all);  // nothing lost or doubled, in the line's order
    EXPECT_EQ(session.live().displayCount(), all.size());
    EXPECT_TRUE(ui.messages.empty());
    // The reading thread read the first chunk and, while the window was busy, at least one
    // more on its watch; the window read again once it was free.
    const std::size_t onWindow = readsOn(windowThread);
    EXPECT_GE(port.reads.size() - onWindow, 2u);
    EXPECT_GT(onWindow, 3u);
    ASSERT_EQ(waitThreads.size(), 1u);
}

}  // namespace
}  // namespace tarn::test
