// A record's segments and BCC settings in words, as show, diff and Verify give them.

#include "editing/frame_words.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace tarn {
namespace {

struct SlotCase {
    const char* what;
    std::function<void(SlotView)> fill;
    std::string words;
};

TEST(SegmentWords, SayWhatTheFrameCarries) {
    const SlotCase cases[] = {
        {"null", [](SlotView) {}, "null"},
        {"ASCII constant",
         [](SlotView s) {
             s.setKind(SegmentKind::ConstAscii);
             s.setText("RD");
             s.setSize(2);
         },
         "constant (ASCII) \"RD\""},
        {"hex constant: the first `size` bytes",
         [](SlotView s) {
             s.setKind(SegmentKind::ConstHex);
             std::ranges::copy(std::array<std::uint8_t, 3>{0x0D, 0x0A, 0x41},
                               s.textBytes().begin());
             // Two of the three bytes count, so 41 stays out of the words.
             s.setSize(2);
         },
         "constant (hex) 0D0A"},
        {"hex constant whose size runs past the field",
         [](SlotView s) {
             s.setKind(SegmentKind::ConstHex);
             std::ranges::fill(s.textBytes(), 0xEE);
             // Cut to the field's 32 bytes, which gives 64 digits E; the 500 must not lead past
             // the field.
             s.setSize(500);
         },
         "constant (hex) " + std::string(64, 'E')},
        {"array with conversion",
         [](SlotView s) {
             s.setKind(SegmentKind::ArrayConvert);
             s.setText("SD1");
             s.setSize(10);
         },
         "array (Convert) \"SD1\" size 10"},
        {"array without",
         [](SlotView s) {
             s.setKind(SegmentKind::ArrayNone);
             s.setText("RD1");
             s.setSize(255);
         },
         "array (None) \"RD1\" size 255"},
        {"a kind no segment has",
         [](SlotView s) {
             // An unknown kind is given by its number, with text and size, so what the slot holds
             // can still be read.
             s.setKindValue(9);
             s.setText("x");
             s.setSize(4);
         },
         "kind 9 \"x\" size 4"},
    };
    for (const SlotCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh document for each case, so no bytes carry over; the null case also relies on a
        // new slot having no kind.
        FrameDocument doc;
        c.fill(doc.record(0).slot(0));
        EXPECT_EQ(segmentWords(doc.record(0).slot(0)), c.words);
    }
}

struct BccCase {
    const char* what;
    std::function<void(BccView)> fill;
    std::string words;
};

TEST(BccWords, NameRuleDataTypeRangeAndMask) {
    // The nine bytes are copied unchecked, with the places as raw numbers, so a case can also
    // store bytes that are not a well-formed range.
    const auto range = [](BccView b, std::array<std::uint8_t, 9> bytes) {
        std::ranges::copy(bytes, b.range().begin());
    };
    const BccCase cases[] = {
        {"the editor's default",
         [&](BccView b) {
             b.setRule(1);
             b.setDataType(1);
             b.setMaskOp(1);
             b.setMaskValue(0xFF);
             // The range is worded as stored, T[0], even for the rule Default.
             range(b, {'H', '[', 1, ']', '~', 'T', '[', 0, ']'});
         },
         "Default, ASCII, range H[1]~T[0], mask &ff"},
        {"another rule, hex, xor mask",
         [&](BccView b) {
             b.setRule(8);
             b.setDataType(2);
             b.setMaskOp(3);
             b.setMaskValue(0x0F);
             // The letter D is given as it stands: the words do not judge the area.
             range(b, {'D', '[', 2, ']', '~', 'T', '[', 1, ']'});
         },
         "2'S COMPLEMENT, Hex, range D[2]~T[1], mask ^f"},
        {"codes no dialog offers, range bytes the text cannot carry",
         [&](BccView b) {
             b.setRule(9);
             b.setDataType(7);
             // Operations 1 and 3 read as & and ^; 4 has no sign, so operation and value are
             // written out.
             b.setMaskOp(4);
             b.setMaskValue(1);
             // The text form H[1]~T[0] takes letters and places from the bytes, so the '(' would
             // be lost in it. The nine bytes therefore follow in hex, where 28 is the '('.
             range(b, {'H', '(', 1, ']', '~', 'T', '[', 0, ']'});
             // Complement and control flags are named here, where they are set; the cases above
             // leave them alone and expect no word of them.
             b.setComplement(1);
             b.setCtrlFlags(2);
         },
         "rule 9, data type 7, range H[1]~T[0] (bytes 4828015D7E545B005D), mask operation 4 "
         "value 1, complement 1, control flags 2"},
    };
    for (const BccCase& c : cases) {
        SCOPED_TRACE(c.what);
        FrameDocument doc;
        c.fill(doc.record(0).bcc());
        EXPECT_EQ(bccWords(doc.record(0).bcc()), c.words);
    }
}

}  // namespace
}  // namespace tarn
