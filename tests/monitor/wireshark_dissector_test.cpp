// The Wireshark dissector's text: the decoder's tables written out (tshark runs it in the
// end-to-end tests), field names made from array names, names that cannot break out of a
// Lua string.

#include "monitor/wireshark_dissector.h"

#include <gtest/gtest.h>

#include "support/frame_specs.h"

namespace tarn::test {
namespace {

// Each byte that a field name cannot hold becomes one underscore, so "RD 1" gives RD_1 and the two
// bytes E4 01 give two underscores, while the hyphen in rd-2_x stays. A name that would land on
// one of the dissector's own fields, or an empty one, gets array_ in front.
TEST(WiresharkDissectorTest, ArrayFieldsAreNamedAsTheDocumentNamesThem) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"SD1", "tarn.SD1"},       {"rd-2_x", "tarn.rd-2_x"},
        {"RD 1", "tarn.RD_1"},     {"A.B", "tarn.A_B"},
        {"\xE4\x01", "tarn.__"},   {"frame", "tarn.array_frame"},  // would be the frame's own field
        {"bcc", "tarn.array_bcc"}, {"", "tarn.array_"},
    };
    for (const auto& [name, field] : cases) {
        EXPECT_EQ(arrayFieldName(name), field) << name;
    }
}

TEST(WiresharkDissectorTest, TheScriptHoldsTheDecodersTables) {
    FrameDocument doc;
    putFrame(doc, 0, {"ACK", 1, "[ACK]", {}, ""});
    // The expected numbers follow from this layout: STX and P fill offsets 0 and 1, AB 2 and 3,
    // the two converted elements of SD1 4 to 7, ETX 8 and the two BCC characters 9 and 10, which
    // makes 11 bytes. The quote and backslash in the name must come out as \034 and \092.
    putFrame(doc, 3,
             {"PO\"LL\\",
              1,
              "[STX][P]",
              {{SegmentKind::ConstAscii, "AB"}, {SegmentKind::ArrayConvert, "SD1", 2}},
              "[ETX][BCC]"});
    putFrame(doc, 6, {"DATX", 2, "[STX][D][X]", {{SegmentKind::ArrayNone, "RD 1", 1}}, "[CR]"});
    // With no header there is nothing to recognise this frame by, so it must be left out of the
    // script altogether.
    putFrame(doc, 9, {"BARE", 1, "", {{SegmentKind::ConstAscii, "Q"}}, "[ETX]"});
    // The line break in the file name has to become a space, or the rest of the name would end up
    // outside the Lua comment.
    const std::string script = dissectorScript(doc, "plant\n.frm");
    // The entries are numbered from 1 in the order they are tried, and tries lists them by first
    // header byte: 2 leads to entries 1 and 2, 6 to entry 3.
    const std::vector<std::string> holds = {
        "-- Wireshark dissector for the frames of plant .frm, made by tarn-frame dissector.\n",
        "local tarn = Proto(\"tarn\", \"Tarn serial link frames\")",
        "DissectorTable.get(\"wtap_encap\"):add(wtap_encaps.USER0, tarn)",
        "    { \"tarn.RD_1\", \"RD 1\" },\n    { \"tarn.SD1\", \"SD1\" },\n",
        // Tried longest header first: DATX, POLL, ACK; BARE has no header.
        "    { -- 1\n        record = 6, name = \"DATX\", direction = \"Receive\",\n"
        "        length = 5, header = \"\\002DX\", response = \"\",\n",
        "    { -- 2\n        record = 3, name = \"PO\\034LL\\092\", direction = \"Send\",\n"
        "        length = 11, header = \"\\002P\", response = \"\",\n",
        "            { kind = \"array\", offset = 4, width = 4, label = \"SD1 \\195\\151"
        "2 Convert: 4 bytes\", field = \"tarn.SD1\", name = \"SD1\", hex = true },\n",
        "            { kind = \"bcc\", offset = 9, width = 2, label = \"BCC Default, ASCII: 2 "
        "bytes\", hex = true },\n",
        "        fixed = { { 2, 65 }, { 3, 66 }, { 8, 3 }, },\n        tail = { 3, -1, -1, },\n",
        "    { -- 3\n        record = 0, name = \"ACK\",",
        "local tries = {\n    [2] = { 1, 2, },\n    [6] = { 3, },\n}\n",
    };
    for (const std::string& text : holds) {
        EXPECT_NE(script.find(text), std::string::npos) << text;
    }
    EXPECT_EQ(script.find("BARE"), std::string::npos);
}

}  // namespace
}  // namespace tarn::test
