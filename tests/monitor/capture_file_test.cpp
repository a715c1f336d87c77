// A saved capture read back for decoding: each format the exports write gives back its bytes
// and times; damaged or foreign files say what is wrong and give nothing.

#include "monitor/capture_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "monitor/capture_export.h"
#include "monitor/pcap_file.h"
#include "seams/silent_ui.h"
#include "support/frame_specs.h"
#include "support/special_files.h"

namespace tarn::test {
namespace {

void writeFile(const QString& path, std::string_view bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

class CaptureFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        buffer.store(bytesOf("\x02P1\x03"), 10'000);
        buffer.store(bytesOf("xy"), 100'000);
        buffer.setWallOffset(1'700'000'000'000'000);
        options.line = {9600, 10};
    }
    QString save(CaptureFormat format, const QString& name) {
        const QString path = dir.filePath(name);
        SilentUi ui;
        EXPECT_TRUE(saveCapture(path, buffer, format, options, ui));
        return path;
    }
    // Every byte's time as the saved file gives it back.
    std::vector<std::int64_t> timesOf(const LoadedCapture& c) {
        const CaptureTimes t = c.times();
        std::vector<std::int64_t> out;
        for (std::uint32_t k = 0; k < c.bytes.size(); ++k) {
            out.push_back(t.wallUs(k));
        }
        return out;
    }
    QTemporaryDir dir;
    CaptureBuffer buffer{100};
    ExportOptions options;
};

TEST_F(CaptureFileTest, EachFormatGivesItsBytesAndTimesBack) {
    const CaptureTimes original(buffer, options.line);
    std::string why;

    const auto raw = loadCaptureFile(save(CaptureFormat::Raw, "cap.bin"), why);
    ASSERT_TRUE(raw) << why;
    EXPECT_EQ(raw->kind, CaptureFileKind::Raw);
    EXPECT_EQ(raw->bytes, bytesOf("\x02P1\x03xy"));
    EXPECT_TRUE(raw->wallClock);
    for (std::uint32_t k = 0; k < 6; ++k) {
        EXPECT_EQ(timesOf(*raw)[k], original.wallUs(k)) << k;
    }

    // The pcap's packets carry the time of day of their first byte.
    const auto pcap = loadCaptureFile(save(CaptureFormat::Pcap, "cap.pcap"), why);
    ASSERT_TRUE(pcap) << why;
    EXPECT_EQ(pcap->kind, CaptureFileKind::Pcap);
    EXPECT_EQ(pcap->bytes, raw->bytes);
    EXPECT_TRUE(pcap->wallClock);
    EXPECT_EQ(timesOf(*pcap)[0], original.wallUs(0));
    EXPECT_EQ(timesOf(*pcap)[4], original.wallUs(4));

    // The CSV's rows carry seconds since the first byte.
    const auto csv = loadCaptureFile(save(CaptureFormat::Csv, "cap.csv"), why);
    ASSERT_TRUE(csv) << why;
    EXPECT_EQ(csv->kind, CaptureFileKind::Csv);
    EXPECT_EQ(csv->bytes, raw->bytes);
    EXPECT_FALSE(csv->wallClock);
    // (its times are rounded from the first byte's, so they may differ by a microsecond)
    EXPECT_NEAR(timesOf(*csv)[4] - timesOf(*csv)[0], original.wallUs(4) - original.wallUs(0), 1);
}

TEST_F(CaptureFileTest, ARawCaptureWithoutItsTimesHasNoTimes) {
    const QString path = dir.filePath("bare.bin");
    writeFile(path, "\x02P1\x03");
    std::string why;
    const auto c = loadCaptureFile(path, why);
    ASSERT_TRUE(c) << why;
    EXPECT_FALSE(c->timed());
    EXPECT_EQ(c->note, "no times file beside it (" + path.toStdString() +
                           ".times): the times are not known");
}

TEST_F(CaptureFileTest, FilesThatCannotBeReadSayWhy) {
    const QString bin = save(CaptureFormat::Raw, "cap.bin");
    struct Case {
        const char* what;
        QString path;
        std::string contents;  // written to `path` first unless empty
        std::string why;
        // Unreadable when a file could not be read at all, Unusable when one was read and
        // holds no capture.
        CaptureLoadFailure failure = CaptureLoadFailure::Unusable;
    };
    const QString times = timesPathOf(bin);
    const QString csv = dir.filePath("bad.csv");
    const QString pcap = dir.filePath("bad.pcap");
    const std::vector<Case> cases = {
        {"no such file", dir.filePath("none.bin"), "",
         dir.filePath("none.bin").toStdString() + ": no such file", CaptureLoadFailure::Unreadable},
        {"a directory", dir.path(), "", dir.path().toStdString() + ": not a regular file",
         CaptureLoadFailure::Unreadable},
        {"times that do not cover the bytes", times, "line 9600 10\nclock wall\n0 3 5\n",
         times.toStdString() + ": the chunks cover 3 of the capture's 6 bytes"},
        {"a CSV row that is not one", csv,
         std::string(kCsvHeading) + "0.000000,0,\"\",02 50,\"sx P\"\nnonsense\n",
         csv.toStdString() +
             ": line 3: not a row of the CSV export (time_s,offset,frame,hex,ascii)"},
        {"a CSV row that skips bytes", csv,
         std::string(kCsvHeading) + "0.000000,0,\"\",02 50,\"sx P\"\n0.000001,5,\"\",41,\"A\"\n",
         csv.toStdString() + ": line 3: offset 5 does not follow on byte 2"},
        {"a CSV row with odd hex", csv, std::string(kCsvHeading) + "0.000000,0,\"\",0 50,\"x\"\n",
         csv.toStdString() +
             ": line 2: not a row of the CSV export (time_s,offset,frame,hex,ascii)"},
    };
    for (const Case& c : cases) {
        if (!c.contents.empty()) {
            writeFile(c.path, c.contents);
        }
        std::string why;
        CaptureLoadFailure failure = c.failure == CaptureLoadFailure::Unusable
                                         ? CaptureLoadFailure::Unreadable
                                         : CaptureLoadFailure::Unusable;
        const QString load = c.path == times ? bin : c.path;
        EXPECT_FALSE(loadCaptureFile(load, why, failure)) << c.what;
        EXPECT_EQ(why, c.why) << c.what;
        EXPECT_EQ(failure, c.failure) << c.what;
    }
    // A times file beside the capture that cannot be read fails it as the capture would.
    ASSERT_TRUE(QFile::remove(times));
    ASSERT_TRUE(QDir(dir.path()).mkdir("cap.bin.times"));
    std::string why;
    CaptureLoadFailure failure = CaptureLoadFailure::Unusable;
    EXPECT_FALSE(loadCaptureFile(bin, why, failure));
    EXPECT_EQ(why, times.toStdString() + ": not a regular file");
    EXPECT_EQ(failure, CaptureLoadFailure::Unreadable);

    // A pcap of another link type, and a damaged one.
    {
        QFile f(pcap);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Little-endian pcap header, link type 1 (Ethernet), no packets.
        const unsigned char header[24] = {0xD4, 0xC3, 0xB2, 0xA1, 2,    0,    4, 0, 0, 0, 0, 0,
                                          0,    0,    0,    0,    0xFF, 0xFF, 0, 0, 1, 0, 0, 0};
        f.write(reinterpret_cast<const char*>(header), sizeof header);
    }
    EXPECT_FALSE(loadCaptureFile(pcap, why, failure));
    EXPECT_EQ(failure, CaptureLoadFailure::Unusable);
    EXPECT_EQ(why, pcap.toStdString() +
                       ": the packets are of link type 1, not 147 (DLT_USER0) as tarn-frame "
                       "writes them");
    writeFile(pcap, "\xD4\xC3\xB2\xA1\x02");
    failure = CaptureLoadFailure::Unreadable;
    EXPECT_FALSE(loadCaptureFile(pcap, why, failure));
    EXPECT_EQ(why.rfind(pcap.toStdString() + ": ", 0), 0u) << why;
    EXPECT_EQ(failure, CaptureLoadFailure::Unusable);

    // A file too large to read back is read no further than its size.
    const QString huge = dir.filePath("huge.bin");
    ASSERT_TRUE(makeSparseFile(huge, static_cast<off_t>(kMaxCaptureFileBytes) + 1));
    failure = CaptureLoadFailure::Unreadable;
    EXPECT_FALSE(loadCaptureFile(huge, why, failure));
    EXPECT_EQ(why, huge.toStdString() + ": too large to read back (" +
                       std::to_string(kMaxCaptureFileBytes + 1) + " bytes, at most " +
                       std::to_string(kMaxCaptureFileBytes) + ")");
    EXPECT_EQ(failure, CaptureLoadFailure::Unusable);
}

}  // namespace
}  // namespace tarn::test
