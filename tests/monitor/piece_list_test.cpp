// The monitor window's frame list as a value: what the filter keeps, the rows and their texts,
// the count beside the caption, and the words of the field table.

#include "monitor/piece_list.h"

#include <gtest/gtest.h>

#include "monitor/decoded_words.h"
#include "support/frame_specs.h"

namespace tarn::test {
namespace {

// PING: a constant, a Convert array; Ping2 (a name PING is part of): a None array; ÉTAT: a
// Latin-1 name.
FrameDocument listDocument() {
    FrameDocument doc;
    putFrame(doc, 2,
             {"PING",
              1,
              "[STX][P]",
              {{SegmentKind::ConstAscii, "AB"}, {SegmentKind::ArrayConvert, "SD1", 1}},
              "[ETX]",
              1,
              1,
              "Ping2"});
    putFrame(doc, 4, {"Ping2", 2, "[STX][Q]", {{SegmentKind::ArrayNone, "RD1", 2}}, "[ETX]"});
    putFrame(doc, 7, {"\xC9TAT", 2, "[STX][E]", {}, "[ETX]"});
    return doc;
}

// PING, noise, a near PING (constant "AC"), Ping2, ÉTAT, a PING cut off by the end.
const std::string kCapture = std::string("\x02PAB1F\x03", 7) + "zz" +
                             std::string("\x02PAC1F\x03", 7) + std::string("\x02Qxy\x03", 5) +
                             std::string(
                                 "\x02"
                                 "E\x03",
                                 3) +
                             std::string("\x02PA", 3);

std::vector<std::uint8_t> bytesOf(const std::string& s) {
    return {s.begin(), s.end()};
}

std::vector<std::string> rowTexts(const PieceList& list) {
    std::vector<std::string> out;
    for (std::size_t r = 0; r < list.rows(); ++r) {
        out.push_back(PieceList::rowText(list.at(r)));
    }
    return out;
}

TEST(PieceList, TheFilterKeepsFramesByNameOrOnlyNoFrameAndNear) {
    const FrameDocument doc = listDocument();
    const auto bytes = bytesOf(kCapture);
    const std::vector<DecodedFrame> pieces = decodeCapture(doc, bytes);
    PieceList list;
    EXPECT_EQ(list.countText(), "");
    // Read in two slices, as the window reads a long capture.
    EXPECT_EQ(list.append(std::span(pieces).first(2)), 2u);
    EXPECT_EQ(list.append(std::span(pieces).subspan(2)), pieces.size() - 2);
    const std::vector<std::string> all = {
        "000000  2 PING, 7 bytes",      "000007  no frame, 2 bytes",
        "000009  near 2 PING, 7 bytes", "000016  4 Ping2, 5 bytes",
        "000021  7 \xC9TAT, 3 bytes",   "000024  2 PING (cut off), 3 bytes",
    };
    ASSERT_EQ(rowTexts(list), all);
    EXPECT_EQ(list.countText(), "6 pieces");

    struct Case {
        const char* name;
        bool oddOnly;
        std::vector<std::size_t> pieces;  // kept, by index
        const char* count;
    };
    const Case cases[] = {
        {"", false, {0, 1, 2, 3, 4, 5}, "6 pieces"},
        {"ping", false, {0, 2, 3, 5}, "4 of 6 pieces"},  // any case, part of a name
        {"PING2", false, {3}, "1 of 6 pieces"},
        {"\xE9tat", false, {4}, "1 of 6 pieces"},  // Latin-1 letters in any case
        {"no frame", false, {}, "0 of 6 pieces"},  // a "no frame" piece has no name
        {"", true, {1, 2}, "2 of 6 pieces"},
        {"ping", true, {2}, "1 of 6 pieces"},
        {"x", true, {}, "0 of 6 pieces"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.oddOnly ? " odd only" : ""));
        list.setFilter({c.name, c.oddOnly});
        std::vector<std::size_t> kept;
        for (std::size_t r = 0; r < list.rows(); ++r) {
            kept.push_back(list.pieceOf(r));
            EXPECT_EQ(list.rowOf(list.pieceOf(r)), r);
        }
        EXPECT_EQ(kept, c.pieces);
        EXPECT_EQ(list.countText(), c.count);
    }
    EXPECT_FALSE(list.setFilter({"x", true}));  // the same filter: nothing to do
    EXPECT_FALSE(list.rowOf(0).has_value());
    // Pieces appended under a filter are filtered as they come.
    list.clear();
    list.setFilter({"", true});
    EXPECT_EQ(list.append(pieces), 2u);
    EXPECT_EQ(list.countText(), "2 of 6 pieces");
    EXPECT_EQ(list.at(1).kind, PieceKind::Near);
}

TEST(PieceList, TheFieldTableOfAFrameANearFrameAndNoFrame) {
    const FrameDocument doc = listDocument();
    const auto bytes = bytesOf(kCapture);
    FrameDecoder decoder(doc);
    const std::vector<DecodedFrame> pieces = decoder.advance(bytes, true);
    ASSERT_EQ(pieces.size(), 6u);
    auto rows = [&](std::size_t k) {
        std::vector<FieldRow> out;
        for (const DecodedField& f : decoder.fields(pieces[k], bytes)) {
            out.push_back(fieldRow(f));
        }
        return out;
    };
    const std::vector<FieldRow> ping = {
        {"Header", "000000", "02 50", "matches"},
        {"SG1 Constant", "000002", "41 42", "matches"},
        {"SD1 \xD7"
         "1 Convert: 2 bytes",
         "000004", "31 46", "= 0x1f"},
        {"Tail", "000006", "03", "matches"},
        {"Immediate response", "000007", "", "answered by 4 Ping2"},
    };
    EXPECT_EQ(rows(0), ping);
    // The near frame: its constant differs at its second byte, decimal as the list writes it.
    const std::vector<FieldRow> near = rows(2);
    ASSERT_GE(near.size(), 2u);
    EXPECT_EQ(near[1], (FieldRow{"SG1 Constant", "000011", "41 43", "differs at 000012"}));
    EXPECT_EQ(nearText(pieces[2], bytes, OffsetBase::Decimal), "byte 000012 is 43, expected 42");
    EXPECT_EQ(nearText(pieces[2], bytes), "byte 00000c is 43, expected 42");
    // The cut-off frame: what the capture still holds, and what it no longer does.
    const std::vector<FieldRow> cut = rows(5);
    ASSERT_GE(cut.size(), 3u);
    EXPECT_EQ(cut[1], (FieldRow{"SG1 Constant", "000026", "41", "cut short"}));
    EXPECT_EQ(cut[2].meaning, "missing");
    // A "no frame" piece has no fields: one row of its bytes, cut after 16.
    EXPECT_TRUE(decoder.fields(pieces[1], bytes).empty());
    EXPECT_EQ(noFrameRow(pieces[1], bytes),
              (FieldRow{"No frame", "000007", "7a 7a", "fits no frame of the document"}));
    const std::vector<std::uint8_t> noise(20, 0x55);
    DecodedFrame run;
    run.length = 20;
    EXPECT_EQ(noFrameRow(run, noise).bytes, "55 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55 ...");
}

TEST(DecodedWords, OffsetsInBothBases) {
    EXPECT_EQ(offsetText(10), "00000a");
    EXPECT_EQ(offsetText(10, OffsetBase::Decimal), "000010");
    EXPECT_EQ(offsetText(999999, OffsetBase::Decimal), "999999");
    EXPECT_EQ(offsetText(0xF423F), "0f423f");
}

}  // namespace
}  // namespace tarn::test
