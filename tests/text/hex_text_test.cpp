/*
 * Checks hexadecimal text against bytes in both directions: single digits, pairs, appended pairs
 * and whole sequences. Calls that name no HexCase are expected to give upper case.
 */
#include "text/hex_text.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarn {
namespace {

// Exactly 0-9, A-F and a-f are digits; every other character of the 256 is not.
TEST(HexText, DigitValuesOfEveryCharacter) {
    // Counting in int lets the loop end after 255; where char is signed, values from 128 reach the
    // function as negative characters.
    for (int c = 0; c < 256; ++c) {
        int expected = -1;
        if (c >= '0' && c <= '9') {
            expected = c - '0';
        } else if (c >= 'A' && c <= 'F') {
            expected = c - 'A' + 10;
        } else if (c >= 'a' && c <= 'f') {
            expected = c - 'a' + 10;
        }
        EXPECT_EQ(hexDigitValue(static_cast<char>(c)), expected) << c;
    }
}

TEST(HexText, PairsHighDigitFirstInEitherCase) {
    // 0x0A and 0xA0 would expose swapped digits. 0x3C reads back as 3 * 16 + 12 = 60.
    const struct {
        std::uint8_t byte;
        const char* upper;
        const char* lower;
    } cases[] = {{0x00, "00", "00"}, {0x09, "09", "09"}, {0x0A, "0A", "0a"},
                 {0x3C, "3C", "3c"}, {0xA0, "A0", "a0"}, {0xFF, "FF", "ff"}};
    for (const auto& c : cases) {
        EXPECT_EQ(hexPairText(c.byte), c.upper);
        EXPECT_EQ(hexPairText(c.byte, HexCase::Lower), c.lower);
        const std::array<char, 2> pair = hexPair(c.byte);
        EXPECT_EQ(std::string(pair.data(), 2), c.upper);
        // Every pair reads back as its byte.
        EXPECT_EQ(hexDigitValue(pair[0]) * 16 + hexDigitValue(pair[1]), c.byte);
    }
    // The leading "x" shows that appending keeps the text already there.
    std::string out = "x";
    appendHexPair(out, 0xB7);
    appendHexPair(out, 0xB7, HexCase::Lower);
    EXPECT_EQ(out, "xB7b7");
}

TEST(HexText, TextOfBytesHasNothingBetweenThePairs) {
    // The zero byte must still give its two digits.
    const std::vector<std::uint8_t> bytes = {0x02, 0xA0, 0x7F, 0x00};
    EXPECT_EQ(hexText(bytes), "02A07F00");
    EXPECT_EQ(hexText(bytes, HexCase::Lower), "02a07f00");
    EXPECT_EQ(hexText({}), "");
}

}  // namespace
}  // namespace tarn
