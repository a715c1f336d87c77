// The capture split into the document's frames, and the three ways of saving a capture.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "document/frame_document.h"
#include "monitor/capture_buffer.h"
#include "monitor/capture_export.h"
#include "monitor/capture_frames.h"
#include "support/file_faults.h"
#include "support/recording_ui.h"

namespace tarn::test {
namespace {

// The span points into the given text and copies nothing, so the text has to outlive it. A literal
// lasts for the whole run; other strings are kept in a named variable.
std::span<const std::uint8_t> bytesOf(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

void define(FrameDocument& doc, int index, std::string_view name, std::vector<std::uint8_t> header,
            std::vector<std::uint8_t> tail) {
    RecordView r = doc.record(index);
    r.setName(name);
    // Both lists are filled with the end mark first, so the places that are not written close the
    // list. The copies below check no length, so header and tail must fit the record.
    std::fill(r.header().begin(), r.header().end(), kListEnd);
    std::fill(r.tail().begin(), r.tail().end(), kListEnd);
    std::copy(header.begin(), header.end(), r.header().begin());
    std::copy(tail.begin(), tail.end(), r.tail().begin());
}

class FramesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The marker in the tail stands for one BCC byte of any value after the 0x03, as the 0x7F
        // in the first test shows.
        define(doc, 3, "POLL", {0x02, 'P'}, {0x03, kBccMarker});
        define(doc, 7, "DATA", {0x02, 'D'}, {0x0D});
        // Starts with the same two bytes as DATA, so a split that took the first match instead of
        // the longest would give the wrong frame.
        define(doc, 9, "LONG", {0x02, 'D', 'X'}, {0x0D});
        define(doc, 12, "BARE", {'#'}, {});
    }
    FrameDocument doc;
};

TEST_F(FramesTest, SplitsByHeadersAndTailsWithTheBccPlaceAndUnmatchedRuns) {
    // The 0x02 is a literal of its own because a following D would be read as one more digit of
    // the hex escape.
    const std::string capture = std::string("zz\x02P12\x03\x7F") +
                                "\x02"
                                "D1\r"
                                "\x02"
                                "DX9\r" +
                                "\x02Pno tail";
    const auto spans = splitFrames(doc, bytesOf(capture));
    const std::vector<CaptureSpan> want = {
        {0, 2, -1, ""},    {2, 6, 3, "POLL"},   // STX P 1 2 ETX and the BCC byte
        {8, 4, 7, "DATA"}, {12, 5, 9, "LONG"},  // the longer header wins
        {17, 9, -1, ""},                        // a header whose tail never comes matches nothing
    };
    // The spans cover the capture without gaps: 2 + 6 + 4 + 5 + 9 = 26 bytes.
    EXPECT_EQ(spans, want);
    EXPECT_EQ(spanLabel(spans[1]), "3 POLL");
    EXPECT_EQ(spanLabel(spans[0]), "no frame");
}

TEST_F(FramesTest, AFrameWithoutTailEndsAtTheNextFrameAndEmptyDocumentsMatchNothing) {
    const auto spans = splitFrames(doc, bytesOf("#abc#d\x02"
                                                "D\r"));
    // BARE has no tail, so the first one runs up to the next # at 4 and the second up to the DATA
    // header at 6.
    EXPECT_EQ(spans, (std::vector<CaptureSpan>{
                         {0, 4, 12, "BARE"}, {4, 2, 12, "BARE"}, {6, 3, 7, "DATA"}}));
    FrameDocument empty;
    EXPECT_EQ(splitFrames(empty, bytesOf("\x02P\x03x")),
              (std::vector<CaptureSpan>{{0, 4, -1, ""}}));
    EXPECT_TRUE(splitFrames(doc, {}).empty());
}

TEST_F(FramesTest, AMillionBytesOfMissingTailsStaySplitInLinearTime) {
    // Headers everywhere, tails nowhere: every search must not start over.
    std::string capture;
    while (capture.size() < 1'000'000) {
        // Six bytes per round give about 166,667 headers. Searching to the end for a tail from
        // each of them would take billions of steps. The unmatched pieces must also join into one
        // span.
        capture += "\x02P....";
    }
    const auto spans = splitFrames(doc, bytesOf(capture));
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_FALSE(spans[0].matched());
    EXPECT_EQ(spans[0].length, capture.size());
}

class ExportTest : public ::testing::Test {
  protected:
    // Frames at 9600 baud 8N1 (1041.67 us a character), read one chunk each.
    void SetUp() override {
        define(doc, 3, "POLL", {0x02, 'P'}, {0x03});
        buffer.store(bytesOf("\x02P1\x03"), 10'000);  // arrived 5.8 ms .. 10 ms
        buffer.store(bytesOf("\x02P2\x03"), 13'000);  // right after: no silence
        // Two characters take 2083 us, so this chunk began at about 97,917 us, some 84.9 ms after
        // the last one ended.
        buffer.store(bytesOf("xy"), 100'000);         // long silence before
    }
    ExportOptions options() const {
        ExportOptions o;
        // 9600 baud and 10 bits a character: start bit, 8 data bits and stop bit.
        o.line = {9600, 10};
        return o;
    }
    FrameDocument doc;
    CaptureBuffer buffer{1000};
};

TEST_F(ExportTest, BlocksBeginAfterSilenceAndAtFrameEdges) {
    ExportOptions o = options();
    auto blocks = captureBlocks(buffer, o);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0], (CaptureBlock{0, 8, 0, ""}));
    EXPECT_EQ(blocks[1].offset, 8u);
    EXPECT_EQ(blocks[1].length, 2u);
    // Times count from the start of the first byte, not from its arrival: 97,917 - 5,833 = 92,084
    // us, with 1 us allowed for rounding.
    EXPECT_NEAR(blocks[1].timeUs, 100'000 - 2083 - (10'000 - 4167), 1);

    o.silenceChars = 100;  // 104 ms: nothing is silence any more
    EXPECT_EQ(captureBlocks(buffer, o).size(), 1u);

    o = options();
    o.frames = &doc;
    blocks = captureBlocks(buffer, o);
    // The frame edge at 4 splits the first block, although there is no silence between the two
    // polls.
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].label, "3 POLL");
    EXPECT_EQ(blocks[1].offset, 4u);
    EXPECT_EQ(blocks[1].label, "3 POLL");
    EXPECT_EQ(blocks[2].label, "no frame");

    // Without line timing (the receive monitor) only the frames split.
    o.line = {};
    EXPECT_EQ(captureBlocks(buffer, o).size(), 3u);
    o.frames = nullptr;
    // With neither line timing nor frames nothing can split the capture, so it stays one block.
    EXPECT_EQ(captureBlocks(buffer, o).size(), 1u);
}

TEST_F(ExportTest, TheThreeFormats) {
    ExportOptions o = options();
    o.frames = &doc;
    EXPECT_EQ(exportCapture(buffer, CaptureFormat::Raw, o), std::string("\x02P1\x03\x02P2\x03xy"));
    const std::string dump = exportCapture(buffer, CaptureFormat::HexDump, o);
    // The offsets in the dump restart at 000000 in each block, while the "# at" line gives the
    // place in the whole capture. The second poll stands at 0.003000 because both chunks are
    // equally long and arrived 3 ms apart.
    EXPECT_EQ(dump,
              "# Tarn Frame Editor capture: 10 bytes in 3 blocks\n"
              "# text2pcap -F pcap -t %s.%f -l 147 FILE OUT.pcap\n"
              "\n# at 000000 3 POLL\n0.000000\n000000 02 50 31 03\n"
              "\n# at 000004 3 POLL\n0.003000\n000000 02 50 32 03\n"
              "\n# at 000008 no frame\n0.092083\n000000 78 79\n");
    const std::string csv = exportCapture(buffer, CaptureFormat::Csv, o);
    EXPECT_EQ(csv,
              "time_s,offset,frame,hex,ascii\n"
              "0.000000,0,\"3 POLL\",02 50 31 03,\"sx P 1 ex\"\n"
              "0.003000,4,\"3 POLL\",02 50 32 03,\"sx P 2 ex\"\n"
              "0.092083,8,\"no frame\",78 79,\"x y\"\n");
}

TEST_F(ExportTest, LongRunsAreCutIntoLinesAndBlocks) {
    CaptureBuffer big;
    std::vector<std::uint8_t> flood(70'000, 0x55);
    // One chunk without timing or frames, so only the size limit can cut it; the rest begins
    // exactly at that limit.
    big.store(flood, 1);
    const auto blocks = captureBlocks(big, {});
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].length, kMaxBlockBytes);
    EXPECT_EQ(blocks[1].offset, kMaxBlockBytes);
    const std::string dump = exportCapture(big, CaptureFormat::HexDump, {});
    EXPECT_NE(dump.find("\n000010 55 55"), std::string::npos);
    EXPECT_NE(dump.find("\n00fff0 55"), std::string::npos);
}

TEST(CaptureSaveTest, WritesWholeOrSaysWhyAndLeavesTheOldFile) {
    QTemporaryDir dir;
    RecordingUi ui;
    const QString path = dir.filePath("cap.bin");
    ASSERT_TRUE(saveCaptureFile(path, "abc", ui));
    EXPECT_EQ(readAll(path), QByteArray("abc"));
    EXPECT_TRUE(ui.messages.empty());

    {
        // The 16 characters cannot be written under a limit of 4 bytes. The braces lift the limit
        // again before the checks that follow.
        FileSizeLimit limit(4);
        EXPECT_FALSE(saveCaptureFile(path, "longer than four", ui));
    }
    EXPECT_EQ(readAll(path), QByteArray("abc"));
    // Only the old file is in the directory, so the failed save leaves no partial file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"cap.bin"}));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Save Capture");
    EXPECT_EQ(ui.messages[0].icon, Icon::Warning);
    // rfind from position 0 tests how the text begins. The reason after the path comes from the
    // system and is not compared.
    EXPECT_EQ(ui.messages[0].text.rfind("Can't save the capture.\n" + path.toStdString() + ": ", 0),
              0u)
        << ui.messages[0].text;

    ui.messages.clear();
    // Missing directories are not created; the save fails with one message.
    EXPECT_FALSE(saveCaptureFile(dir.filePath("no/such/dir/x.csv"), "x", ui));
    ASSERT_EQ(ui.messages.size(), 1u);
}

}  // namespace
}  // namespace tarn::test
