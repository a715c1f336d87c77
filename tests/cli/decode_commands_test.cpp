// tarn-frame decode and tarn-frame dissector, run in this process: a saved capture read in a
// frame file's frames as lines, CSV and JSON; files that cannot be read say why.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "cli/cli_result.h"
#include "document/frame_file.h"
#include "monitor/capture_buffer.h"
#include "monitor/capture_export.h"
#include "seams/silent_ui.h"
#include "support/file_faults.h"
#include "support/frame_specs.h"
#include "support/special_files.h"

namespace tarn::test {
namespace {

// Each test starts from the same two things: a frame file on the disk, doc.frm, and a capture of
// 25 bytes in memory, which save writes out in the format the test wants. The decode tests then
// run the tool on both files.
class DecodeCommandTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Times of day in UTC, whatever the machine's zone.
        setenv("TZ", "UTC", 1);
        // The C library reads TZ again only when told to, so setting the variable alone may not be
        // enough.
        tzset();
        Documents docs;
        resetDocument(docs);
        copySavedToWorking(docs);
        // Record 0 is the answer that POLL names, which is why a decoded POLL ends with an arrow
        // to ACK.
        putFrame(docs.working, 0, {"ACK", 1, "[ACK]", {}, ""});
        // The frame on the line is 11 bytes: two of header, AB, two data bytes written as four hex
        // characters, ETX and a check value of two characters.
        putFrame(docs.working, 3,
                 {"POLL",
                  1,
                  "[STX][P]",
                  {{SegmentKind::ConstAscii, "AB"}, {SegmentKind::ArrayConvert, "SD1", 2}},
                  "[ETX][BCC]",
                  1,
                  1,
                  "ACK"});
        // Has no header to search for, so decode and dissector both warn about it and go on with
        // the other frames.
        putFrame(docs.working, 9, {"BARE", 1, "", {{SegmentKind::ConstAscii, "Q"}}, "[ETX]"});
        SilentUi ui;
        // A fatal failure in SetUp keeps the test body from running, so no test works on a frame
        // file that was not written.
        ASSERT_TRUE(saveFrameFileAt(dir.filePath("doc.frm"), docs, 0, ui));
        // A frame, a near one, bytes that fit no frame, ACK; read in three chunks, the
        // first at 2023-11-14 22:13:20.010000 UTC.
        buffer.store(bytesOf("\x02PAB0102\x03"
                             "3F"),
                     10'000);
        // Differs from the first frame in one byte, C for B, the fourth of the frame. It starts at
        // offset 11, so the byte lies at 14, which is 00000e in the output. The literal is split
        // after \x03 because the following 3F are hex digits and would be read as part of the
        // escape.
        buffer.store(bytesOf("\x02PAC0102\x03"
                             "3F"),
                     20'000);
        // Two bytes that belong to no frame at offsets 22 and 23, then the single byte of ACK at
        // 24, all in one chunk and so with one time.
        buffer.store(bytesOf("zz\x06"), 30'000);
        // Added to a chunk's own time in microseconds to give the time of day: 1700000000 seconds
        // is 22:13:20, and the first chunk's 10000 makes it .010000.
        buffer.setWallOffset(1'700'000'000'000'000);
    }
    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }
    // Saved as the receive monitor saves: a packet (a CSV row) per chunk.
    std::string save(CaptureFormat format, const char* name) {
        // Saving needs a ui for its messages; a failure shows in the return value, which is
        // expected to be true.
        SilentUi ui;
        ExportOptions o;
        o.chunkBlocks = true;
        EXPECT_TRUE(saveCapture(dir.filePath(name), buffer, format, o, ui));
        return path(name);
    }

    // The folder is removed with the fixture, and with it every file a test has made, so each test
    // finds only its own.
    QTemporaryDir dir;
    CaptureBuffer buffer{100};
};

TEST_F(DecodeCommandTest, LinesNameEachFrameAndItsFields) {
    const CliResult r =
        runTool({"decode", save(CaptureFormat::Raw, "cap.bin"), "--frames", path("doc.frm")});
    ASSERT_EQ(r.code, 0) << r.err;
    // Four pieces in the order of the bytes. Time and offset come first, then the record's number
    // and name, then the fields. The near frame is still taken apart to its end, with the one
    // differing byte marked in its field.
    EXPECT_EQ(r.out,
              "22:13:20.010000 000000 3 POLL | H 02 50 | SG1 41 42 | SD1 \"0102\" = 0x0102 | T 03 "
              "| BCC \"3F\" = 0x3f | -> ACK\n"
              "22:13:20.020000 00000b near 3 POLL (byte 00000e is 43, expected 42) | H 02 50 | "
              "SG1 41 43 differs at 00000e | SD1 \"0102\" = 0x0102 | T 03 | BCC \"3F\" = 0x3f | "
              "-> ACK\n"
              "22:13:20.030000 000016 no frame (2 bytes) | 7a 7a\n"
              "22:13:20.030000 000018 0 ACK | H 06\n");
    // Warnings and the summary go to standard error, so that standard output holds nothing but
    // decoded lines. The counts agree with the four pieces: POLL and ACK as frames, the changed
    // POLL as near, zz as the run of no frame.
    EXPECT_EQ(r.err,
              "tarn-frame: warning: frame 9 BARE has no header: it cannot be found in a capture\n"
              "tarn-frame: 25 bytes: 2 frames, 1 near, 0 cut off, 1 runs of no frame\n");
}

TEST_F(DecodeCommandTest, EachSavedFormatDecodesAlike) {
    const std::string bin = save(CaptureFormat::Raw, "cap.bin");
    const std::string pcap = save(CaptureFormat::Pcap, "cap.pcap");
    const std::string csv = save(CaptureFormat::Csv, "cap.csv");
    const CliResult fromBin = runTool({"decode", bin, "--frames", path("doc.frm")});
    const CliResult fromPcap = runTool({"decode", pcap, "--frames", path("doc.frm")});
    ASSERT_EQ(fromPcap.code, 0) << fromPcap.err;
    // The raw file's times stand in a second file beside it and a pcap carries its own, yet both
    // must print the same text.
    EXPECT_EQ(fromPcap.out, fromBin.out);
    // The CSV export keeps seconds since the first byte, not times of day.
    const CliResult fromCsv = runTool({"decode", csv, "--frames", path("doc.frm")});
    ASSERT_EQ(fromCsv.code, 0) << fromCsv.err;
    // Times now count from the first byte, so the chunk at 10000 becomes zero and the last one, at
    // 30000, becomes 0.020000.
    EXPECT_EQ(fromCsv.out.substr(0, 24), "0.000000 000000 3 POLL |");
    EXPECT_NE(fromCsv.out.find("\n0.020000 000018 0 ACK | H 06\n"), std::string::npos)
        << fromCsv.out;

    // Without its times file a raw capture decodes with its times unknown.
    QFile::remove(QString::fromStdString(bin + ".times"));
    const CliResult bare = runTool({"decode", bin, "--frames", path("doc.frm")});
    ASSERT_EQ(bare.code, 0) << bare.err;
    // A dash takes the place of the time, while offsets and frames are found as before.
    EXPECT_EQ(bare.out.substr(0, 20), "- 000000 3 POLL | H ");
    // The missing times file is only a warning, as the exit code of 0 above shows, and the message
    // names the path that was looked for.
    EXPECT_NE(bare.err.find(": no times file beside it (" + bin +
                            ".times): the times are not "
                            "known\n"),
              std::string::npos)
        << bare.err;
}

TEST_F(DecodeCommandTest, CsvHasARowPerFieldAndJsonAnObjectPerPiece) {
    const std::string bin = save(CaptureFormat::Raw, "cap.bin");
    const CliResult csv = runTool({"decode", bin, "--frames", path("doc.frm"), "--format", "csv"});
    ASSERT_EQ(csv.code, 0) << csv.err;
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the heading and the first row open the output.
    EXPECT_EQ(csv.out.rfind("time,offset,length,record,frame,status,field,field_offset,hex,"
                            "meaning\n"
                            "\"2023-11-14 22:13:20.010000\",0,11,3,\"POLL\",\"frame\",\"Header\","
                            "0,02 50,\"matches\"\n",
                            0),
              0u)
        << csv.out;
    // Field offsets count from the start of the capture: the near frame begins at 11 and its
    // header takes two bytes, so SG1 stands at 13 and the differing byte at 14.
    EXPECT_NE(csv.out.find(",11,3,\"POLL\",\"near\",\"SG1 Constant\",13,41 43,\"differs at "
                           "00000e\"\n"),
              std::string::npos);
    // The two bytes C3 97 are the multiplication sign in UTF-8. The literal is broken there
    // because the 2 that follows is a hex digit and would join the escape. Two array elements sent
    // as hex characters make the 4 bytes.
    EXPECT_NE(csv.out.find(",\"POLL\",\"frame\",\"SD1 \xC3\x97"
                           "2 Convert: 4 bytes\",4,30 31 30 "
                           "32,\"= 0x0102\"\n"),
              std::string::npos);
    // A run of no frame has no record, field or field offset, so those columns stay blank and keep
    // the row at its full number of columns.
    EXPECT_NE(csv.out.find("\"2023-11-14 22:13:20.030000\",22,2,,\"\",\"no frame\",,,7a 7a,\"\"\n"),
              std::string::npos);

    const CliResult json =
        runTool({"decode", bin, "--frames", path("doc.frm"), "--format", "json"});
    ASSERT_EQ(json.code, 0) << json.err;
    const nlohmann::json j = nlohmann::json::parse(json.out);
    // An assertion, because the checks below index into the pieces.
    ASSERT_EQ(j["pieces"].size(), 4u);
    const nlohmann::json& near = j["pieces"][1];
    EXPECT_EQ(near["status"], "near");
    EXPECT_EQ(near["name"], "POLL");
    EXPECT_EQ(near["direction"], "Send");
    // JSON gives the time as a whole number of microseconds, the wall offset plus the chunk's
    // 20000, with no rounding or time zone in it.
    EXPECT_EQ(near["time_us"], 1'700'000'000'020'000);
    EXPECT_EQ(near["near"]["offset"], 14);
    EXPECT_EQ(near["near"]["expected"], 0x42);
    // The position is again that in the capture, not the place within the field.
    EXPECT_EQ(near["fields"][1]["differs_at"], 14);
    EXPECT_EQ(near["fields"][2]["value"], "0102");
    // The response comes last, after the header, two segments, the terminator and the check value;
    // it refers to record 0 and stands for no bytes of the capture.
    EXPECT_EQ(near["fields"][5]["field"], "response");
    EXPECT_EQ(near["fields"][5]["record"], 0);
    EXPECT_EQ(j["pieces"][2]["hex"], "7a7a");
}

// Each case gives the arguments, the exit code and the beginning of the error text. In none of
// them may standard output receive anything, so a script cannot take part of a result for a whole
// one.
TEST_F(DecodeCommandTest, WhatCannotBeDecodedSaysWhy) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int code;
        std::string err;  // the start of standard error
    };
    const std::string bin = save(CaptureFormat::Raw, "cap.bin");
    QFile junk(dir.filePath("junk.frm"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(24100, 'j'));
    // Closed before the tool runs, so that no bytes are still waiting in the buffer of this
    // object.
    junk.close();
    // Opening a FIFO for reading normally waits until a writer comes, and here none does. The tool
    // has to refuse it by its kind, or the test would hang.
    FifoWithoutWriter fifo(dir.filePath("fifo.bin"));
    ASSERT_TRUE(fifo.made());
    // A raw capture whose times file is a folder, and one whose times file is damaged.
    ASSERT_TRUE(writeAll(dir.filePath("folded.bin"), "\x06"));
    // The capture itself can be read, so the refusal has to name the times file and must not fall
    // back to unknown times, as it does when that file is absent.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folded.bin.times"));
    ASSERT_TRUE(writeAll(dir.filePath("damaged.bin"), "\x06"));
    // The expected text ends after the file's name, which leaves the wording of the reason open.
    ASSERT_TRUE(writeAll(dir.filePath("damaged.bin.times"), "line 9600 10\nclock wall\n0 5 7\n"));
    ASSERT_TRUE(writeAll(
        dir.filePath("bad.csv"),
        QByteArray(kCsvHeading.data(), static_cast<qsizetype>(kCsvHeading.size())) + "nonsense\n"));
    // A file that cannot be read is a usage error (2), as a frame file that cannot be; one
    // that was read and does not hold a capture is a failure (1).
    const std::vector<Case> cases = {
        {"no capture",
         {"decode", path("none.bin"), "--frames", path("doc.frm")},
         2,
         "tarn-frame: " + path("none.bin") + ": no such file\n"},
        {"a capture that is a directory",
         {"decode", dir.path().toStdString(), "--frames", path("doc.frm")},
         2,
         "tarn-frame: " + dir.path().toStdString() + ": not a regular file\n"},
        {"a capture that is a FIFO",
         {"decode", path("fifo.bin"), "--frames", path("doc.frm")},
         2,
         "tarn-frame: " + path("fifo.bin") + ": not a regular file\n"},
        {"a times file that is a directory",
         {"decode", path("folded.bin"), "--frames", path("doc.frm")},
         2,
         "tarn-frame: " + path("folded.bin.times") + ": not a regular file\n"},
        {"a damaged times file",
         {"decode", path("damaged.bin"), "--frames", path("doc.frm")},
         1,
         "tarn-frame: " + path("damaged.bin.times") + ": "},
        {"a CSV export with a row that is none",
         {"decode", path("bad.csv"), "--frames", path("doc.frm")},
         1,
         "tarn-frame: " + path("bad.csv") +
             ": line 2: not a row of the CSV export (time_s,offset,frame,hex,ascii)\n"},
        {"no frame file",
         {"decode", bin, "--frames", path("none.frm")},
         2,
         "File Open Error: Can't open the frame file.\n" + path("none.frm") +
             ": No such file or directory\n"},
        {"a file that is no frame file",
         {"decode", bin, "--frames", path("junk.frm")},
         1,
         "tarn-frame: " + path("junk.frm") + " is not a frame file: "},
        {"no --frames", {"decode", bin}, 2, ""},
        {"an unknown format",
         {"decode", bin, "--frames", path("doc.frm"), "--format", "xml"},
         2,
         ""},
    };
    for (const Case& c : cases) {
        const CliResult r = runTool(c.args);
        EXPECT_EQ(r.code, c.code) << c.what << "\n" << r.err;
        // Only the start is compared, so a case can leave out the part of a message it does not
        // want to fix.
        EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << c.what << "\n" << r.err;
        EXPECT_EQ(r.out, "") << c.what;
    }
}

TEST_F(DecodeCommandTest, TheDissectorIsWrittenWholeOrNotAtAll) {
    const CliResult r = runTool({"dissector", path("doc.frm"), "-o", path("tarn_frames.lua")});
    ASSERT_EQ(r.code, 0) << r.err;
    // Two frames, although the document holds three: BARE has no header to be recognised by and is
    // left out.
    EXPECT_NE(r.err.find("tarn-frame: " + path("tarn_frames.lua") +
                         ": written (2 frames); open a capture with: wireshark -X lua_script:" +
                         path("tarn_frames.lua") + " CAPTURE.pcap\n"),
              std::string::npos)
        << r.err;
    QFile lua(dir.filePath("tarn_frames.lua"));
    ASSERT_TRUE(lua.open(QIODevice::ReadOnly));
    const QByteArray text = lua.readAll();
    EXPECT_TRUE(text.startsWith("-- Wireshark dissector for the frames of "));
    // Without -o the same text goes to standard output, and it has to match the file byte for
    // byte.
    EXPECT_EQ(runTool({"dissector", path("doc.frm")}).out, text.toStdString());

    // The folder does not exist, so the output cannot be created. That is a failure with code 1,
    // not a usage error, since the arguments themselves are well formed.
    const CliResult refused =
        runTool({"dissector", path("doc.frm"), "-o", path("no/such/dir/x.lua")});
    EXPECT_EQ(refused.code, 1);
    // The warning about the frame comes first, so the document had already been read when the
    // writing failed.
    EXPECT_EQ(refused.err.rfind("tarn-frame: warning: frame 9 BARE has no header", 0), 0u);
    EXPECT_NE(
        refused.err.find("tarn-frame: can't write the dissector: " + path("no/such/dir/x.lua")),
        std::string::npos)
        << refused.err;
}

}  // namespace
}  // namespace tarn::test
