// tarn-frame monitor against tarn-sim: the receive monitor shows the frames the module's side
// has received; the send monitor captures a stream byte for byte; its hex dump turns into a
// capture file with text2pcap whose packets are the frames sent.

#include <signal.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <chrono>

#include "e2e/monitor_e2e.h"
#include "e2e/tool_fixture.h"
#include "monitor/pcap_file.h"
#include "process/stop_signals.h"
#include "serial/port_lock.h"

namespace tarn::e2e {
namespace {

std::string fileText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    QByteArray b = f.readAll();
    return std::string(b.begin(), b.end());
}

// The packets of a pcap file (classic format, any byte order of the header).
std::vector<std::string> pcapPackets(const std::string& file) {
    std::vector<std::string> packets;
    if (file.size() < 24) {
        return packets;
    }
    auto u32 = [&](std::size_t at, bool swap) {
        std::uint32_t v = 0;
        for (int k = 0; k < 4; ++k) {
            const auto b = static_cast<std::uint8_t>(file[at + static_cast<std::size_t>(k)]);
            v |= swap ? std::uint32_t{b} << (8 * (3 - k)) : std::uint32_t{b} << (8 * k);
        }
        return v;
    };
    const bool swap = u32(0, false) != 0xA1B2C3D4u && u32(0, false) != 0xA1B23C4Du;
    std::size_t at = 24;
    while (at + 16 <= file.size()) {
        const std::uint32_t length = u32(at + 8, swap);
        at += 16;
        if (at + length > file.size()) {
            break;
        }
        packets.push_back(file.substr(at, length));
        at += length;
    }
    return packets;
}

class MonitorToolTest : public ToolTest {};

TEST_F(MonitorToolTest, ReceiveMonitorShowsTheFramesTheSideReceived) {
    startSim({"--traffic=15"});
    ToolResult r = tool({"monitor", "receive", "--slot", "2", "--side", "422", "--seconds", "0.5",
                         "-o", path("rx.bin")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string rx = fileText(path("rx.bin"));
    int frames = 0;
    std::string why;
    ASSERT_TRUE(isGeneratedRun(rx, 2, 1, frames, why)) << why;
    EXPECT_GE(frames, 10);
    EXPECT_EQ(rx.substr(0, sim::trafficFrame(2, 1, 0).size()), sim::trafficFrame(2, 1, 0));
    // Live lines: the first frame's bytes in ASCII, with the monitor's names.
    EXPECT_NE(r.out.find("000000  sx D 0 2 B 0 0 0 0 0"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("bytes captured"), std::string::npos);
    EXPECT_TRUE(hasLine(r.out, "--- Current Page: 1  Buffer(%) : 0"));
    // The requests went to area 66 of slot 2.
    stopSim();
    EXPECT_NE(simLog.find("z40266"), std::string::npos);
}

TEST_F(MonitorToolTest, ReceivePcapHoldsOnePacketPerDataResponseWithItsTimeOfDay) {
    startSim({"--traffic=15"});
    const auto before = std::chrono::system_clock::now();
    ToolResult r = tool({"monitor", "receive", "--slot", "1", "--side", "232", "--seconds", "0.4",
                         "-o", path("rx.pcap"), "--save-format", "pcap"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::string why;
    const auto read = readPcapFile(path("rx.pcap").toStdString(), why);
    ASSERT_TRUE(read) << why;
    EXPECT_EQ(read->linkType, 147);
    ASSERT_GE(read->packets.size(), 5u);
    std::string joined;
    const std::int64_t startUs =
        std::chrono::duration_cast<std::chrono::microseconds>(before.time_since_epoch()).count();
    std::int64_t last = 0;
    for (const PcapPacket& p : read->packets) {
        EXPECT_LE(p.bytes.size(), 60u);  // what one data response carries at most
        EXPECT_GE(p.wallUs, last);
        EXPECT_GE(p.wallUs, startUs - 1'000'000);
        EXPECT_LE(p.wallUs, startUs + 60'000'000);
        last = p.wallUs;
        joined.append(p.bytes.begin(), p.bytes.end());
    }
    int frames = 0;
    ASSERT_TRUE(isGeneratedRun(joined, 1, 0, frames, why)) << why;
    EXPECT_GE(frames, 5);
}

TEST_F(MonitorToolTest, DecodePrintsEachFrameAsSavedCapturesDecodeIt) {
    Documents docs;
    ASSERT_TRUE(saveTrafficFrameFile(path("traffic.frm"), docs));
    startSim({"--stream=10"});
    ToolResult r = tool({"monitor", "send", "--seconds", "0.4", "--decode", "--frames",
                         path("traffic.frm"), "-o", path("tx.bin")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // One line per frame instead of the raw lines and pages.
    EXPECT_EQ(r.out.find("--- Current Page"), std::string::npos);
    const QStringList lines = QString::fromStdString(r.out).split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 10);
    const QRegularExpression frame(
        "^\\d\\d:\\d\\d:\\d\\d\\.\\d{6} [0-9a-f]{6} 1 TRAFFIC \\| H 02 44 \\| RD1 \"00\" = 0x00 "
        "\\| "
        "RD2 \"A\" \\| RD3 \"\\d{5}\" \\| BCC \"[0-9A-F]{2}\" = 0x[0-9a-f]{2} \\| T 03 0d$");
    int frames = 0;
    for (const QString& line : lines) {
        frames += frame.match(line).hasMatch() ? 1 : 0;
    }
    EXPECT_GE(frames, lines.size() - 2) << r.out;  // the first and last may be cut
    // The saved capture with its times decodes to the same lines.
    ToolResult decoded =
        runTool({"decode", path("tx.bin"), "--frames", path("traffic.frm")}, dir.path());
    ASSERT_EQ(decoded.exitCode, 0) << decoded.err;
    EXPECT_EQ(decoded.out, r.out);
}

TEST_F(MonitorToolTest, SendMonitorCapturesAFloodByteForByte) {
    // Far more than the 200,000 bytes captured: the three flushes of opening and Start each
    // drop what the flood queued before them (up to a pseudo-terminal's buffer).
    startSim({"--flood=500000"});
    ToolResult r = tool({"monitor", "send", "--format", "hex", "--bytes", "200000", "-o",
                         path("tx.bin"), "--seconds", "60"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string tx = fileText(path("tx.bin"));
    ASSERT_EQ(tx.size(), 200000u);
    // The capture starts where Start emptied the queue: from the next frame on it must be
    // the generated stream without a byte lost.
    const std::size_t first = tx.find('\x02');
    ASSERT_LT(first, 40u);
    int frames = 0;
    std::string why;
    EXPECT_TRUE(isGeneratedRun(tx.substr(first), 0, 0, frames, why)) << why;
    EXPECT_GT(frames, 10000);
    EXPECT_NE(r.out.find("--- Current Page: 500  Buffer(%) : 19"), std::string::npos);
}

TEST_F(MonitorToolTest, ASlowPipeOnTheLiveLinesLosesNothing) {
    // On a busy machine the flood fills the pseudo-terminal's buffer (some 20 kB) before each
    // of the three flushes of opening and Start: up to 60 kB never reach the capture, which
    // must still get its 200,000 bytes.
    startSim({"--flood=500000"});
    // The live lines (some 600 kB) go into a pipe (64 kB) that nobody reads until the capture
    // has been saved (or 45 s have passed): a capture that waits for the reader is not saved
    // by then.
    QProcess shell;
    shell.setWorkingDirectory(dir.path());
    const QString command =
        QString(
            "'%1' monitor send --device '%2' --bytes 200000 -o tx.bin --format hex | "
            "(n=0; while [ ! -e tx.bin ] && [ $n -lt 900 ]; do sleep 0.05; n=$((n+1)); "
            "done; [ -e tx.bin ] && echo saved-first; wc -l)")
            .arg(toolPath(), sim->device());
    shell.start("sh", {"-c", command});
    ASSERT_TRUE(shell.waitForFinished(90000));
    const QStringList reader = QString(shell.readAllStandardOutput()).split('\n');
    ASSERT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
    ASSERT_EQ(reader.size(), 3) << reader.join('|').toStdString();
    EXPECT_EQ(reader[0], "saved-first") << "the capture waited for the pipe";
    // Every byte was shown: 10,000 lines of 20 bytes and a line for each of the 500 pages.
    EXPECT_EQ(reader[1].trimmed(), "10500");
    const std::string tx = fileText(path("tx.bin"));
    ASSERT_EQ(tx.size(), 200000u);
    const std::size_t first = tx.find('\x02');
    ASSERT_LT(first, 40u);
    int frames = 0;
    std::string why;
    EXPECT_TRUE(isGeneratedRun(tx.substr(first), 0, 0, frames, why)) << why;
}

TEST_F(MonitorToolTest, HexDumpTurnsIntoPacketsThatAreTheFramesSent) {
    const QString text2pcap = QStandardPaths::findExecutable("text2pcap");
    ASSERT_FALSE(text2pcap.isEmpty()) << "text2pcap missing: run scripts/install-deps.sh";
    // 96 ms of silence between frames: a reader a loaded machine delays by up to some 80 ms
    // (a read paced after a trickle, then the wait for a processor) still sees every gap, so no
    // two frames share a chunk. (At 46 ms a full suite at load 34 once read two in one.)
    startSim({"--stream=100", "--pace", "38400"});
    ToolResult r = tool({"monitor", "send", "--seconds", "1.5", "-o", path("dump.txt"),
                         "--save-format", "hexdump"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    QProcess convert;
    convert.start(text2pcap, {"-q", "-F", "pcap", "-t", "%s.%f", "-l", "147", path("dump.txt"),
                              path("dump.pcap")});
    ASSERT_TRUE(convert.waitForFinished(30000));
    ASSERT_EQ(convert.exitCode(), 0) << convert.readAllStandardError().toStdString();
    const std::vector<std::string> packets = pcapPackets(fileText(path("dump.pcap")));
    ASSERT_GE(packets.size(), 12u);  // 15 frames in 1.5 s
    // Every packet but a first or last one cut by Start or the end is one whole frame, in order.
    const std::size_t size = sim::trafficFrame(0, 0, 0).size();
    std::uint32_t next = 0;
    bool counting = false;
    for (std::size_t k = 0; k < packets.size(); ++k) {
        const std::string& p = packets[k];
        if ((k == 0 || k + 1 == packets.size()) && p.size() != size) {
            continue;
        }
        ASSERT_EQ(p.size(), size) << "packet " << k;
        const auto count = static_cast<std::uint32_t>(std::stoul(p.substr(5, 5)));
        if (counting) {
            EXPECT_EQ(count, next) << "packet " << k;
        }
        EXPECT_EQ(p, sim::trafficFrame(0, 0, count)) << "packet " << k;
        next = count + 1;
        counting = true;
    }
}

TEST_F(MonitorToolTest, CtrlCEndsTheCaptureAndSavesIt) {
    startSim({"--stream=10"});
    QProcess tool;
    tool.setWorkingDirectory(dir.path());
    tool.start(toolPath(), {"monitor", "send", "--device", sim->device(), "-o", path("cut.csv"),
                            "--save-format", "csv"});
    ASSERT_TRUE(tool.waitForStarted());
    // Ctrl-C once the capture runs (its first page line is out) and has a few frames.
    QByteArray out;
    while (out.count('\n') < 4 && tool.waitForReadyRead(20000)) {
        out += tool.readAllStandardOutput();
    }
    ASSERT_GE(out.count('\n'), 4) << out.toStdString();
    ::kill(static_cast<pid_t>(tool.processId()), SIGINT);
    ASSERT_TRUE(tool.waitForFinished(20000));
    EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    const std::string csv = fileText(path("cut.csv"));
    EXPECT_EQ(csv.rfind("time_s,offset,frame,hex,ascii\n", 0), 0u);
    EXPECT_NE(csv.find(",02 44 30 30 41 30"), std::string::npos) << csv.substr(0, 300);
}

// The live lines go into a pipe whose reader quits after one line: the program goes on
// capturing, saves the capture and ends as usual (0), with a word that the lines stopped.
struct PipeRun {
    const char* simOption;
    const char* command;
};

void PrintTo(const PipeRun& r, std::ostream* os) {
    *os << r.command;
}

class ClosedPipe : public MonitorToolTest, public ::testing::WithParamInterface<PipeRun> {};

TEST_P(ClosedPipe, AReaderThatQuitsAfterOneLineLosesNoCapture) {
    startSim({GetParam().simOption});
    QProcess shell;
    shell.setWorkingDirectory(dir.path());
    shell.start("sh", {"-c", QString("{ '%1' %2 --device '%3' 2>err.txt; echo $? >status; } "
                                     "| head -1")
                                 .arg(toolPath(), GetParam().command, sim->device())});
    ASSERT_TRUE(shell.waitForFinished(30000));
    EXPECT_EQ(shell.readAllStandardOutput().count('\n'), 1);
    const std::string err = fileText(path("err.txt"));
    EXPECT_EQ(fileText(path("status")), "0\n") << err;
    EXPECT_TRUE(QFile::exists(path("tx.bin"))) << err;
    EXPECT_NE(err.find("tarn-frame: standard output was closed: no more live lines, the "
                       "capture goes on"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("tarn-frame: tx.bin: saved (raw)"), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(
    Monitors, ClosedPipe,
    ::testing::Values(
        PipeRun{"--stream=10", "monitor send --seconds 0.4 -o tx.bin --save-format raw"},
        PipeRun{"--traffic=10", "monitor receive --slot 0 --side 232 --seconds 0.4 -o tx.bin"}),
    [](const auto& info) { return std::string(info.index == 0 ? "Send" : "Receive"); });

// SIGTERM and SIGHUP stop the send monitor as Stop does: the capture is saved, the port and
// its lock released, and the status is 128 + the signal.
class SignalledMonitor : public MonitorToolTest, public ::testing::WithParamInterface<int> {};

TEST_P(SignalledMonitor, SavesTheCaptureAndReleasesTheLock) {
    const int signal = GetParam();
    startSim({"--stream=10"});
    QProcess tool;
    tool.setWorkingDirectory(dir.path());
    tool.start(toolPath(), {"monitor", "send", "--device", sim->device(), "-o", path("cut.bin")});
    ASSERT_TRUE(tool.waitForStarted());
    QByteArray out;
    while (out.count('\n') < 4 && tool.waitForReadyRead(20000)) {
        out += tool.readAllStandardOutput();
    }
    ASSERT_GE(out.count('\n'), 4) << out.toStdString();
    ::kill(static_cast<pid_t>(tool.processId()), signal);
    ASSERT_TRUE(tool.waitForFinished(20000));
    const std::string err = tool.readAllStandardError().toStdString();
    EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tool.exitCode(), 128 + signal) << err;
    EXPECT_NE(err.find("tarn-frame: stopped by " + signalName(signal)), std::string::npos) << err;
    EXPECT_NE(fileText(path("cut.bin"))
                  .find("\x02"
                        "D00A0"),
              std::string::npos);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(portLockPath(sim->device().toStdString()))))
        << "the port's lock was left";
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalledMonitor, ::testing::Values(SIGTERM, SIGHUP),
                         [](const auto& info) { return signalName(info.param); });

TEST_F(MonitorToolTest, UnusablePortAndBadOptionsSayWhy) {
    ToolResult r = runTool({"monitor", "send", "--device", path("nothing-here"), "--seconds", "1"},
                           dir.path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Can't open port."), std::string::npos) << r.err;
    r = runTool({"monitor", "send", "--baud", "4800"}, dir.path());
    EXPECT_EQ(r.exitCode, 2);
    r = runTool({"monitor", "receive", "--slot", "0"}, dir.path());
    EXPECT_EQ(r.exitCode, 2);
}

}  // namespace
}  // namespace tarn::e2e
