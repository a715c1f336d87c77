// What every LinkPort must do, written once and run against each implementation: the
// scripted port every exchange test relies on, QSerialLinkPort on a pseudo-terminal, and the
// network port on a device server over raw TCP and over Telnet (RFC 2217). An
// exchange that passes its tests on the scripted port may rely on nothing the real port does
// differently.

#include <gtest/gtest.h>
#include <pthread.h>

#include <QThread>
#include <QtGlobal>
#include <atomic>
#include <chrono>
#include <csignal>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "serial/clock.h"
#include "serial/com_port_control.h"
#include "serial/link_port.h"
#include "serial/link_port_factory.h"
#include "serial/qserial_link_port.h"
#include "support/net_peer.h"
#include "support/pty_peer.h"
#include "support/scripted_port.h"

namespace tarn {
namespace {

constexpr char kFrame[] =
    "\x02z10000"
    "6B\x03";

// The scripted port on its virtual clock: waiting moves the clock, nothing else does.
struct ScriptedLine {
    static constexpr const char* kName = "ScriptedPort";

    test::VirtualClock clock{5000};
    test::ScriptedPort port{clock};

    bool setUp() { return true; }
    // Bytes the far end sends, arriving now.
    void send(const std::string& bytes) { port.arrive(bytes); }
    // What the far end has received.
    std::string received() { return port.writtenText(); }
    void goAway() { port.gone = true; }
    // Error bits the line reports once; only the scripted port can be told to.
    bool injectOverrun() {
        port.pendingError = kLineErrorOverrun;
        return true;
    }
};

// QSerialLinkPort on a pseudo-terminal whose master side a thread plays; real time.
struct PseudoTerminalLine {
    static constexpr const char* kName = "QSerialLinkPort";

    test::PtyPeer peer;
    SteadyClock clock;
    std::unique_ptr<QSerialLinkPort> owned;

    bool setUp() {
        if (!peer.ok()) {
            return false;
        }
        owned = std::make_unique<QSerialLinkPort>(PortOverrides{peer.slavePath(), "", "", ""});
        peer.start([](const std::string&) { return std::string(); });
        return true;
    }
    void send(const std::string& bytes) { peer.send(bytes); }
    std::string received() {
        // The far end collects whole frames; give them a moment to cross.
        for (int i = 0; i < 200 && peer.frames().empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::string all;
        for (const std::string& frame : peer.frames()) {
            all += frame;
        }
        return all;
    }
    void goAway() { peer.hangUp(); }
    bool injectOverrun() { return false; }
};

// The network port, made by the factory for COM1 standing for a device server on this
// machine; real time.
template <test::NetPeer::Mode mode>
struct NetworkLine {
    static constexpr const char* kName =
        mode == test::NetPeer::Mode::Raw ? "NetworkLinkPortTcp" : "NetworkLinkPortRfc2217";

    test::NetPeer peer{mode};
    SteadyClock clock;
    std::unique_ptr<NamedLinkPort> owned;

    bool setUp() {
        if (!peer.ok()) {
            return false;
        }
        owned = std::make_unique<NamedLinkPort>(
            PortSetup{PortOverrides{peer.address(), "", "", ""}, nullptr, nullptr});
        return true;
    }
    void send(const std::string& bytes) { peer.send(bytes); }
    std::string received() { return peer.received(sizeof kFrame - 1); }
    void goAway() { peer.goAway(); }
    // A device server reports line errors through COM port control; raw TCP has no way to.
    bool injectOverrun() {
        if (mode == test::NetPeer::Mode::Raw) {
            return false;
        }
        peer.sendComPort(rfc2217::kNotifyLineState + rfc2217::kServerOffset, {0x02});
        return true;
    }
};

template <typename Line>
class LinkPortContract : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(line.setUp()) << "no pseudo-terminal or socket available"; }

    LinkPort& port() {
        if constexpr (std::is_same_v<Line, ScriptedLine>) {
            return line.port;
        } else if constexpr (!std::is_same_v<Line, PseudoTerminalLine>) {
            return *line.owned;
        } else {
            return *line.owned;
        }
    }
    bool open() { return port().open("COM1", kLinkReceiveQueue, kLinkTransmitQueue); }
    // Milliseconds `f` took on the line's own clock.
    template <typename F>
    std::uint32_t timed(F&& f) {
        const std::uint32_t start = line.clock.now();
        f();
        return elapsedSince(start, line.clock.now());
    }

    Line line;
};

struct LineNames {
    template <typename Line>
    static std::string GetName(int) {
        return Line::kName;
    }
};

using Lines =
    ::testing::Types<ScriptedLine, PseudoTerminalLine, NetworkLine<test::NetPeer::Mode::Raw>,
                     NetworkLine<test::NetPeer::Mode::Rfc2217>>;
TYPED_TEST_SUITE(LinkPortContract, Lines, LineNames);

// The handle is -1 while closed; a port closed again reads nothing and waits for nothing.
TYPED_TEST(LinkPortContract, ClosedHandle) {
    LinkPort& port = this->port();
    EXPECT_EQ(port.handle(), -1);
    EXPECT_FALSE(port.isOpen());
    ASSERT_TRUE(this->open());
    EXPECT_NE(port.handle(), -1);
    EXPECT_TRUE(port.isOpen());
    EXPECT_TRUE(port.close());
    EXPECT_EQ(port.handle(), -1);
    EXPECT_FALSE(port.isOpen());

    this->line.send("AB");
    std::uint8_t c = 0;
    std::uint8_t buffer[4];
    EXPECT_LT(port.readChar(c), 1);
    EXPECT_LT(port.read(buffer, 4), 1);
    EXPECT_LT(this->timed([&] { EXPECT_FALSE(port.waitReadable(3000)); }), 1000u);
}

// A read takes what has arrived and never waits for more.
TYPED_TEST(LinkPortContract, ReadsNeverWait) {
    LinkPort& port = this->port();
    ASSERT_TRUE(this->open());
    std::uint8_t c = 0;
    std::uint8_t buffer[8];
    EXPECT_LT(this->timed([&] {
        for (int i = 0; i < 20; ++i) {
            EXPECT_EQ(port.readChar(c), 0);
            EXPECT_EQ(port.read(buffer, 8), 0);
        }
    }),
              500u);

    this->line.send("AB");
    ASSERT_TRUE(port.waitReadable(2000));
    ASSERT_EQ(port.readChar(c), 1);
    EXPECT_EQ(c, 'A');
    ASSERT_EQ(port.read(buffer, 8), 1);
    EXPECT_EQ(buffer[0], 'B');
    EXPECT_EQ(port.readChar(c), 0);
}

// Reads keep the line's order whichever buffer a character was kept in, and a read on its
// own, without a wait, notices a device that went away.
TYPED_TEST(LinkPortContract, ReadsKeepTheOrderAndNoticeAGoneDevice) {
    LinkPort& port = this->port();
    ASSERT_TRUE(this->open());
    this->line.send("AB");
    ASSERT_TRUE(port.waitReadable(2000));
    std::uint8_t c = 0;
    ASSERT_EQ(port.readChar(c), 1);
    EXPECT_EQ(c, 'A');
    this->line.send("CD");
    std::string got;
    std::uint8_t buffer[8];
    for (int i = 0; i < 50 && got.size() < 3; ++i) {
        const int n = port.read(buffer, 8);
        ASSERT_GE(n, 0);
        got.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
        if (got.size() < 3) {
            port.waitReadable(100);
        }
    }
    EXPECT_EQ(got, "BCD");

    this->line.goAway();
    int n = 0;
    for (int i = 0; i < 100 && n >= 0; ++i) {
        n = port.read(buffer, 8);
        if (n >= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    EXPECT_LT(n, 0);
}

// A wait ends as soon as a character is readable, else when its time is up.
TYPED_TEST(LinkPortContract, WaitEndsWithTheFirstCharacterOrItsTime) {
    LinkPort& port = this->port();
    ASSERT_TRUE(this->open());
    const std::uint32_t waited = this->timed([&] { EXPECT_FALSE(port.waitReadable(100)); });
    EXPECT_GE(waited, 100u);
    EXPECT_LT(waited, 2000u);

    this->line.send("x");
    EXPECT_LT(this->timed([&] { EXPECT_TRUE(port.waitReadable(5000)); }), 2000u);
    EXPECT_TRUE(port.waitReadable(0));  // still there: a wait reads nothing
}

// Written characters reach the far end as they were written.
TYPED_TEST(LinkPortContract, WritesReachTheFarEnd) {
    LinkPort& port = this->port();
    ASSERT_TRUE(this->open());
    for (const char* p = kFrame; *p != '\0'; ++p) {
        port.writeChar(static_cast<std::uint8_t>(*p));
    }
    EXPECT_EQ(this->line.received(), kFrame);
}

// Flushing the receive queue drops what arrived and was not read.
TYPED_TEST(LinkPortContract, FlushDropsWhatArrived) {
    LinkPort& port = this->port();
    ASSERT_TRUE(this->open());
    this->line.send("stale");
    ASSERT_TRUE(port.waitReadable(2000));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // all of it across
    EXPECT_TRUE(port.flush(Queue::Receive));
    std::uint8_t c = 0;
    EXPECT_EQ(port.readChar(c), 0);
    EXPECT_TRUE(port.flush(Queue::Transmit));
}

// A device that goes away ends every wait at once, and reads and the error state say so.
TYPED_TEST(LinkPortContract, WaitReturnsAtOnceWhenTheDeviceIsGone) {
    LinkPort& port = this->port();
    ASSERT_TRUE(this->open());
    this->line.goAway();
    EXPECT_LT(this->timed([&] { EXPECT_FALSE(port.waitReadable(5000)); }), 1000u);
    std::uint8_t c = 0;
    std::uint8_t buffer[4];
    EXPECT_LT(port.readChar(c), 0);
    EXPECT_LT(port.read(buffer, 4), 0);
    EXPECT_LT(this->timed([&] { EXPECT_FALSE(port.waitReadable(5000)); }), 1000u);
    // The port still counts as open until it is closed, and closes.
    EXPECT_TRUE(port.isOpen());
    EXPECT_TRUE(port.close());
    EXPECT_EQ(port.handle(), -1);
}

// The error state is read and cleared in one call: a healthy line has none, a passing error
// is given once, a device that is gone says so every time.
TYPED_TEST(LinkPortContract, ErrorStateIsReadAndCleared) {
    LinkPort& port = this->port();
    ASSERT_TRUE(this->open());
    EXPECT_EQ(port.takeError(), 0);
    EXPECT_EQ(port.takeError(), 0);
    if (this->line.injectOverrun()) {
        EXPECT_EQ(port.takeError(), kLineErrorOverrun);
        EXPECT_EQ(port.takeError(), 0);
    }
    this->line.goAway();
    port.waitReadable(100);
    EXPECT_NE(port.takeError() & kLineErrorGone, 0);
    EXPECT_NE(port.takeError() & kLineErrorGone, 0);
}

// Signals sent to one thread, over and over, while it lives. The handler is installed as the
// programs install their stop signals' (interrupted calls go on where the system restarts
// them); it only counts.
class SignalStorm {
  public:
    explicit SignalStorm(pthread_t target) {
        count_ = 0;
        struct sigaction action {};
        action.sa_handler = [](int) { count_.fetch_add(1, std::memory_order_relaxed); };
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(SIGUSR1, &action, &previous_);
        thread_ = std::thread([this, target] {
            while (!stop_.load()) {
                pthread_kill(target, SIGUSR1);
                std::this_thread::sleep_for(std::chrono::microseconds(20));
            }
        });
    }
    ~SignalStorm() {
        stop_ = true;
        thread_.join();
        sigaction(SIGUSR1, &previous_, nullptr);
    }
    static int caught() { return count_.load(); }

  private:
    static inline std::atomic<int> count_ = 0;
    std::atomic<bool> stop_ = false;
    struct sigaction previous_ {};
    std::thread thread_;
};

// A signal that comes while the line is read or waited on (a stop signal, which the capture
// looks at on its next pass) is no lost device: an empty line goes on reading nothing and
// reports no error, and what comes after it is read.
TYPED_TEST(LinkPortContract, ASignalWhileReadingIsNoLostDevice) {
    LinkPort& port = this->port();
    ASSERT_TRUE(this->open());
    {
        SignalStorm storm(pthread_self());
        std::uint8_t c = 0;
        std::uint8_t buffer[8];
        // Mostly calls that do not wait, so that the signals meet every step of them; now and
        // then a wait. Many rounds and signals, within a time limit for a slow machine.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        int reads = 0;
        for (; (reads < 20000 || SignalStorm::caught() < 200) &&
               std::chrono::steady_clock::now() < end;
             ++reads) {
            ASSERT_EQ(port.read(buffer, 8), 0) << "read " << reads;
            ASSERT_EQ(port.readChar(c), 0) << "read " << reads;
            ASSERT_FALSE(port.waitReadable(reads % 1000 == 0 ? 1 : 0)) << "read " << reads;
            ASSERT_EQ(port.takeError(), 0) << "read " << reads;
        }
        EXPECT_GT(SignalStorm::caught(), 100);
    }
    this->line.send("AB");
    ASSERT_TRUE(port.waitReadable(2000));
    std::uint8_t buffer[8];
    std::string got;
    for (int i = 0; i < 50 && got.size() < 2; ++i) {
        const int n = port.read(buffer, 8);
        ASSERT_GE(n, 0);
        got.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
        if (got.size() < 2) {
            port.waitReadable(100);
        }
    }
    EXPECT_EQ(got, "AB");
}

// DTR on a pseudo-terminal, which has no modem lines, counts as done: Disconnect drops it
// before closing and would otherwise never close the port. A device that is gone takes it
// as done as well.
TYPED_TEST(LinkPortContract, DtrOnAPseudoTerminal) {
    LinkPort& port = this->port();
    ASSERT_TRUE(this->open());
    EXPECT_TRUE(port.raiseDtr());
    EXPECT_TRUE(port.dropDtr());
    EXPECT_TRUE(port.disableNotifications());
    EXPECT_TRUE(port.isOpen());
    this->line.goAway();
    port.waitReadable(100);
    EXPECT_TRUE(port.dropDtr());
    EXPECT_TRUE(port.close());
}

// Qt's warnings while it lives: Qt says so when an object is used on a thread it does not
// belong to.
class QtWarnings {
  public:
    QtWarnings() {
        texts().clear();
        previous_ = qInstallMessageHandler(&QtWarnings::note);
    }
    ~QtWarnings() { qInstallMessageHandler(previous_); }
    std::string all() {
        std::lock_guard lock(mutex());
        std::string s;
        for (const std::string& t : texts()) {
            s += t + "\n";
        }
        return s;
    }

  private:
    static void note(QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg && type != QtInfoMsg) {
            std::lock_guard lock(mutex());
            texts().push_back(text.toStdString());
        }
    }
    static std::vector<std::string>& texts() {
        static std::vector<std::string> t;
        return t;
    }
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    QtMessageHandler previous_ = nullptr;
};

// The port may be handed to another thread and back, as the send monitor reads on one of its
// own: released by the thread that used it and adopted by the next, it reads, waits and
// writes there without a word from Qt, and again on the first thread once handed back; more
// than once.
TYPED_TEST(LinkPortContract, ReadsOnASecondThreadAndBack) {
    LinkPort& port = this->port();
    ASSERT_TRUE(this->open());
    QtWarnings warnings;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        this->line.send("AB");
        std::string got;
        bool waited = false;
        // The reader's last act. QThread::wait() orders what it wrote before the test reads
        // it, but inside Qt, where ThreadSanitizer cannot see it.
        std::atomic<bool> done = false;
        port.releaseThread();
        std::unique_ptr<QThread> reader(QThread::create([&] {
            port.adoptThread();
            std::uint8_t buffer[8];
            for (int i = 0; i < 50 && got.size() < 2; ++i) {
                waited = port.waitReadable(2000) || waited;
                const int n = port.read(buffer, 8);
                if (n < 0) {
                    break;
                }
                got.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
            }
            for (const char* p = kFrame; *p != '\0'; ++p) {
                port.writeChar(static_cast<std::uint8_t>(*p));
            }
            port.releaseThread();
            done.store(true, std::memory_order_release);
        }));
        reader->start();
        ASSERT_TRUE(reader->wait(10000));
        ASSERT_TRUE(done.load(std::memory_order_acquire));
        port.adoptThread();
        EXPECT_TRUE(waited);
        EXPECT_EQ(got, "AB");

        this->line.send("C");
        ASSERT_TRUE(port.waitReadable(2000));
        std::uint8_t c = 0;
        ASSERT_EQ(port.readChar(c), 1);
        EXPECT_EQ(c, 'C');
    }
    // Both frames across (the far end may still be collecting the second).
    const std::string both = std::string(kFrame) + kFrame;
    std::string received = this->line.received();
    for (int i = 0; i < 200 && received != both; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        received = this->line.received();
    }
    EXPECT_EQ(received, both);
    EXPECT_TRUE(port.close());
    EXPECT_EQ(warnings.all(), "");
}

}  // namespace
}  // namespace tarn
