// A capture written into a numbered series of files: the names, each file complete on its own
// with its offsets from its own first byte, a chunk cut at a file's end, the buffer emptied
// between writes, and a file that cannot be made.

#include "monitor/capture_series.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "monitor/capture_buffer.h"
#include "monitor/capture_file.h"
#include "monitor/pcap_file.h"
#include "support/frame_specs.h"
#include "support/recording_ui.h"

namespace tarn::test {
namespace {

TEST(CaptureSeriesNames, NumberGoesBeforeTheExtension) {
    struct Case {
        const char* path;
        int number;
        const char* member;
    };
    const Case cases[] = {
        {"cap.pcap", 1, "cap-001.pcap"},
        {"dir/cap.bin", 12, "dir/cap-012.bin"},
        {"cap", 3, "cap-003"},
        {"a.b/cap", 1, "a.b/cap-001"},
        {"cap.tar.csv", 2, "cap.tar-002.csv"},
        {".hidden", 1, ".hidden-001"},
        {"cap.csv", 1234, "cap-1234.csv"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CaptureSeries::memberPath(c.path, c.number).toStdString(), c.member) << c.path;
    }
}

std::string fileText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return "(missing)";
    }
    const QByteArray b = f.readAll();
    return {b.begin(), b.end()};
}

class CaptureSeriesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        buffer.setWallOffset(1'800'000'000'000'000);
    }
    ExportOptions options() const {
        ExportOptions o;
        o.line = {9600, 10};  // 1041.67 us a character
        return o;
    }
    QString path(const char* name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    CaptureBuffer buffer{100};
    RecordingUi ui;
};

// Files of 6 bytes; chunks of 4, 4 and 5 bytes: the second chunk is cut after 2 bytes, the
// third after 4. The buffer is emptied after its first two chunks were written.
TEST_F(CaptureSeriesTest, RawFilesEachHoldTheirBytesAndTimesFromTheirOwnStart) {
    CaptureSeries series(path("cap.bin"), CaptureFormat::Raw, options(), 6);
    buffer.store(bytesOf("ABCD"), 10'000);
    buffer.store(bytesOf("EFGH"), 20'000);
    ASSERT_TRUE(series.write(buffer, ui));
    buffer.reset();
    buffer.setWallOffset(1'800'000'000'000'000);
    series.bufferEmptied();
    buffer.store(bytesOf("IJKLM"), 30'000);
    ASSERT_TRUE(series.write(buffer, ui));
    ASSERT_TRUE(series.close(buffer, ui));
    EXPECT_TRUE(ui.messages.empty());

    ASSERT_EQ(series.paths().size(), 3u);
    EXPECT_EQ(fileText(path("cap-001.bin")), "ABCDEF");
    EXPECT_EQ(fileText(path("cap-002.bin")), "GHIJKL");
    EXPECT_EQ(fileText(path("cap-003.bin")), "M");
    EXPECT_EQ(series.bytesWritten(), 13u);
    // The times: offsets from each file's first byte; the cut chunk's first part ends where
    // its next byte starts (20000 - 2 characters).
    const std::int64_t wall = 1'800'000'000'000'000;
    const std::string heading = fileText(path("cap-001.bin.times"));
    EXPECT_NE(heading.find("line 9600 10\nclock wall\n"), std::string::npos) << heading;
    EXPECT_NE(heading.find("\n0 4 " + std::to_string(wall + 10'000) + "\n4 2 " +
                           std::to_string(wall + 17'917) + "\n"),
              std::string::npos)
        << heading;
    const std::string second = fileText(path("cap-002.bin.times"));
    EXPECT_NE(second.find("\n0 2 " + std::to_string(wall + 20'000) + "\n2 4 " +
                          std::to_string(wall + 28'958) + "\n"),
              std::string::npos)
        << second;
    for (const char* name : {"cap-001.bin", "cap-002.bin", "cap-003.bin"}) {
        std::string why;
        const std::optional<LoadedCapture> loaded = loadCaptureFile(path(name), why);
        ASSERT_TRUE(loaded) << name << ": " << why;
        EXPECT_TRUE(loaded->timed()) << name;
        EXPECT_TRUE(loaded->wallClock) << name;
    }
}

TEST_F(CaptureSeriesTest, CsvAndPcapFilesReadBackOnTheirOwn) {
    for (const CaptureFormat format : {CaptureFormat::Csv, CaptureFormat::Pcap}) {
        const QString base =
            path("cap") +
            QString::fromUtf8(captureFormatSuffix(format).data(),
                              static_cast<qsizetype>(captureFormatSuffix(format).size()));
        buffer.reset();
        buffer.setWallOffset(1'800'000'000'000'000);
        CaptureSeries series(base, format, options(), 5);
        buffer.store(bytesOf("ABCDEFG"), 10'000);
        buffer.store(bytesOf("HIJ"), 900'000);  // after a long silence: a block of its own
        ASSERT_TRUE(series.write(buffer, ui));
        ASSERT_TRUE(series.close(buffer, ui));
        ASSERT_EQ(series.paths().size(), 2u);
        std::string all;
        for (const QString& file : series.paths()) {
            std::string why;
            const std::optional<LoadedCapture> loaded = loadCaptureFile(file, why);
            ASSERT_TRUE(loaded) << file.toStdString() << ": " << why;
            all.append(loaded->bytes.begin(), loaded->bytes.end());
        }
        EXPECT_EQ(all, "ABCDEFGHIJ") << captureFormatName(format);
        if (format == CaptureFormat::Csv) {
            // Offsets and times count from each file's first byte.
            const std::string second = fileText(series.paths()[1]);
            EXPECT_EQ(second.rfind("time_s,offset,frame,hex,ascii\n0.000000,0,", 0), 0u) << second;
            EXPECT_NE(second.find("\n0.888958,2,\"\",48 49 4a,"), std::string::npos) << second;
        }
    }
}

// While the capture runs only the blocks before the last go out: the packets are those a
// whole export gives, and the file grows meanwhile.
TEST_F(CaptureSeriesTest, FinishedBlocksGoOutWhileTheCaptureRuns) {
    CaptureSeries series(path("run.pcap"), CaptureFormat::Pcap, options(), 1000);
    const auto written = [&] { return QFile(path("run-001.pcap")).size(); };
    buffer.store(bytesOf("ABCD"), 10'000);
    ASSERT_TRUE(series.write(buffer, ui, CaptureSeries::Upto::LastBlock));
    EXPECT_EQ(series.bytesWritten(), 0u) << "one block: it may still grow";
    buffer.store(bytesOf("EF"), 100'000);  // after a silence: a block of its own
    ASSERT_TRUE(series.write(buffer, ui, CaptureSeries::Upto::LastBlock));
    EXPECT_EQ(series.bytesWritten(), 4u);
    const qint64 afterFirst = written();
    EXPECT_GT(afterFirst, 24) << "the packet is in the file";
    buffer.store(bytesOf("GH"), 102'100);  // right after: the same block
    ASSERT_TRUE(series.write(buffer, ui, CaptureSeries::Upto::LastBlock));
    EXPECT_EQ(series.bytesWritten(), 4u);
    buffer.store(bytesOf("IJ"), 900'000);
    ASSERT_TRUE(series.write(buffer, ui, CaptureSeries::Upto::LastBlock));
    EXPECT_EQ(series.bytesWritten(), 8u);
    ASSERT_TRUE(series.write(buffer, ui));
    ASSERT_TRUE(series.close(buffer, ui));
    std::string why;
    const std::optional<PcapRead> read = readPcapFile(path("run-001.pcap").toStdString(), why);
    ASSERT_TRUE(read) << why;
    std::vector<std::string> packets;
    for (const PcapPacket& p : read->packets) {
        packets.emplace_back(p.bytes.begin(), p.bytes.end());
    }
    EXPECT_EQ(packets, (std::vector<std::string>{"ABCD", "EFGH", "IJ"}));
    const std::string whole = exportCapture(buffer, CaptureFormat::Pcap, options());
    EXPECT_EQ(static_cast<qint64>(whole.size()), written()) << "the same as one whole export";
}

TEST_F(CaptureSeriesTest, AnEmptyCaptureStillGivesItsFirstFile) {
    CaptureSeries series(path("none.csv"), CaptureFormat::Csv, options(), 10);
    ASSERT_TRUE(series.close(buffer, ui));
    EXPECT_EQ(fileText(path("none-001.csv")), "time_s,offset,frame,hex,ascii\n");
}

TEST_F(CaptureSeriesTest, AFileThatCannotBeMadeIsToldOnceAndEndsTheSeries) {
    CaptureSeries series(path("no-such-dir/cap.bin"), CaptureFormat::Raw, options(), 4);
    buffer.store(bytesOf("ABCDEF"), 10'000);
    EXPECT_FALSE(series.write(buffer, ui));
    EXPECT_FALSE(series.write(buffer, ui));
    EXPECT_FALSE(series.close(buffer, ui));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Save Capture");
    EXPECT_EQ(ui.messages[0].text, "Can't save the capture.\n" +
                                       path("no-such-dir/cap-001.bin").toStdString() +
                                       ": No such file or directory");
}

}  // namespace
}  // namespace tarn::test
