#include "editing/control_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarn {
namespace {

ByteList list(std::initializer_list<int> bytes) {
    ByteList l;
    l.fill(253);
    std::size_t i = 0;
    for (int b : bytes) {
        l[i++] = static_cast<std::uint8_t>(b);
    }
    return l;
}

struct NameCase {
    int code;
    const char* name;
};

// The whole name table, written out independently of the implementation's table.
const NameCase kNames[] = {
    {0, "NUL"},  {1, "SOH"},  {2, "STX"},  {3, "ETX"},  {4, "EOT"},   {5, "ENQ"},  {6, "ACK"},
    {7, "BEL"},  {8, "BS"},   {9, "HT"},   {10, "LF"},  {11, "VT"},   {12, "FF"},  {13, "CR"},
    {14, "SO"},  {15, "S1"},  {16, "DLE"}, {17, "DC1"}, {18, "DC2"},  {19, "DC3"}, {20, "DC4"},
    {21, "NAK"}, {22, "SYN"}, {23, "ETB"}, {24, "CAN"}, {25, "EM"},   {26, "SUB"}, {27, "ESC"},
    {28, "FS"},  {29, "GS"},  {30, "RS"},  {31, "US"},  {127, "DEL"},
};

TEST(ControlNames, EveryNameFormatsAndParsesBothWays) {
    for (const NameCase& c : kNames) {
        SCOPED_TRACE(c.name);
        std::string bracket = std::string("[") + c.name + "]";
        EXPECT_EQ(formatHeader(list({c.code})), bracket);
        EXPECT_EQ(formatTail(list({c.code})), bracket);
        EXPECT_EQ(parseHeader(bracket).bytes, list({c.code}));
        EXPECT_EQ(parseTail(bracket).bytes, list({c.code}));
        // Names are found in any letter case.
        std::string lower = bracket;
        for (char& ch : lower)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(parseHeader(lower).bytes, list({c.code}));
    }
}

TEST(ControlNames, EveryByteBelow32AndDelHasAName) {
    for (int b = 0; b < 256; ++b) {
        bool named = b < 32 || b == 127;
        EXPECT_EQ(controlName(static_cast<std::uint8_t>(b), false).has_value(), named) << b;
        EXPECT_EQ(controlName(static_cast<std::uint8_t>(b), true).has_value(), named || b == 254)
            << b;
    }
}

struct ParseCase {
    const char* text;
    std::vector<int> header;  // bytes parseHeader gives, before the end markers
    std::vector<int> tail;    // bytes parseTail gives
};

const ParseCase kParseCases[] = {
    {"", {}, {}},
    {"[STX][A][B]", {2, 65, 66}, {2, 65, 66}},
    {"[stx][a]", {2, 97}, {2, 97}},  // single characters keep their case
    {"[S1]", {15}, {15}},
    {"[SI]", {}, {}},  // "SI" is not a name
    {"[s1]", {15}, {15}},
    {"[ ]", {32}, {32}},
    {"[DEL]", {127}, {127}},
    {"[BCC]", {}, {254}},  // the BCC row belongs to the tail only
    {"[bcc]", {}, {254}},
    {"[ETX][BCC]", {3}, {3, 254}},
    {"[XYZ][A]", {65}, {65}},  // unknown names vanish without a word
    {"[]", {}, {}},
    {"STX]", {2}, {2}},       // no "[" still yields a byte at the first "]"
    {"[A]B]", {65}, {65}},    // "AB" spoils only the second "]"
    {"[AB[BCC]", {}, {254}},  // "[" empties the token
    {"[A", {}, {}},           // an open token gives nothing
    {"x[A]y", {65}, {65}},    // text outside brackets is ignored
};

TEST(ControlNames, ParseRules) {
    for (const ParseCase& c : kParseCases) {
        SCOPED_TRACE(c.text);
        ByteList header;
        header.fill(253);
        std::copy(c.header.begin(), c.header.end(), header.begin());
        ByteList tail;
        tail.fill(253);
        std::copy(c.tail.begin(), c.tail.end(), tail.begin());
        EXPECT_EQ(parseHeader(c.text).bytes, header);
        EXPECT_EQ(parseTail(c.text).bytes, tail);
    }
}

// What a parse loses, as a window shows it before the text is stored.
struct DroppedCase {
    const char* text;
    std::vector<std::string> header;
    std::vector<std::string> tail;
};

const DroppedCase kDroppedCases[] = {
    {"[STX][A]", {}, {}},
    {"[STXX][ETX]", {"[STXX]"}, {"[STXX]"}},
    {"[ETX][BBC]", {"[BBC]"}, {"[BBC]"}},
    {"[ETX][BCC]", {"[BCC]"}, {}},  // the BCC is a name of the tail only
    {"[SI][]", {"[SI]", "[]"}, {"[SI]", "[]"}},
    {"[ST]X]", {"[ST]"}, {"[ST]"}},      // the first "]" drops "ST", the second gives STX
    {"[A", {}, {}},                      // nothing was closed
    {"[stxx]", {"[stxx]"}, {"[stxx]"}},  // shown as typed
};

TEST(ControlNames, TokensThatGiveNothingAreListedAsDropped) {
    for (const DroppedCase& c : kDroppedCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseHeader(c.text).dropped, c.header);
        EXPECT_EQ(parseTail(c.text).dropped, c.tail);
    }
}

TEST(ControlNames, TokenIsNotEmptiedByClosingBracket) {
    // "[ST]" gives nothing ("ST" is no name), then "X]" extends the same token to "STX".
    EXPECT_EQ(parseHeader("[ST]X]").bytes, list({2}));
    EXPECT_EQ(parseHeader("[ST]X]").given, 1u);
}

TEST(ControlNames, CharactersAbove127AndMarkers) {
    // 200 is a plain character in both lists; 254 is a character only in the header.
    EXPECT_EQ(formatHeader(list({200})), "[\xC8]");
    EXPECT_EQ(formatTail(list({200})), "[\xC8]");
    EXPECT_EQ(parseHeader("[\xC8]").bytes, list({200}));
    EXPECT_EQ(parseTail("[\xC8]").bytes, list({200}));
    EXPECT_EQ(formatHeader(list({254})), "[\xFE]");
    EXPECT_EQ(formatTail(list({254})), "[BCC]");
    EXPECT_EQ(parseHeader("[\xFE]").bytes, list({254}));
    EXPECT_EQ(formatHeader(list({32})), "[ ]");
}

TEST(ControlNames, FormatStopsAtTheEndMarker) {
    EXPECT_EQ(formatHeader(list({})), "");
    EXPECT_EQ(formatTail(list({})), "");
    ByteList l = list({65, 253, 66});
    EXPECT_EQ(formatHeader(l), "[A]");
}

TEST(ControlNames, FullListIsFortyCharactersAndComesBack) {
    ByteList full = {2, 3, 4, 6, 21, 1, 5, 7};
    std::string text = formatHeader(full);
    EXPECT_EQ(text, "[STX][ETX][EOT][ACK][NAK][SOH][ENQ][BEL]");
    EXPECT_EQ(text.size(), 40u);
    ParsedList back = parseHeader(text);
    EXPECT_EQ(back.bytes, full);
    EXPECT_EQ(back.given, 8u);
    EXPECT_TRUE(back.fits());
    // A list of eight bytes has no end marker, and all eight are formatted.
    EXPECT_EQ(formatTail(ByteList{3, 3, 3, 3, 3, 3, 3, 254}).size(), 5u * 8);
}

TEST(ControlNames, MoreThanEightBytesAreCounted) {
    ParsedList p = parseHeader("[A][B][C][D][E][F][G][H][I][J]");
    EXPECT_EQ(p.given, 10u);
    EXPECT_FALSE(p.fits());
    EXPECT_EQ(p.bytes, (ByteList{'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}));
}

struct HexCase {
    const char* text;
    std::vector<std::uint8_t> bytes;  // empty: invalid
};

const HexCase kHexCases[] = {
    {"0A1b", {10, 27}}, {"0a1B", {10, 27}}, {"0102", {1, 2}}, {"FF", {255}}, {"0A1", {}},
    {"0G", {}},         {"1200", {}},       {"0010", {}},     {"00", {}},    {"", {}},
    {"1", {}},          {"0x12", {}},       {"G0", {}},       {" 1", {}},
};

TEST(HexConstants, HexToBytes) {
    for (const HexCase& c : kHexCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(hexToBytes(c.text), c.bytes);
    }
}

TEST(HexConstants, SixtyTwoDigitsGiveThirtyOneBytes) {
    std::string digits;
    for (int i = 0; i < 31; ++i)
        digits += "A5";
    EXPECT_EQ(hexToBytes(digits).size(), 31u);
}

TEST(HexConstants, BytesToHexIsUpperCasePairs) {
    const std::uint8_t bytes[] = {10, 255, 0, 0x5c};
    EXPECT_EQ(bytesToHex(std::span<const std::uint8_t>(bytes, 2)), "0AFF");
    EXPECT_EQ(bytesToHex(bytes), "0AFF005C");
    EXPECT_EQ(bytesToHex({}), "");
}

struct BccCase {
    ByteList tail;
    bool has;
};

TEST(BccMarker, TailHasBcc) {
    const BccCase cases[] = {
        {list({3, 254}), true},
        {list({254}), true},
        {list({3}), false},
        {ByteList{1, 2, 3, 4, 5, 6, 7, 8}, false},                // eight bytes without 254
        {ByteList{3, 253, 254, 253, 253, 253, 253, 253}, false},  // 254 after the end
        {ByteList{1, 2, 3, 4, 5, 6, 7, 254}, true},
    };
    for (const BccCase& c : cases) {
        EXPECT_EQ(tailHasBcc(c.tail), c.has) << formatTail(c.tail);
    }
}

TEST(BccMarker, HasBccToken) {
    struct Case {
        const char* text;
        bool has;
    };
    const Case cases[] = {
        {"[ETX][BCC]", true}, {"[ETX][bcc]", true},
        {"[ETX]", false},     {"", false},
        {"BCC]", false},      {"[AB[BCC]", false},
        {"[B]x[BCC]", true},  {"[BCC", false},
        {"[ B C C]", false},  {"[A][B][C][D][E][F][G][BCC]", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hasBccToken(c.text), c.has) << c.text;
    }
    // The two malformed texts that the parser and the token test see differently.
    EXPECT_EQ(parseTail("BCC]").bytes[0], 254);
    EXPECT_EQ(parseTail("[AB[BCC]").bytes[0], 254);
}

}  // namespace
}  // namespace tarn
