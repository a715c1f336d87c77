// tarn-frame monitor send against tarn-sim for captures longer than the buffer: --rotate
// writes a flood into a series of files that each read back on their own and together hold
// the stream without a byte lost or doubled; --reconnect waits for a device that went away
// and captures on when a simulator appears again at the same path.

#include <signal.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <string>
#include <vector>

#include "e2e/monitor_e2e.h"
#include "e2e/tool_fixture.h"
#include "monitor/capture_file.h"

namespace tarn::e2e {
namespace {

// The offset of the last whole live line ("1a2b3c  41 42 …") in `out`; -1 before one.
long long lastLiveOffset(const QByteArray& out) {
    const qsizetype end = out.lastIndexOf('\n');
    if (end <= 0) {
        return -1;
    }
    const qsizetype start = out.lastIndexOf('\n', end - 1) + 1;
    bool ok = false;
    const long long offset = out.mid(start, out.indexOf(' ', start) - start).toLongLong(&ok, 16);
    return ok ? offset : -1;
}

// Reads the tool's standard output until `done` says so (or 20 s without a line).
template <typename Done>
QByteArray readUntil(QProcess& tool, QByteArray& out, Done done) {
    while (!done(out) && tool.waitForReadyRead(20000)) {
        out += tool.readAllStandardOutput();
        // Only the end is looked at: keep the buffer small on a flood.
        if (out.size() > (1 << 20)) {
            out = out.right(4096);
        }
    }
    return out;
}

struct SeriesRun {
    const char* format;
    const char* extension;
    bool wallTimes;  // the files' chunk times are times of day (raw and pcap; CSV's count
                     // from the file's first byte)
};

void PrintTo(const SeriesRun& r, std::ostream* os) {
    *os << r.format;
}

class CaptureSeriesTest : public ToolTest, public ::testing::WithParamInterface<SeriesRun> {};

// A flood of 1,300,000 bytes into files of 500,000 captured bytes: three files, the buffer of
// 1,000,000 bytes written away and emptied on the way. Each file loads on its own; together
// they are the generated stream from the first frame on.
TEST_P(CaptureSeriesTest, AFloodAcrossThreeFilesLosesNoByteAtTheSeams) {
    const SeriesRun run = GetParam();
    constexpr long long kFlood = 1'300'000;
    startSim({"--flood=" + QString::number(kFlood)});
    const QString output = QString("flood") + run.extension;
    QProcess tool;
    tool.setWorkingDirectory(dir.path());
    tool.start(toolPath(), {"monitor", "send", "--device", sim->device(), "--format", "hex", "-o",
                            output, "--save-format", run.format, "--rotate", "500k"});
    ASSERT_TRUE(tool.waitForStarted());
    QByteArray out;
    // Start empties what came before it: wait until the buffer has been emptied once and the
    // third file begun (the flood ends before a fourth).
    constexpr long long kThird = 1'100'000;
    readUntil(tool, out, [](const QByteArray& o) { return lastLiveOffset(o) >= kThird; });
    ASSERT_GE(lastLiveOffset(out), kThird) << out.right(300).toStdString();
    ::kill(static_cast<pid_t>(tool.processId()), SIGINT);
    ASSERT_TRUE(tool.waitForFinished(20000));
    const std::string err = tool.readAllStandardError().toStdString();
    ASSERT_EQ(tool.exitCode(), 0) << err;
    const std::string ext = run.extension;
    EXPECT_NE(err.find("tarn-frame: flood-001" + ext + " to flood-003" + ext + ": saved (" +
                       run.format + ", 3 files)"),
              std::string::npos)
        << err;
    EXPECT_FALSE(QFile::exists(path(QString("flood-004") + run.extension)));

    std::string all;
    std::int64_t lastTime = 0;
    for (int n = 1; n <= 3; ++n) {
        const QString file = path(QString("flood-00%1%2").arg(n).arg(run.extension));
        std::string why;
        const std::optional<LoadedCapture> loaded = loadCaptureFile(file, why);
        ASSERT_TRUE(loaded) << why;
        ASSERT_TRUE(loaded->timed()) << file.toStdString();
        if (n < 3) {
            EXPECT_EQ(loaded->bytes.size(), 500'000u) << file.toStdString();
        }
        if (run.wallTimes) {
            // Times of day run on across the seams.
            EXPECT_TRUE(loaded->wallClock);
            EXPECT_GE(static_cast<std::int64_t>(loaded->chunks.front().arrivalUs), lastTime);
            lastTime = static_cast<std::int64_t>(loaded->chunks.back().arrivalUs);
        }
        all.append(loaded->bytes.begin(), loaded->bytes.end());
    }
    EXPECT_NE(err.find("tarn-frame: " + std::to_string(all.size()) + " bytes captured"),
              std::string::npos)
        << err;
    EXPECT_GT(all.size(), static_cast<std::size_t>(kThird));
    const std::size_t first = all.find('\x02');
    ASSERT_LT(first, 40u);
    int frames = 0;
    std::string why;
    EXPECT_TRUE(isGeneratedRun(all.substr(first), 0, 0, frames, why)) << why;
}

INSTANTIATE_TEST_SUITE_P(Formats, CaptureSeriesTest,
                         ::testing::Values(SeriesRun{"raw", ".bin", true},
                                           SeriesRun{"csv", ".csv", false},
                                           SeriesRun{"pcap", ".pcap", true}),
                         [](const auto& info) { return std::string(info.param.format); });

// With --decode the lines count the capture's bytes on across the buffer's emptying, as the
// raw lines do: the offsets grow from the first line to the last and reach past the buffer.
TEST_F(ToolTest, DecodedLinesCountOnWhenTheBufferIsWrittenAway) {
    Documents docs;
    ASSERT_TRUE(saveTrafficFrameFile(path("traffic.frm"), docs));
    startSim({"--flood=1300000"});
    QProcess tool;
    tool.setWorkingDirectory(dir.path());
    tool.start(toolPath(), {"monitor", "send", "--device", sim->device(), "--decode", "--frames",
                            "traffic.frm", "-o", "flood.bin", "--rotate", "500k"});
    ASSERT_TRUE(tool.waitForStarted());
    constexpr long long kPastTheBuffer = 1'100'000;
    std::vector<long long> offsets;
    QByteArray pending;
    bool counting = true;  // each offset past the one before
    while (counting && (offsets.empty() || offsets.back() < kPastTheBuffer) &&
           tool.waitForReadyRead(20000)) {
        pending += tool.readAllStandardOutput();
        qsizetype start = 0;
        for (qsizetype end = pending.indexOf('\n'); end >= 0;
             start = end + 1, end = pending.indexOf('\n', start)) {
            // "23:55:21.081329 0f4240 1 TRAFFIC | …": the offset is the second word.
            const QList<QByteArray> words = pending.mid(start, end - start).split(' ');
            bool ok = false;
            const long long offset = words.size() > 1 ? words[1].toLongLong(&ok, 16) : -1;
            ASSERT_TRUE(ok) << pending.mid(start, end - start).toStdString();
            counting = counting && (offsets.empty() || offset > offsets.back());
            offsets.push_back(offset);
        }
        pending.remove(0, start);
    }
    ::kill(static_cast<pid_t>(tool.processId()), SIGINT);
    ASSERT_TRUE(tool.waitForFinished(20000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    ASSERT_FALSE(offsets.empty());
    EXPECT_GE(offsets.back(), kPastTheBuffer);
    const std::size_t size = sim::trafficFrame(0, 0, 0).size();
    int seams = 0;
    for (std::size_t k = 1; k < offsets.size(); ++k) {
        ASSERT_GT(offsets[k], offsets[k - 1]) << "line " << k;
        // Frame after frame, but where the buffer was written away (a frame cut in two there).
        seams += offsets[k] - offsets[k - 1] == static_cast<long long>(size) ? 0 : 1;
    }
    EXPECT_LE(seams, 4);
}

TEST_F(ToolTest, RotateRefusesWhatCannotBeASeries) {
    startSim({"--stream=10"});
    struct Case {
        QStringList args;
        std::string says;
    };
    const std::vector<Case> cases = {
        {{"--rotate", "10M"}, "--rotate requires --output"},
        {{"--rotate", "10X", "-o", "a.bin"}, "10X is not a size (e.g. 10M)"},
        {{"--rotate", "0", "-o", "a.bin"}, "0 is not a size (e.g. 10M)"},
        {{"--rotate", "1M", "-o", "a.bin", "--bytes", "500"}, "excludes"},
        {{"--rotate", "1M", "-o", "a.txt", "--save-format", "hexdump"},
         "tarn-frame: --rotate: a hex dump counts its blocks in its first line and cannot be "
         "written as a series: use --save-format raw, csv or pcap"},
    };
    for (const Case& c : cases) {
        const ToolResult r = tool(QStringList{"monitor", "send", "--seconds", "1"} + c.args);
        EXPECT_EQ(r.exitCode, 2) << c.says << '\n' << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    EXPECT_FALSE(QFile::exists(path("a-001.bin")));
    EXPECT_FALSE(QFile::exists(path("a-001.txt")));
}

// The device goes away mid-capture (its simulator ends, the line hangs up) and, with
// --reconnect, a new simulator at the same path brings it back.
class ReconnectTest : public ToolTest {
  protected:
    QString link() const { return path("tarn-line"); }

    void startAtLink(std::unique_ptr<SimProcess>& s) {
        s = std::make_unique<SimProcess>(QStringList{"--stream=10", "--link", link()}, dir.path());
        ASSERT_TRUE(s->started()) << s->log();
    }
    void startTool(QProcess& tool, const QStringList& extra) {
        tool.setWorkingDirectory(dir.path());
        tool.start(
            toolPath(),
            QStringList{"monitor", "send", "--device", link(), "-o", path("cap.bin")} + extra);
        ASSERT_TRUE(tool.waitForStarted());
    }
    // Waits until standard error holds `text` (up to 20 s); gives what it held.
    static bool errSays(QProcess& tool, QByteArray& err, const char* text) {
        for (int i = 0; i < 200 && !err.contains(text); ++i) {
            tool.waitForReadyRead(100);
            tool.readAllStandardOutput();
            err += tool.readAllStandardError();
        }
        return err.contains(text);
    }
};

TEST_F(ReconnectTest, CapturesOnWhenTheDeviceComesBackAtTheSamePath) {
    std::unique_ptr<SimProcess> first;
    startAtLink(first);
    QProcess tool;
    startTool(tool, {"--reconnect"});
    QByteArray out;
    readUntil(tool, out, [](const QByteArray& o) { return o.count('\n') >= 3; });
    first->stop();
    QByteArray err;
    const QByteArray waiting = "tarn-frame: waiting for " + link().toLocal8Bit() +
                               " to come back (Ctrl-C ends the capture)\n";
    ASSERT_TRUE(errSays(tool, err, waiting.constData())) << err.toStdString();
    EXPECT_TRUE(err.contains("the device is gone")) << err.toStdString();
    EXPECT_TRUE(err.contains("The line was lost at ")) << err.toStdString();
    std::unique_ptr<SimProcess> second;
    startAtLink(second);
    ASSERT_TRUE(errSays(tool, err, ": the capture goes on")) << err.toStdString();
    EXPECT_TRUE(err.contains("tarn-frame: " + link().toLocal8Bit() + " is back at "))
        << err.toStdString();
    // Frames of the second simulator come in after it.
    out.clear();
    readUntil(tool, out, [](const QByteArray& o) { return o.count('\n') >= 3; });
    ::kill(static_cast<pid_t>(tool.processId()), SIGINT);
    ASSERT_TRUE(tool.waitForFinished(20000));
    err += tool.readAllStandardError();
    EXPECT_EQ(tool.exitCode(), 0) << "a line that came back is no failure\n" << err.toStdString();
    // More was captured than when the line was lost, and all of it is in the file.
    const QRegularExpression lost("with (\\d+) bytes captured");
    const QRegularExpression total("tarn-frame: (\\d+) bytes captured");
    const qint64 atLoss = lost.match(err).captured(1).toLongLong();
    const qint64 atEnd = total.match(err).captured(1).toLongLong();
    EXPECT_GT(atLoss, 0) << err.toStdString();
    EXPECT_GT(atEnd, atLoss) << err.toStdString();
    std::string why;
    const std::optional<LoadedCapture> cap = loadCaptureFile(path("cap.bin"), why);
    ASSERT_TRUE(cap) << why;
    EXPECT_EQ(static_cast<qint64>(cap->bytes.size()), atEnd);
}

TEST_F(ReconnectTest, CtrlCWhileWaitingEndsWithTheLostLinesFailure) {
    std::unique_ptr<SimProcess> first;
    startAtLink(first);
    QProcess tool;
    startTool(tool, {"--reconnect"});
    QByteArray out;
    readUntil(tool, out, [](const QByteArray& o) { return o.count('\n') >= 3; });
    first->stop();
    QByteArray err;
    ASSERT_TRUE(errSays(tool, err, "to come back (Ctrl-C ends the capture)")) << err.toStdString();
    ::kill(static_cast<pid_t>(tool.processId()), SIGINT);
    ASSERT_TRUE(tool.waitForFinished(20000));
    err += tool.readAllStandardError();
    EXPECT_EQ(tool.exitCode(), 1) << err.toStdString();
    EXPECT_TRUE(err.contains("cap.bin: saved (raw)")) << err.toStdString();
    EXPECT_TRUE(fileBytes(path("cap.bin"))
                    .contains("\x02"
                              "D00A0"));
}

// Without --reconnect a lost line ends the capture: the series' last file is closed whole and
// the message counts the bytes already written away with the buffer's.
TEST_F(ReconnectTest, ALostLineClosesTheSeriesAndCountsEveryByte) {
    std::unique_ptr<SimProcess> flood =
        std::make_unique<SimProcess>(QStringList{"--flood=3000000", "--link", link()}, dir.path());
    ASSERT_TRUE(flood->started()) << flood->log();
    QProcess tool;
    tool.setWorkingDirectory(dir.path());
    tool.start(toolPath(), {"monitor", "send", "--device", link(), "--format", "hex", "-o",
                            "cap.pcap", "--save-format", "pcap", "--rotate", "400k"});
    ASSERT_TRUE(tool.waitForStarted());
    QByteArray out;
    readUntil(tool, out, [](const QByteArray& o) { return lastLiveOffset(o) >= 1'100'000; });
    flood->stop();
    ASSERT_TRUE(tool.waitForFinished(20000));
    const std::string err = tool.readAllStandardError().toStdString();
    EXPECT_EQ(tool.exitCode(), 1) << err;
    const QRegularExpression lost("with (\\d+) bytes captured");
    const QRegularExpression total("tarn-frame: (\\d+) bytes captured");
    const qint64 atLoss = lost.match(QString::fromStdString(err)).captured(1).toLongLong();
    EXPECT_GE(atLoss, 1'100'000) << err;
    EXPECT_EQ(total.match(QString::fromStdString(err)).captured(1).toLongLong(), atLoss) << err;
    qint64 inFiles = 0;
    for (int n = 1; QFile::exists(path(QString("cap-%1.pcap").arg(n, 3, 10, QChar('0')))); ++n) {
        std::string why;
        const std::optional<LoadedCapture> loaded =
            loadCaptureFile(path(QString("cap-%1.pcap").arg(n, 3, 10, QChar('0'))), why);
        ASSERT_TRUE(loaded) << why;
        inFiles += static_cast<qint64>(loaded->bytes.size());
    }
    EXPECT_EQ(inFiles, atLoss);
}

}  // namespace
}  // namespace tarn::e2e
