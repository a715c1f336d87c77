// tarn-frame monitor receive|send in this process over a real pseudo-terminal: how each ends
// for a script (its exit status), and a stop signal ending the capture the way Stop does.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QFile>
#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

#include "online_fixture.h"
#include "process/stop_signals.h"
#include "serial/port_lock.h"
#include "support/file_faults.h"

namespace tarn::test {
namespace {

class MonitorCommand : public OnlineCommand {
  protected:
    std::string capture() {
        QFile f(QString::fromStdString(path("cap.bin")));
        if (!f.open(QIODevice::ReadOnly)) {
            return "(none)";
        }
        const QByteArray bytes = f.readAll();
        return std::string(bytes.begin(), bytes.end());
    }
    bool saved() { return QFile::exists(QString::fromStdString(path("cap.bin"))); }

    // The far end of a send monitor, on a thread of its own: once the monitor holds the port
    // (its lock file is there), `bytes` ten times, 30 ms apart, so that the capture has some
    // of them whenever its start emptied the queue; then `end`.
    std::thread feedOnceOpen(std::string bytes, std::function<void()> end) {
        return std::thread([this, bytes, end] {
            const QString lock = QString::fromStdString(portLockPath(peer.devicePath()));
            for (int i = 0; i < 500 && !QFile::exists(lock); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            for (int i = 0; i < 10; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                peer.send(bytes);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            end();
        });
    }
    // Whether the capture is one or more copies of `bytes`, and nothing else.
    bool copiesOf(const std::string& bytes) {
        const std::string c = capture();
        if (c.empty() || c.size() % bytes.size() != 0) {
            return false;
        }
        for (std::size_t at = 0; at < c.size(); at += bytes.size()) {
            if (c.compare(at, bytes.size(), bytes) != 0) {
                return false;
            }
        }
        return true;
    }
};

// A receive monitor that the link ended (no answer in time, a NAK that ends it, the line
// gone) is a failure, though the (empty) capture is saved; one that stopped at --seconds or
// --bytes is not.
struct LinkFailure {
    const char* fault;
    const char* message;
};

void PrintTo(const LinkFailure& f, std::ostream* os) {
    *os << f.fault;
}

class ReceiveLinkFailure : public MonitorCommand,
                           public ::testing::WithParamInterface<LinkFailure> {};

TEST_P(ReceiveLinkFailure, FailsTheCommandAndSavesTheCapture) {
    useFastTimeOnceWithheld();
    peer.fault(GetParam().fault);
    EXPECT_EQ(cli({"monitor", "receive", "--slot", "0", "--side", "232", "--seconds", "60", "-o",
                   path("cap.bin")}),
              kExitFailed)
        << err;
    EXPECT_NE(err.find(GetParam().message), std::string::npos) << err;
    EXPECT_TRUE(saved());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ReceiveLinkFailure,
    ::testing::Values(LinkFailure{"read.55:nak=01", "Response : NAK:  Error : 0x01 "},
                      LinkFailure{"read.55:silent", "No Response: Time Out Error."},
                      LinkFailure{"read.55:close", "No Response: Time Out Error."}),
    [](const auto& info) {
        return std::string(info.index == 0 ? "Nak" : info.index == 1 ? "Silent" : "Closed");
    });

TEST_F(MonitorCommand, ReceiveStoppedBySecondsSucceeds) {
    useFastTime();
    EXPECT_EQ(cli({"monitor", "receive", "--slot", "0", "--side", "232", "--seconds", "2", "-o",
                   path("cap.bin")}),
              kExitOk)
        << err;
    EXPECT_TRUE(errHas("tarn-frame: 0 bytes captured")) << err;
}

TEST_F(MonitorCommand, ReceiveStoppedByBytesSucceeds) {
    peer.state().slot[1].sides[0].received.assign(50, 'A');
    EXPECT_EQ(cli({"monitor", "receive", "--slot", "1", "--side", "232", "--bytes", "20", "-o",
                   path("cap.bin")}),
              kExitOk)
        << err;
    EXPECT_EQ(capture(), std::string(20, 'A'));
    // The live lines count their offsets in hexadecimal, as the hex dump does: the second line
    // of 20 bytes starts at 0x14.
    peer.state().slot[1].sides[0].received.assign(50, 'B');
    EXPECT_EQ(cli({"monitor", "receive", "--slot", "1", "--side", "232", "--bytes", "50",
                   "--format", "hex"}),
              kExitOk)
        << err;
    EXPECT_NE(out.find("\n000014  42 42 42"), std::string::npos) << out;
    EXPECT_NE(out.find("\n000028  42 42 42"), std::string::npos) << out;
}

// A send monitor whose line goes away (an unplugged adapter) fails; the bytes it had are saved.
TEST_F(MonitorCommand, SendFailsWhenTheLineGoesAway) {
    std::thread far = feedOnceOpen("\x02hello\x03", [this] { peer.hangUp(); });
    const int status = cliAsGiven({"monitor", "send", "--device", peer.devicePath(), "--seconds",
                                   "20", "-o", path("cap.bin")});
    far.join();
    EXPECT_EQ(status, kExitFailed) << err;
    EXPECT_NE(err.find("the device is gone"), std::string::npos) << err;
    EXPECT_TRUE(copiesOf("\x02hello\x03")) << capture();
}

// SIGTERM and SIGHUP end a capture as Stop does: the capture is saved, the port closed, and
// the status is 128 + the signal; Ctrl-C is the monitors' own way to end (0).
struct SignalCase {
    int signal;
    int status;
    const char* said;
};

void PrintTo(const SignalCase& c, std::ostream* os) {
    *os << signalName(c.signal);
}

class MonitorSignal : public MonitorCommand, public ::testing::WithParamInterface<SignalCase> {
  protected:
    void expectSaid() {
        if (GetParam().said != nullptr) {
            EXPECT_TRUE(errHas(GetParam().said)) << err;
        } else {
            EXPECT_EQ(err.find("stopped by"), std::string::npos) << err;
        }
    }
};

TEST_P(MonitorSignal, EndsTheReceiveCaptureWhichIsSaved) {
    // The signal comes while the module answers the third poll.
    int polls = 0;
    peer.onFrame = [&](const std::string& body) {
        if (body.rfind("z400", 0) == 0 && ++polls == 3) {
            kill(getpid(), GetParam().signal);
        }
    };
    peer.state().slot[0].sides[0].received = {'r', 'x'};
    EXPECT_EQ(cli({"monitor", "receive", "--slot", "0", "--side", "232", "-o", path("cap.bin")}),
              GetParam().status)
        << err;
    EXPECT_EQ(capture(), "rx");
    expectSaid();
    EXPECT_EQ(peer.bodies().back(), "yDFF");  // told goodbye
}

// The far end of a send monitor that signals it only once the capture is under way: `bytes`
// again and again, each time waiting until the line's input queue is empty; four emptied in a
// row are more than the monitor's start-up empties by flushing, so at least one was read. The
// queue is watched on a descriptor of the same terminal opened before the monitor opens it.
std::thread feedUntilRead(const std::string& device, std::string bytes,
                          std::function<void(const std::string&)> send, std::function<void()> end) {
    const int watch = ::open(device.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    return std::thread([device, watch, bytes, send, end] {
        const QString lock = QString::fromStdString(portLockPath(device));
        for (int i = 0; i < 500 && !QFile::exists(lock); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Without a descriptor to watch: ten sends 30 ms apart, as feedOnceOpen.
        const int needed = watch >= 0 ? 4 : 10;
        int emptied = 0;
        for (int sent = 0; sent < 200 && emptied < needed; ++sent) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            send(bytes);
            int queued = 1;
            for (int i = 0; i < 200 && queued > 0; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                if (watch < 0 || ::ioctl(watch, FIONREAD, &queued) != 0) {
                    queued = 0;
                }
            }
            emptied = queued == 0 ? emptied + 1 : 0;
        }
        if (watch >= 0) {
            ::close(watch);
        }
        end();
    });
}

TEST_P(MonitorSignal, EndsTheSendCaptureWhichIsSaved) {
    const int signal = GetParam().signal;
    std::thread far = feedUntilRead(
        peer.devicePath(), "tx", [this](const std::string& b) { peer.send(b); },
        [signal] { kill(getpid(), signal); });
    const int status =
        cliAsGiven({"monitor", "send", "--device", peer.devicePath(), "-o", path("cap.bin")});
    far.join();
    EXPECT_EQ(status, GetParam().status) << err;
    EXPECT_TRUE(copiesOf("tx")) << capture();
    expectSaid();
}

INSTANTIATE_TEST_SUITE_P(
    Signals, MonitorSignal,
    ::testing::Values(SignalCase{SIGTERM, 128 + SIGTERM, "tarn-frame: stopped by SIGTERM"},
                      SignalCase{SIGHUP, 128 + SIGHUP, "tarn-frame: stopped by SIGHUP"},
                      SignalCase{SIGINT, kExitOk, nullptr}),
    [](const auto& info) { return signalName(info.param.signal); });

// An empty value ("$OUT" unset) and a number that is not finite are usage errors, before
// anything is opened.
TEST_F(MonitorCommand, EmptyPathsAndNumbersThatAreNotFiniteAreRefused) {
    const std::vector<std::vector<std::string>> refused = {
        {"monitor", "send", "--device", ""},
        {"monitor", "send", "--com1", "", "--seconds", "1"},
        {"monitor", "send", "--device", peer.devicePath(), "-o", ""},
        {"monitor", "send", "--device", peer.devicePath(), "--frames", ""},
        {"monitor", "send", "--device", peer.devicePath(), "--seconds", "nan"},
        {"monitor", "send", "--device", peer.devicePath(), "--seconds", "inf"},
        {"monitor", "send", "--device", peer.devicePath(), "--seconds", "1e999"},
        {"monitor", "send", "--device", peer.devicePath(), "--silence", "NaN"},
        {"monitor", "receive", "--slot", "0", "--side", "232", "--device", peer.devicePath(),
         "--seconds", "-inf"},
        {"write", path("x.frm"), "--slot", "0", "--what", "all", "--device", ""},
        {"write", path("x.frm"), "--slot", "0", "--what", "all", "--image-dir", "", "--device",
         peer.devicePath()},
        {"stop", "--slot", "0", "--side", "232", "--port", "COM2", "--com2", ""},
        {"ports", "--com3", ""},
    };
    for (const auto& args : refused) {
        SCOPED_TRACE(testing::PrintToString(args));
        EXPECT_EQ(cliAsGiven(args), kExitUsage) << err;
        EXPECT_TRUE(peer.bodies().empty());
    }
    cliAsGiven({"monitor", "send", "--device", ""});
    EXPECT_EQ(err, "tarn-frame: --device: an empty value is no value (is a variable unset?)\n");
    cliAsGiven({"monitor", "send", "--device", peer.devicePath(), "--seconds", "nan"});
    EXPECT_EQ(err, "tarn-frame: --seconds: nan is not a finite number\n");
}

// The receive monitor's blocks begin at every data response: a silence to split them by is
// the send monitor's choice. The receive monitor still takes one from older scripts, says
// that it changes nothing, and captures as without it; a silence that is no number is refused.
TEST_F(MonitorCommand, TheReceiveMonitorWarnsThatASilenceChangesNothing) {
    EXPECT_EQ(cliAsGiven({"monitor", "receive", "--slot", "0", "--side", "232", "--seconds", "0.2",
                          "--silence", "10", "--device", peer.devicePath()}),
              0)
        << err;
    EXPECT_EQ(err.rfind("tarn-frame: warning: monitor receive ignores --silence: its blocks "
                        "start at every data response\n",
                        0),
              0u)
        << err;
    EXPECT_TRUE(framedBySession(peer.bodies()));

    EXPECT_EQ(cliAsGiven({"monitor", "receive", "--slot", "0", "--side", "232", "--seconds", "1",
                          "--silence", "nan", "--device", peer.devicePath()}),
              kExitUsage);
    EXPECT_EQ(err, "tarn-frame: --silence: nan is not a finite number\n");
}

// Frames to label the capture by come from a frame file: any other file is refused before
// the port is opened, as decode refuses it.
TEST_F(MonitorCommand, FramesFromAFileThatIsNoFrameFileAreRefusedBeforeConnecting) {
    ASSERT_TRUE(writeAll(QString::fromStdString(path("cut.frm")), QByteArray(12000, '\x01')));
    const std::vector<std::vector<std::string>> commands = {
        {"monitor", "receive", "--slot", "0", "--side", "232", "--seconds", "1"},
        {"monitor", "send", "--seconds", "1", "--decode"},
    };
    for (std::vector<std::string> args : commands) {
        SCOPED_TRACE(testing::PrintToString(args));
        args.insert(args.end(), {"--frames", path("cut.frm"), "-o", path("cap.bin")});
        EXPECT_EQ(cli(args), kExitFailed) << err;
        EXPECT_EQ(err, "tarn-frame: " + path("cut.frm") +
                           " is not a frame file: size 12000 bytes (a frame file holds 24100)\n");
        EXPECT_TRUE(peer.bodies().empty());
        EXPECT_FALSE(QFile::exists(QString::fromStdString(path("cap.bin"))));
    }
}

}  // namespace
}  // namespace tarn::test
