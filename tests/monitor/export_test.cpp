// Saving a capture: the blocks (packets), and the raw bytes with their times, the hex dump,
// CSV and pcap.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "document/frame_document.h"
#include "monitor/capture_buffer.h"
#include "monitor/capture_export.h"
#include "monitor/pcap_file.h"
#include "support/file_faults.h"
#include "support/frame_specs.h"
#include "support/recording_ui.h"

namespace tarn::test {
namespace {

// Checks how a stored capture is cut into blocks and how it is written as raw bytes, hex dump, CSV
// or pcap. Chunks enter a CaptureBuffer with the time they were read, and with line timing the
// start of each byte is worked out backwards from that time. Depending on the options,
// captureBlocks cuts at silences, frame edges, chunk edges or a size limit; the dump, CSV and pcap
// then carry one entry per block. Later tests cover the times file beside raw bytes, and failed
// saves that keep the old file.
class ExportTest : public ::testing::Test {
  protected:
    // Frames at 9600 baud 8N1 (1041.67 us a character), read one chunk each.
    void SetUp() override {
        putFrame(doc, 3, {"POLL", 1, "[STX][P]", {{SegmentKind::ArrayNone, "N", 1}}, "[ETX]"});
        buffer.store(bytesOf("\x02P1\x03"), 10'000);  // arrived 5.8 ms .. 10 ms
        buffer.store(bytesOf("\x02P2\x03"), 13'000);  // right after: no silence
        buffer.store(bytesOf("xy"), 100'000);         // long silence before
    }
    ExportOptions options() const {
        ExportOptions o;
        // 8N1 puts 10 bits on the line for each character: a start bit, 8 data bits and a stop
        // bit.
        o.line = {9600, 10};
        return o;
    }
    FrameDocument doc;
    CaptureBuffer buffer{1000};
};

TEST_F(ExportTest, BlocksBeginAfterSilenceAndAtFrameEdges) {
    ExportOptions o = options();
    auto blocks = captureBlocks(buffer, o);
    // The second chunk's four characters would begin at 13,000 - 4,167 = 8,833 us, before the
    // first chunk's end at 10,000, so both join into one block of 8 bytes.
    ASSERT_EQ(blocks.size(), 2u);
    // Without a wall time the times of day are the chunks' own clock.
    EXPECT_EQ(blocks[0], (CaptureBlock{0, 8, 0, "", 10'000 - 4167}));
    EXPECT_EQ(blocks[1].offset, 8u);
    EXPECT_EQ(blocks[1].length, 2u);
    // Block times count from the first block. The exact distance is 97,916.67 - 5,833.33 =
    // 92,083.33 us, while the rounded terms here give 92,084, hence the tolerance of 1.
    EXPECT_NEAR(blocks[1].timeUs, 100'000 - 2083 - (10'000 - 4167), 1);

    // The quiet stretch runs from 13,000 to about 97,917 us, some 85 ms, so it falls short of this
    // threshold.
    o.silenceChars = 100;  // 104 ms: nothing is silence any more
    EXPECT_EQ(captureBlocks(buffer, o).size(), 1u);

    // Starting from fresh options brings the default silence threshold back before frames are
    // added.
    o = options();
    o.frames = &doc;
    blocks = captureBlocks(buffer, o);
    // Frame edges now split the first 8 bytes at offset 4, although no silence lies there.
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].label, "3 POLL");
    EXPECT_EQ(blocks[1].offset, 4u);
    EXPECT_EQ(blocks[1].label, "3 POLL");
    EXPECT_EQ(blocks[2].label, "no frame");

    // Without line timing (the receive monitor) only the frames split.
    o.line = {};
    EXPECT_EQ(captureBlocks(buffer, o).size(), 3u);
    o.frames = nullptr;
    // With neither line timing nor frames there is nothing left to cut at, so all 10 bytes form
    // one block.
    EXPECT_EQ(captureBlocks(buffer, o).size(), 1u);
}

TEST_F(ExportTest, TheTextFormats) {
    ExportOptions o = options();
    o.frames = &doc;
    // Raw output is the stored bytes alone; the frames in the options leave no mark on it.
    EXPECT_EQ(exportCapture(buffer, CaptureFormat::Raw, o), std::string("\x02P1\x03\x02P2\x03xy"));
    const std::string dump = exportCapture(buffer, CaptureFormat::HexDump, o);
    // The "# at" line gives the block's offset in the capture, while the hex offsets restart at
    // 000000 in every block, as each one is a packet of its own.
    EXPECT_EQ(dump,
              "# Tarn Frame Editor capture: 10 bytes in 3 blocks\n"
              "# text2pcap -F pcap -t %s.%f -l 147 FILE OUT.pcap\n"
              "\n# at 000000 3 POLL\n0.000000\n000000 02 50 31 03\n"
              "\n# at 000004 3 POLL\n0.003000\n000000 02 50 32 03\n"
              "\n# at 000008 no frame\n0.092083\n000000 78 79\n");
    const std::string csv = exportCapture(buffer, CaptureFormat::Csv, o);
    // The ascii column writes control characters as short names, 02 as sx and 03 as ex, so that a
    // row stays on one line.
    EXPECT_EQ(csv,
              "time_s,offset,frame,hex,ascii\n"
              "0.000000,0,\"3 POLL\",02 50 31 03,\"sx P 1 ex\"\n"
              "0.003000,4,\"3 POLL\",02 50 32 03,\"sx P 2 ex\"\n"
              "0.092083,8,\"no frame\",78 79,\"x y\"\n");
}

TEST_F(ExportTest, LongRunsAreCutIntoLinesAndBlocks) {
    CaptureBuffer big;
    std::vector<std::uint8_t> flood(70'000, 0x55);
    big.store(flood, 1);
    // Default options give neither frames nor line timing, so only the size limit can cut this
    // single chunk.
    const auto blocks = captureBlocks(big, {});
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].length, kMaxBlockBytes);
    EXPECT_EQ(blocks[1].offset, kMaxBlockBytes);
    const std::string dump = exportCapture(big, CaptureFormat::HexDump, {});
    EXPECT_NE(dump.find("\n000010 55 55"), std::string::npos);
    // A line at 00fff0 shows that the first block runs past 65,520 bytes before it is cut.
    EXPECT_NE(dump.find("\n00fff0 55"), std::string::npos);
}

TEST_F(ExportTest, PcapHoldsTheBlocksAsPacketsWithTheirTimesOfDay) {
    // The offset is added to the chunks' own clock to give times of day: 10,000 us becomes
    // 1,700,000,000,010,000.
    buffer.setWallOffset(1'700'000'000'000'000);
    ExportOptions o = options();
    o.frames = &doc;
    QTemporaryDir dir;
    RecordingUi ui;
    const QString path = dir.filePath("cap.pcap");
    ASSERT_TRUE(saveCapture(path, buffer, CaptureFormat::Pcap, o, ui));
    EXPECT_TRUE(ui.messages.empty());
    std::string why;
    const auto read = readPcapFile(path.toStdString(), why);
    ASSERT_TRUE(read) << why;
    // The same link type as in the text2pcap command of the hex dump, so both routes give the same
    // kind of pcap.
    EXPECT_EQ(read->linkType, 147);
    const std::int64_t first = 1'700'000'000'000'000 + 10'000 - 4167;
    const std::vector<PcapPacket> want = {
        {first, bytesOf("\x02P1\x03")},
        {first + 3000, bytesOf("\x02P2\x03")},
        {first + 92'084, bytesOf("xy")},
    };
    EXPECT_EQ(read->packets, want);
    EXPECT_EQ(read->truncated, 0);
    // The blocks say the same.
    const auto blocks = captureBlocks(buffer, o);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[2].wallUs, first + 92'084);  // 97916.7 us rounded on its own
}

TEST(ReceiveExportTest, OnePacketPerDataResponseAndFrame) {
    // The receive monitor stores what each data response brought as one chunk.
    FrameDocument doc;
    putFrame(doc, 3, {"POLL", 1, "[STX][P]", {{SegmentKind::ArrayNone, "N", 1}}, "[ETX]"});
    CaptureBuffer buffer(1000);
    // This chunk ends two bytes into the second POLL, so that frame is spread over two data
    // responses.
    buffer.store(bytesOf("\x02P1\x03\x02P"), 250'000);
    buffer.store(bytesOf("2\x03"), 500'000);
    buffer.store(bytesOf("xy"), 750'000);
    ExportOptions o;
    // Every chunk starts a block of its own, whatever the silence between chunks.
    o.chunkBlocks = true;
    std::vector<std::pair<std::uint32_t, std::int64_t>> starts;
    for (const CaptureBlock& b : captureBlocks(buffer, o)) {
        starts.emplace_back(b.offset, b.timeUs);
    }
    // Without line timing a block takes its chunk's time as it stands, counted from the first:
    // 500,000 - 250,000 = 250,000 us.
    EXPECT_EQ(starts, (std::vector<std::pair<std::uint32_t, std::int64_t>>{
                          {0, 0}, {6, 250'000}, {8, 500'000}}));
    o.frames = &doc;
    const std::string dump = exportCapture(buffer, CaptureFormat::HexDump, o);
    // Chunk and frame edges both cut, so the second POLL becomes the blocks at 4 and 6 under the
    // same label. The blocks at 0 and 4 share time 0 because they came in one chunk.
    EXPECT_EQ(dump,
              "# Tarn Frame Editor capture: 10 bytes in 4 blocks\n"
              "# text2pcap -F pcap -t %s.%f -l 147 FILE OUT.pcap\n"
              "\n# at 000000 3 POLL\n0.000000\n000000 02 50 31 03\n"
              "\n# at 000004 3 POLL\n0.000000\n000000 02 50\n"
              "\n# at 000006 3 POLL\n0.250000\n000000 32 03\n"
              "\n# at 000008 no frame\n0.500000\n000000 78 79\n");
    const std::string csv = exportCapture(buffer, CaptureFormat::Csv, o);
    EXPECT_EQ(csv,
              "time_s,offset,frame,hex,ascii\n"
              "0.000000,0,\"3 POLL\",02 50 31 03,\"sx P 1 ex\"\n"
              "0.000000,4,\"3 POLL\",02 50,\"sx P\"\n"
              "0.250000,6,\"3 POLL\",32 03,\"2 ex\"\n"
              "0.500000,8,\"no frame\",78 79,\"x y\"\n");
}

TEST(ReceiveExportTest, SeventyTwoDataResponsesAreSeventyTwoPackets) {
    CaptureBuffer buffer;
    for (int k = 0; k < 72; ++k) {
        // The literal is split after \x02 because a hex escape would go on to swallow the D and
        // the digits behind it.
        buffer.store(bytesOf("\x02"
                             "D02B00012ab\x03\r"),
                     250'000u * static_cast<unsigned>(k));
    }
    ExportOptions o;
    o.chunkBlocks = true;
    const std::string dump = exportCapture(buffer, CaptureFormat::HexDump, o);
    // Each response has 14 bytes, and 72 * 14 = 1008.
    EXPECT_EQ(dump.rfind("# Tarn Frame Editor capture: 1008 bytes in 72 blocks\n", 0), 0u);
    // The last response starts at 71 * 14 = 994, which is 3e2 in hex, and at 71 * 0.25 s = 17.75
    // s.
    EXPECT_NE(dump.find("\n# at 0003e2\n17.750000\n"), std::string::npos);
}

TEST(RawExportTest, TheTimesFileBesideTheBytesGivesTheTimesBack) {
    CaptureBuffer buffer(100);
    buffer.store(bytesOf("abc"), 1'000);
    buffer.store(bytesOf("defg"), 5'000);
    buffer.setWallOffset(1'700'000'000'000'000);
    QTemporaryDir dir;
    RecordingUi ui;
    const QString path = dir.filePath("cap.bin");
    ExportOptions o;
    o.line = {9600, 10};
    ASSERT_TRUE(saveCapture(path, buffer, CaptureFormat::Raw, o, ui));
    EXPECT_EQ(readAll(path), QByteArray("abcdefg"));
    EXPECT_EQ(timesPathOf(path), dir.filePath("cap.bin.times"));
    const QByteArray text = readAll(timesPathOf(path));
    // Each chunk line holds offset, length and time, with the wall offset already added. Only the
    // end of the file is compared, so the lines above it may change.
    EXPECT_TRUE(
        text.endsWith("line 9600 10\nclock wall\n0 3 1700000000001000\n"
                      "3 4 1700000000005000\n"))
        << text.data();
    std::string why;
    const auto read = parseTimesFile(text.toStdString(), 7, why);
    ASSERT_TRUE(read) << why;
    EXPECT_TRUE(read->wallClock);
    EXPECT_EQ(read->line, (LineTiming{9600, 10}));
    const CaptureTimes before(buffer, o.line);
    // The wall offset passed is 0 because the times read back already include it; passing it again
    // would count it twice.
    const CaptureTimes after(read->chunks, read->line, 0);
    for (std::uint32_t k = 0; k < 7; ++k) {
        EXPECT_EQ(after.wallUs(k), before.wallUs(k)) << k;
    }
}

TEST(RawExportTest, ATimesFileThatDoesNotFitTheBytesIsRefused) {
    struct Case {
        const char* text;
        std::uint64_t bytes;
        const char* why;
    };
    // Chunks must cover the capture without gap or overrun. In the first case bytes 0 to 2 are
    // covered, so the next chunk must start at 3, not 4. A chunk of length 0 or one longer than
    // the capture gets the same message, and comment lines count towards the line number.
    const Case cases[] = {
        {"0 3 10\n4 1 20\n", 5,
         "line 2: the chunk at 4 does not follow on byte 3 of the 5-byte capture"},
        {"0 3 10\n", 5, "the chunks cover 3 of the capture's 5 bytes"},
        {"0 6 10\n", 5, "line 1: the chunk at 0 does not follow on byte 0 of the 5-byte capture"},
        {"0 0 10\n0 5 1\n", 5,
         "line 1: the chunk at 0 does not follow on byte 0 of the 5-byte capture"},
        {"# ok\nline fast\n", 0, "line 2: expected \"line BAUD BITS\", e.g. line 38400 10"},
        {"0 5\n", 5, "line 1: expected \"OFFSET LENGTH TIME\" (three numbers)"},
        {"0 5 -3\n", 5, "line 1: expected \"OFFSET LENGTH TIME\" (three numbers)"},
        {"\x01\x02\x03", 5, "line 1: expected \"OFFSET LENGTH TIME\" (three numbers)"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(parseTimesFile(c.text, c.bytes, why)) << c.text;
        EXPECT_EQ(why, c.why) << c.text;
    }
    std::string why;
    // An empty capture needs no chunk lines, and a line may end in CR LF.
    EXPECT_TRUE(parseTimesFile("# none\nclock relative\r\n", 0, why)) << why;
}

TEST(CaptureSaveTest, WritesWholeOrSaysWhyAndLeavesTheOldFile) {
    QTemporaryDir dir;
    RecordingUi ui;
    const QString path = dir.filePath("cap.bin");
    ASSERT_TRUE(saveCaptureFile(path, "abc", ui));
    EXPECT_EQ(readAll(path), QByteArray("abc"));
    EXPECT_TRUE(ui.messages.empty());

    {
        FileSizeLimit limit(4);
        // The 16 bytes exceed the limit of 4, so the write fails while an older cap.bin already
        // exists.
        EXPECT_FALSE(saveCaptureFile(path, "longer than four", ui));
    }
    EXPECT_EQ(readAll(path), QByteArray("abc"));
    // The listing also shows that no half-written file stays beside the old one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"cap.bin"}));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Save Capture");
    EXPECT_EQ(ui.messages[0].icon, Icon::Warning);
    EXPECT_EQ(ui.messages[0].text.rfind("Can't save the capture.\n" + path.toStdString() + ": ", 0),
              0u)
        << ui.messages[0].text;

    // Clearing the list lets each size check below count the messages of a single save.
    ui.messages.clear();
    EXPECT_FALSE(saveCaptureFile(dir.filePath("no/such/dir/x.csv"), "x", ui));
    ASSERT_EQ(ui.messages.size(), 1u);

    // A pcap that cannot be written says so the same way.
    ui.messages.clear();
    CaptureBuffer buffer(10);
    buffer.store(bytesOf("ab"), 1);
    EXPECT_FALSE(
        saveCapture(dir.filePath("no/such/dir/x.pcap"), buffer, CaptureFormat::Pcap, {}, ui));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Save Capture");
}

}  // namespace
}  // namespace tarn::test
