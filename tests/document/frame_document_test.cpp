/*
 * Checks a pair of in-memory frame documents, the saved and the working copy: the values a reset
 * gives, how words and texts lie in the byte image, and which edits make the copies count as
 * different. The comparison tests start from an equal pair, edit one half through views that write
 * into its bytes, and then ask isUnchanged. That comparison goes by field: names end at their zero
 * byte, BCC bytes are compared past zeros, and the init command counts only when the saved copy
 * has line type 2.
 */
#include "document/frame_document.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

Documents freshDocuments() {
    Documents docs;
    resetDocument(docs);
    copySavedToWorking(docs);
    return docs;
}

TEST(FrameDocument, NewDocumentDefaults) {
    Documents docs = freshDocuments();
    const FrameDocument& d = docs.working;
    EXPECT_EQ(d.channel(), 232);
    EXPECT_EQ(d.station(), 0);
    EXPECT_EQ(d.monitorEntry(), 0);
    EXPECT_EQ(d.lineType(), 1);
    EXPECT_EQ(d.serialSettings(), 0x0015);
    EXPECT_EQ(d.initCommand(), "ATZ");
    for (int i = 0; i < kRecordCount; ++i) {
        ConstRecordView r = d.record(i);
        EXPECT_FALSE(r.isDefined());
        EXPECT_EQ(r.txRx(), 1);
        for (std::uint8_t b : r.header()) EXPECT_EQ(b, kListEnd);
        for (std::uint8_t b : r.tail()) EXPECT_EQ(b, kListEnd);
        EXPECT_EQ(r.slot(7).index(), kSlotUnused);
        const std::uint8_t bcc[16] = {1, 1, 0xFF, 1, 'H', '[', 1, ']', '~', 'T', '[', 0, ']', 0, 0, 0};
        EXPECT_TRUE(std::equal(r.bcc().bytes().begin(), r.bcc().bytes().end(), bcc));
    }
    // Record 1 starts right after record 0: header 36 + 376.
    EXPECT_EQ(FrameDocument::recordOffset(1), 412u);
    EXPECT_TRUE(isUnchanged(docs));
}

TEST(FrameDocument, WordsAreLittleEndian) {
    FrameDocument d;
    d.setChannel(422);
    EXPECT_EQ(d.image()[0], 0xA6);
    EXPECT_EQ(d.image()[1], 0x01);
    d.record(2).slot(3).setSize(0x1234);
    // Records are 376 bytes each from offset 36, so record 2 starts at 788. Its slots begin 32
    // bytes in and take 38 bytes each, with the size word in the last two: 788 + 32 + 114 + 36 =
    // 970.
    std::size_t off = FrameDocument::recordOffset(2) + 32 + 3 * 38 + 36;
    EXPECT_EQ(d.image()[off], 0x34);
    EXPECT_EQ(d.image()[off + 1], 0x12);
}

TEST(FrameDocument, TextWriteKeepsBytesBehindTerminator) {
    FrameDocument d;
    d.setInitCommand("ATDT12345");
    d.setInitCommand("AT");
    EXPECT_EQ(d.initCommand(), "AT");
    EXPECT_EQ(d.image()[8 + 3], 'T');  // old byte behind the terminator survives
    d.setInitCommand(std::string(40, 'x'));
    EXPECT_EQ(d.initCommand().size(), 23u);
}

struct ChangeCase {
    const char* what;
    // A plain function pointer, so the lambdas in the table can't capture anything.
    void (*edit)(FrameDocument&);
    bool unchanged;
};

class ChangeTest : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ChangeTest, NoticesWhatCounts) {
    Documents docs = freshDocuments();
    GetParam().edit(docs.working);
    EXPECT_EQ(isUnchanged(docs), GetParam().unchanged) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Fields, ChangeTest,
    ::testing::Values(
        ChangeCase{"init command while not dial-up",
                   [](FrameDocument& d) { d.setInitCommand("ATDT"); }, true},
        ChangeCase{"line type", [](FrameDocument& d) { d.setLineType(2); }, false},
        ChangeCase{"station", [](FrameDocument& d) { d.setStation(3); }, false},
        ChangeCase{"monitor entry", [](FrameDocument& d) { d.setMonitorEntry(1); }, false},
        ChangeCase{"bytes behind a name's terminator",
                   [](FrameDocument& d) { d.record(4).nameBytes()[9] = 'q'; }, true},
        ChangeCase{"name", [](FrameDocument& d) { d.record(63).setName("A"); }, false},
        ChangeCase{"complement behind the range's zero",
                   [](FrameDocument& d) { d.record(0).bcc().setComplement(2); }, false},
        ChangeCase{"segment text", [](FrameDocument& d) { d.record(1).slot(7).setText("x"); },
                   false},
        ChangeCase{"response name",
                   [](FrameDocument& d) { d.record(10).setResponseName("R"); }, false},
        ChangeCase{"bytes behind the init command",
                   [](FrameDocument& d) { d.initCommandBytes()[20] = 'z'; }, true}));

TEST(FrameDocument, InitCommandCountsOnDialUpSavedCopy) {
    Documents docs = freshDocuments();
    // Both copies get the line type, since a difference there would already count as a change.
    docs.saved.setLineType(2);
    docs.working.setLineType(2);
    EXPECT_TRUE(isUnchanged(docs));
    docs.working.setInitCommand("ATDT");
    EXPECT_FALSE(isUnchanged(docs));
}

TEST(FrameDocument, MaskByteZeroDoesNotHideLaterBccChanges) {
    Documents docs = freshDocuments();
    // The zero goes into both copies, so they still agree. A comparison that stopped at the first
    // zero byte, as it does for names, would miss the data type changed afterwards.
    docs.saved.record(3).bcc().setMaskValue(0);
    docs.working.record(3).bcc().setMaskValue(0);
    ASSERT_TRUE(isUnchanged(docs));
    docs.working.record(3).bcc().setDataType(2);
    EXPECT_FALSE(isUnchanged(docs));
}

TEST(FrameDocument, ClearFrame) {
    Documents docs = freshDocuments();
    // The view refers to the working copy's bytes, so the checks after clearFrame see the cleared
    // record through the same r.
    RecordView r = docs.working.record(7);
    r.setName("Frame");
    r.setTxRx(2);
    r.header()[0] = 2;
    r.header()[1] = 'A';
    r.tail()[0] = 3;
    r.tail()[1] = kBccMarker;
    r.slot(2).setKind(SegmentKind::ConstAscii);
    r.slot(2).setText("abc");
    r.slot(2).setSize(3);
    r.bcc().setRule(5);
    r.bcc().setMaskOp(3);
    r.setResponseName("Other");

    clearFrame(docs, 7);

    EXPECT_FALSE(r.isDefined());
    EXPECT_EQ(r.txRx(), 1);
    // Clearing zeroes the first byte of a list or text, which empties it, and leaves the rest: 'A'
    // here and the 'b' of the slot's text below. Likewise the BCC rule returns to 1 while the mask
    // operation stays 3.
    EXPECT_EQ(r.header()[0], 0);
    EXPECT_EQ(r.header()[1], 'A');
    EXPECT_EQ(r.tail()[0], 0);
    EXPECT_EQ(r.tail()[1], kBccMarker);
    EXPECT_EQ(r.slot(2).kind(), SegmentKind::Null);
    EXPECT_EQ(r.slot(2).index(), kSlotUnused);
    EXPECT_EQ(r.slot(2).size(), 0);
    EXPECT_EQ(r.slot(2).text(), "");
    EXPECT_EQ(r.slot(2).textBytes()[1], 'b');
    EXPECT_EQ(r.bcc().rule(), 1);
    EXPECT_EQ(r.bcc().maskOp(), 3);
    EXPECT_EQ(r.responseName(), "");

    resetDocument(docs);
    copySavedToWorking(docs);
    // A reset goes further than clearing: the header starts with kListEnd again, where clearFrame
    // left a 0.
    EXPECT_EQ(docs.working.record(7).header()[0], kListEnd);
}

}  // namespace
}  // namespace tarn
