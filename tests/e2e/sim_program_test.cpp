// tarn-sim as a program: its first line, its link, its state file, its line faults.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>

#include "e2e/pty_client.h"
#include "e2e/sim_process.h"
#include "serial/com_port_control.h"
#include "sim/engine_fixture.h"
#include "sim/traffic.h"
#include "support/net_peer.h"

namespace tarn::e2e {
namespace {

using sim::test::req;

// The two digits before ETX are the low byte of the sum of the characters after STX: y, C, F and F
// give 79 + 43 + 46 + 46 = 148 hex, sent as 48.
const std::string kConnect = "\x02yCFF48\x03";
// The acknowledgement repeats the command letter with its sum; y alone is 79 hex, and in the same
// way z is answered with z7A.
const std::string kAckY = "\x06y79\x04";

TEST(SimProgram, PrintsItsDeviceKeepsTheLinkAndAnswers) {
    QTemporaryDir dir;
    QString link = dir.filePath("tarn.tty");
    SimProcess sim({"--link", link});
    ASSERT_TRUE(sim.started());
    EXPECT_TRUE(sim.device().startsWith("/dev/pts/")) << sim.device().toStdString();
    char target[256] = {};
    // readlink() writes no terminating null; the zeroed array and the byte held back supply it.
    ASSERT_GT(::readlink(link.toLocal8Bit().constData(), target, sizeof target - 1), 0);
    EXPECT_EQ(QString(target), sim.device());

    PtyClient client(link.toStdString());
    ASSERT_TRUE(client.isOpen());
    ASSERT_TRUE(client.send(kConnect));
    EXPECT_EQ(client.answer(), kAckY);
    // Two requests in one write are answered in order.
    ASSERT_TRUE(client.send(req("z10000") + req("z30001")));
    EXPECT_EQ(client.answer(), "\x06z7A\x04");
    EXPECT_EQ(client.answer(), "\x06z7A\x04");

    EXPECT_EQ(sim.stop(), 0);
    struct stat st {};
    // lstat() looks at the link itself. stat() would follow it and fail as well for a link left
    // pointing at a vanished terminal, hiding the leftover.
    EXPECT_NE(::lstat(link.toLocal8Bit().constData(), &st), 0) << "link left behind";
}

TEST(SimProgram, StateFileCarriesTheModuleAcrossRuns) {
    QTemporaryDir dir;
    QString stateFile = dir.filePath("module.json");
    std::string basic;
    for (int i = 0; i < 30; ++i) {
        // Thirty bytes, 40 to 5D hex, written as 60 hex characters; the 1E in the write request
        // and in the expected answer is that count of 30.
        sim::appendHex(basic, static_cast<std::uint8_t>(0x40 + i));
    }
    {
        SimProcess sim({"--state", stateFile});
        ASSERT_TRUE(sim.started());
        PtyClient client(sim.device().toStdString());
        ASSERT_TRUE(client.send(req("z2043300001E" + basic)));
        EXPECT_EQ(client.answer(), "\x06z7A\x04");
        ASSERT_TRUE(client.send(req("z30401")));
        EXPECT_EQ(client.answer(), "\x06z7A\x04");
        // The first simulator must have ended before the second one opens the same state file.
        EXPECT_EQ(sim.stop(), 0);
    }
    ASSERT_TRUE(QFile::exists(stateFile));
    SimProcess again({"--state", stateFile});
    ASSERT_TRUE(again.started());
    PtyClient client(again.device().toStdString());
    ASSERT_TRUE(client.send(req("z40433003C")));
    std::string body = "z00001E" + basic;
    // The sum runs over the characters of the answer's text, hex digits included, and not over the
    // 30 bytes they stand for.
    std::string expected = "\x06" + body + sim::hexPair(sim::charSum(body)) + "\x04";
    EXPECT_EQ(client.answer(), expected);
}

TEST(SimProgram, DamagedStateFileIsRefusedAndKept) {
    QTemporaryDir dir;
    QString stateFile = dir.filePath("module.json");
    QFile f(stateFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{\"slots\": [");
    f.close();
    SimProcess sim({"--state", stateFile});
    EXPECT_FALSE(sim.started());
    // Status 1 reports a failure at run time; bad options give 2.
    EXPECT_EQ(sim.waitForExit(5000), 1);
    EXPECT_NE(sim.log().find("tarn-sim: "), std::string::npos);
    QFile back(stateFile);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    // The bytes are compared with what was written above, so a refusal that replaced the file with
    // a fresh state would fail here.
    EXPECT_EQ(back.readAll(), QByteArray("{\"slots\": ["));
}

TEST(SimProgram, CloseFaultHangsUpTheLine) {
    // The fault hits the second connect request only: the first is acknowledged as usual, the
    // second ends in a hang-up with no answer awaited.
    SimProcess sim({"--fault", "connect#2:close"});
    ASSERT_TRUE(sim.started());
    PtyClient client(sim.device().toStdString());
    ASSERT_TRUE(client.send(kConnect));
    EXPECT_EQ(client.answer(), kAckY);
    ASSERT_TRUE(client.send(kConnect));
    EXPECT_TRUE(client.hungUp(5000));
    // A line closed by a fault is a planned end, hence status 0, while a device server that goes
    // away gives 1.
    EXPECT_EQ(sim.waitForExit(5000), 0);
    EXPECT_NE(sim.log().find("line closed by fault"), std::string::npos);
}

TEST(SimProgram, EmptySlotsAnswerWithTheSlotNak) {
    SimProcess sim({"--slots", "0-1"});
    ASSERT_TRUE(sim.started());
    PtyClient client(sim.device().toStdString());
    ASSERT_TRUE(client.send(req("z10200")));
    // The literal is split because D and C are hex digits and would be taken into the \x15 escape.
    // The sum is 44 + 43 = 87 hex.
    EXPECT_EQ(client.answer(),
              "\x15"
              "DC87\x04");
    ASSERT_TRUE(client.send(req("z10100")));
    EXPECT_EQ(client.answer(), "\x06z7A\x04");
}

TEST(SimProgram, StreamModeSendsFramesUnasked) {
    SimProcess sim({"--stream=20"});
    ASSERT_TRUE(sim.started());
    PtyClient client(sim.device().toStdString());
    std::string got = client.drain(300);
    // Frame 3 is the fourth, counted from 0, so finding it shows that the stream runs on without a
    // request. The search allows for other frames around it.
    EXPECT_NE(got.find(sim::trafficFrame(0, 0, 3)), std::string::npos) << got.size();
    ASSERT_TRUE(client.send(kConnect));
    // While streaming, the simulator leaves a connect request unanswered; frames still arrive, so
    // the acknowledgement is searched for instead of comparing the whole text.
    EXPECT_EQ(client.drain(100).find(kAckY), std::string::npos);
}

TEST(SimProgram, TrafficFillsTheReceiveAreaPolledOverTheLine) {
    SimProcess sim({"--traffic=20"});
    ASSERT_TRUE(sim.started());
    PtyClient client(sim.device().toStdString());
    // The first poll starts the traffic clock; later polls find frames waiting.
    ASSERT_TRUE(client.send(req("z40255003C")));
    // ACK, z and six zeros make eight characters, the last two being the byte count: nothing has
    // been received yet.
    EXPECT_EQ(client.answer().substr(0, 8), "\x06z000000");
    ::usleep(150'000);
    ASSERT_TRUE(client.send(req("z40255003C")));
    std::string a = client.answer();
    // An answer without data has 11 characters: these eight, two of checksum and EOT. One data
    // byte makes it 13, so more than 12 means that something arrived.
    ASSERT_GT(a.size(), 12u);
    auto n = sim::readHex(a, 6);
    ASSERT_TRUE(n);
    std::string data;
    for (std::size_t k = 0; k < *n; ++k) {
        // The count sits at index 6 and the data starts at 8, two hex digits a byte: byte 0 is
        // read at 8, byte 1 at 10.
        data += static_cast<char>(*sim::readHex(a, 8 + 2 * k));
    }
    // How many frames are waiting depends on timing, so only the first is compared. It must be
    // frame 0, since the count starts with the first poll.
    EXPECT_EQ(data.substr(0, sim::trafficFrame(2, 0, 0).size()), sim::trafficFrame(2, 0, 0));
}

TEST(SimProgram, VerboseLogShowsRequestsAndAnswers) {
    SimProcess sim({"--verbose"});
    ASSERT_TRUE(sim.started());
    PtyClient client(sim.device().toStdString());
    ASSERT_TRUE(client.send(kConnect));
    EXPECT_EQ(client.answer(), kAckY);
    // The simulator is stopped before its log is read, so the log is complete.
    EXPECT_EQ(sim.stop(), 0);
    std::string log = sim.log();
    EXPECT_NE(log.find("<- connect [STX]yCFF48[ETX]"), std::string::npos) << log;
    EXPECT_NE(log.find("-> [ACK]y79[EOT]"), std::string::npos) << log;
}

TEST(SimProgram, ServesAGivenDevice) {
    // A pseudo-terminal made here stands in for a serial adapter.
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    std::string slave = ptsname(master);
    {
        // The inner block ends the simulator before the master side is closed, so the line doesn't
        // hang up while it is still serving.
        SimProcess sim({"--device", QString::fromStdString(slave)});
        ASSERT_TRUE(sim.started());
        EXPECT_EQ(sim.device().toStdString(), slave);
        ASSERT_EQ(::write(master, kConnect.data(), kConnect.size()),
                  static_cast<ssize_t>(kConnect.size()));
        std::string got;
        char c = 0;
        // These reads block, so the loop asks for no more bytes than the answer has; one further
        // read could wait without end.
        while (got.size() < kAckY.size() && ::read(master, &c, 1) == 1) {
            got += c;
        }
        EXPECT_EQ(got, kAckY);
    }
    ::close(master);
}

// The simulator behind a device server: it connects, sets the server's port to the module's
// line over RFC 2217, and answers what comes over the connection.
TEST(SimProgram, ServesADeviceServersPort) {
    // Both modes go through the same exchange; only RFC 2217 can carry line settings, so the
    // requests are checked for that mode alone.
    for (const auto mode : {test::NetPeer::Mode::Raw, test::NetPeer::Mode::Rfc2217}) {
        test::NetPeer server(mode);
        ASSERT_TRUE(server.ok());
        SCOPED_TRACE(server.address());
        SimProcess sim({"--device", QString::fromStdString(server.address())});
        ASSERT_TRUE(sim.started()) << sim.log();
        EXPECT_EQ(sim.device().toStdString(), server.address());
        if (mode == test::NetPeer::Mode::Rfc2217) {
            // Each entry is an RFC 2217 command and its value: baud rate as four bytes, high byte
            // first (00009600 hex is 38400), 8 data bits, no parity, 1 stop bit, no flow control.
            // The comparison covers their order too.
            const std::vector<ComPortMessage> line = {
                {1, {0, 0, 0x96, 0}}, {2, {8}}, {3, {1}}, {4, {1}}, {5, {1}}};
            EXPECT_EQ(server.requests(), line);
        }
        server.send(kConnect);
        EXPECT_EQ(server.received(kAckY.size()), kAckY);
        server.goAway();
        // Losing the server ends the simulator with a failure, and the log has to name both the
        // address and the cause.
        EXPECT_EQ(sim.waitForExit(5000), 1);
        EXPECT_NE(sim.log().find("tarn-sim: " + server.address() +
                                 ": the device is gone (the connection to 127.0.0.1 port " +
                                 std::to_string(server.port()) +
                                 " ended: the server closed the connection)\n"),
                  std::string::npos)
            << sim.log();
    }
}

TEST(SimProgram, ADeviceServerThatIsNotThereIsReported) {
    // Relies on nothing listening on port 1 of the loopback address, so that the connection is
    // refused at once and not left to time out.
    SimProcess sim({"--device", "tcp://127.0.0.1:1"});
    EXPECT_FALSE(sim.started());
    EXPECT_EQ(sim.waitForExit(5000), 1);
    // The log is compared as a whole: an extra line or a changed hint fails the test.
    EXPECT_EQ(sim.log(),
              "tarn-sim: tcp://127.0.0.1:1: 127.0.0.1 port 1 refused the connection (Connection "
              "refused)\nIs the device server running there, and does it serve the line on port "
              "1?\n");
}

TEST(SimProgram, BadOptionsEndWithUsageStatus) {
    SimProcess sim({"--fault", "write:explode"});
    EXPECT_FALSE(sim.started());
    // Status 2 is kept for usage errors, and no device path is printed before it.
    EXPECT_EQ(sim.waitForExit(5000), 2);
}

}  // namespace
}  // namespace tarn::e2e
