#include "document/document_passes.h"

#include <gtest/gtest.h>

#include "document/download_image.h"
#include "support/recording_ui.h"

namespace tarn {
namespace {

using test::RecordedMessage;
using test::RecordingUi;

// resetDocument works on the whole set of documents, so one is made for the call and a copy of its
// saved document is handed out.
FrameDocument newDocument() {
    Documents docs;
    resetDocument(docs);
    return docs.saved;
}

// Giving a record a name is what makes it a defined frame. Just the kinds of the listed slots are
// set, with text and size left as they were; slots not listed stay null and take no room in the
// image.
void defineFrame(FrameDocument& d, int record, std::string_view name,
                 std::initializer_list<std::pair<int, SegmentKind>> slots = {}) {
    RecordView r = d.record(record);
    r.setName(name);
    for (auto [j, kind] : slots) {
        r.slot(j).setKind(kind);
    }
}

// --- layout pass -----------------------------------------------------------------------

TEST(LayoutDocument, NoDefinedFrameGivesFourByteImage) {
    FrameDocument d = newDocument();
    d.record(0).setNextOffset(1234);  // stale from an earlier pass
    d.setFrameCount(9);
    layoutDocument(d);
    // The head alone is 4 bytes, and 4 - 2 = 2. The stale count and offset must be overwritten
    // even though there is no frame to lay out: record 0 has no name, yet its nextOffset is
    // cleared.
    EXPECT_EQ(d.imageLength(), 2);
    EXPECT_EQ(d.frameCount(), 0);
    EXPECT_EQ(d.record(0).nextOffset(), 0);
}

TEST(LayoutDocument, SingleFrameWithTwoConstantsInRecordFive) {
    FrameDocument d = newDocument();
    defineFrame(d, 5, "F5", {{2, SegmentKind::ConstAscii}, {6, SegmentKind::ConstHex}});
    layoutDocument(d);
    ConstRecordView r = d.record(5);
    // A used slot gets its own position as index, not its rank among the used ones, so the second
    // constant has 6 and not 1.
    EXPECT_EQ(r.slot(2).index(), 2);
    EXPECT_EQ(r.slot(6).index(), 6);
    EXPECT_EQ(r.slot(0).index(), kSlotUnused);  // null slots keep their index
    EXPECT_EQ(r.segmentCount(), 2);
    EXPECT_EQ(r.arrayCount(), 0);
    EXPECT_EQ(r.nextOffset(), 0);
    // Two slots take 2 * 38 = 76 bytes, so the length is 4 + 72 + 76 - 2 = 150.
    EXPECT_EQ(d.imageLength(), 4 + 72 + 76 - 2);
    EXPECT_EQ(d.frameCount(), 1);
}

TEST(LayoutDocument, ChainSkipsUndefinedRecords) {
    FrameDocument d = newDocument();
    defineFrame(d, 0, "A");
    defineFrame(d, 2, "B", {{4, SegmentKind::ArrayConvert}});
    // Record 1 holds data but has no name: it takes no part.
    d.record(1).slot(0).setKind(SegmentKind::ArrayNone);
    d.record(1).setSegmentCount(77);
    layoutDocument(d);
    // A has no slots, so B starts at 4 + 72 = 76. The nameless record 1 between them adds nothing
    // to the offset.
    EXPECT_EQ(d.record(0).nextOffset(), 76);
    EXPECT_EQ(d.record(2).nextOffset(), 0);
    EXPECT_EQ(d.record(2).segmentCount(), 1);
    EXPECT_EQ(d.record(2).arrayCount(), 1);
    // A skipped record is left alone: neither its stale count nor the index of its used slot is
    // brought up to date.
    EXPECT_EQ(d.record(1).segmentCount(), 77);
    EXPECT_EQ(d.record(1).slot(0).index(), kSlotUnused);
    EXPECT_EQ(d.imageLength(), 4 + 72 + 110 - 2);
    EXPECT_EQ(d.frameCount(), 2);
}

TEST(LayoutDocument, CountsArraysOfBothKindsAndOffsetsGrowPerFrame) {
    FrameDocument d = newDocument();
    defineFrame(d, 3, "X",
                {{0, SegmentKind::ArrayNone},
                 {1, SegmentKind::ConstAscii},
                 {5, SegmentKind::ArrayConvert}});
    defineFrame(d, 10, "Y", {{7, SegmentKind::ConstHex}});
    defineFrame(d, 63, "Z");
    layoutDocument(d);
    // Constants and arrays both count as segments, while arrayCount takes in just the two array
    // kinds: three segments, two arrays.
    EXPECT_EQ(d.record(3).segmentCount(), 3);
    EXPECT_EQ(d.record(3).arrayCount(), 2);
    EXPECT_EQ(d.record(3).nextOffset(), 4 + 72 + 3 * 38);
    // The offset is measured from the start of the image, not from record 3's entry: 4 + 186 = 190
    // is where Y begins, and its 72 + 38 = 110 bytes bring Z to 300.
    EXPECT_EQ(d.record(10).nextOffset(), 4 + 72 + 3 * 38 + 72 + 38);
    EXPECT_EQ(d.record(63).nextOffset(), 0);
    EXPECT_EQ(d.imageLength(), 4 + 72 * 3 + 38 * 4 - 2);
    EXPECT_EQ(d.frameCount(), 3);
    EXPECT_EQ(entrySize(d.record(3).segmentCount()), 72u + 3 * 38);
}

TEST(LayoutDocument, FullDocumentIsTheLargestImage) {
    FrameDocument d = newDocument();
    for (int i = 0; i < kRecordCount; ++i) {
        d.record(i).setName("F");
        for (int j = 0; j < kSlotCount; ++j) {
            d.record(i).slot(j).setKind(SegmentKind::ConstAscii);
        }
    }
    layoutDocument(d);
    // With all eight slots used an entry has 72 + 8 * 38 = 376 bytes, and 64 * 376 + 4 = 24068. No
    // document gives a longer image, so buffers and offsets can be sized by it.
    EXPECT_EQ(d.imageLength() + 2, 24068);
    EXPECT_EQ(d.frameCount(), 64);
    EXPECT_EQ(d.record(62).nextOffset(), 4 + 63 * 376);
    EXPECT_EQ(d.record(63).nextOffset(), 0);
}

// --- consistency check -------------------------------------------------------------------

RecordedMessage checkMessage(const std::string& text, int number) {
    return {text, "Input Error:" + std::to_string(number) + "th Frame", Icon::Information,
            Buttons::Ok};
}

// The messages, with the second line that names the frames: record `index` with its `name`
// names `response`, which is missing, or is record `found` with an array of data type None.
std::string notDefined(int index, const std::string& name, const std::string& response) {
    return "Frame for immediate reponse frame is not defined.\nFrame " + std::to_string(index) +
           (name.empty() ? " (no name)" : " \"" + name + '"') + " names \"" + response +
           "\" as its immediate response, and no frame has that name.";
}
std::string arrayNone(int index, const std::string& name, const std::string& response, int found) {
    return "Array Type could not be used in immediate response.\nFrame " + std::to_string(index) +
           " \"" + name + "\" names \"" + response + "\" as its immediate response, and frame " +
           std::to_string(found) + " \"" + response +
           "\" has an array of data type None; a response's arrays must be Convert.";
}

TEST(CheckResponseFrames, PassesWithoutResponseNames) {
    FrameDocument d = newDocument();
    // An ArrayNone slot is harmful just in a frame that another one names as its response; here no
    // record has a response name.
    defineFrame(d, 0, "A", {{0, SegmentKind::ArrayNone}});
    RecordingUi ui;
    EXPECT_TRUE(checkResponseFrames(d, ui));
    EXPECT_TRUE(ui.messages.empty());
}

TEST(CheckResponseFrames, UnknownNameFailsWithOneBasedNumber) {
    FrameDocument d = newDocument();
    defineFrame(d, 9, "RX");
    d.record(9).setTxRx(2);
    d.record(9).setResponseName("NOPE");
    RecordingUi ui;
    EXPECT_FALSE(checkResponseFrames(d, ui));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], checkMessage(notDefined(9, "RX", "NOPE"), 10));
}

TEST(CheckResponseFrames, ResponseKinds) {
    struct Case {
        SegmentKind kind;
        bool passes;
    };
    for (Case c : {Case{SegmentKind::ArrayConvert, true}, Case{SegmentKind::ConstAscii, true},
                   Case{SegmentKind::ConstHex, true}, Case{SegmentKind::ArrayNone, false}}) {
        FrameDocument d = newDocument();
        defineFrame(d, 0, "RX");
        d.record(0).setResponseName("ANS");
        defineFrame(d, 4, "ANS", {{1, SegmentKind::ConstAscii}, {6, c.kind}});
        RecordingUi ui;
        EXPECT_EQ(checkResponseFrames(d, ui), c.passes) << static_cast<int>(c.kind);
        if (c.passes) {
            EXPECT_TRUE(ui.messages.empty());
        } else {
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0], checkMessage(arrayNone(0, "RX", "ANS", 4), 1));
        }
    }
}

TEST(CheckResponseFrames, NamesAreCaseSensitiveAndBytesAfterTerminatorIgnored) {
    FrameDocument d = newDocument();
    defineFrame(d, 0, "RX");
    d.record(0).setResponseName("ans");
    defineFrame(d, 1, "ANS");
    RecordingUi ui;
    EXPECT_FALSE(checkResponseFrames(d, ui));
    EXPECT_EQ(ui.messages.at(0), checkMessage(notDefined(0, "RX", "ans"), 1));

    // Old bytes behind the terminator of either text do not matter.
    d.record(0).setResponseName("ANSWERED");
    d.record(0).setResponseName("ANS");
    d.record(1).setName("ANSXYZ");
    d.record(1).setName("ANS");
    RecordingUi ui2;
    EXPECT_TRUE(checkResponseFrames(d, ui2));
}

TEST(CheckResponseFrames, FirstMatchingNameDecides) {
    // Two records share the name; the first found is the one examined.
    FrameDocument d = newDocument();
    defineFrame(d, 0, "RX");
    d.record(0).setResponseName("DUP");
    defineFrame(d, 2, "DUP");
    defineFrame(d, 5, "DUP", {{0, SegmentKind::ArrayNone}});
    // Record 2 is clean of arrays and decides; record 5 would fail. The second document swaps the
    // two, so the result turns with the order of the records.
    RecordingUi ui;
    EXPECT_TRUE(checkResponseFrames(d, ui));

    FrameDocument e = newDocument();
    defineFrame(e, 0, "RX");
    e.record(0).setResponseName("DUP");
    defineFrame(e, 2, "DUP", {{0, SegmentKind::ArrayNone}});
    defineFrame(e, 5, "DUP");
    EXPECT_FALSE(checkResponseFrames(e, ui));
}

TEST(CheckResponseFrames, UndefinedRecordWithResponseNameIsExamined) {
    FrameDocument d = newDocument();
    d.record(20).setResponseName("GHOST");  // record 20 itself has no name
    RecordingUi ui;
    EXPECT_FALSE(checkResponseFrames(d, ui));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], checkMessage(notDefined(20, "", "GHOST"), 21));
}

TEST(CheckResponseFrames, SelfReferenceAllowedAndStopsAtFirstFailure) {
    FrameDocument d = newDocument();
    defineFrame(d, 0, "SELF", {{0, SegmentKind::ArrayConvert}});
    d.record(0).setResponseName("SELF");
    defineFrame(d, 3, "BAD");
    d.record(3).setResponseName("MISSING");
    defineFrame(d, 7, "ALSO");
    d.record(7).setResponseName("MISSING");
    RecordingUi ui;
    EXPECT_FALSE(checkResponseFrames(d, ui));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], checkMessage(notDefined(3, "BAD", "MISSING"), 4));
}

TEST(CheckResponseFrames, LastRecordNumberedSixtyFour) {
    FrameDocument d = newDocument();
    defineFrame(d, 0, "NONE", {{2, SegmentKind::ArrayNone}});
    defineFrame(d, 63, "RX");
    d.record(63).setResponseName("NONE");
    RecordingUi ui;
    EXPECT_FALSE(checkResponseFrames(d, ui));
    EXPECT_EQ(ui.messages.at(0), checkMessage(arrayNone(63, "RX", "NONE", 0), 64));
}

}  // namespace
}  // namespace tarn
