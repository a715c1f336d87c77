#include "document/serial_settings.h"

#include <gtest/gtest.h>

#include "document/frame_document.h"

namespace tarn {
namespace {

// What the pane stores for the positions its four lists select (-1: no selection).
TEST(SerialSettings, SelectionsToWord) {
    struct Case {
        SerialChoice selected;
        std::uint16_t word;
    };
    const Case cases[] = {
        {{5, 1, 0, 0}, 0x0015},     // 9600 8N1, the new-document value
        {{0, 0, 1, 0}, 0x0020},     // odd
        {{0, 0, 2, 1}, 0x00E0},     // even, 2 stop bits
        {{8, 1, 2, 1}, 0x00F8},     // 76800
        {{5, -1, -1, -1}, 0x0095},  // only a baud rate: 8 data bits, no parity, 2 stop bits
        {{-1, 1, 0, 0}, 0xFFFF},    // a missing baud rate fills every bit
        {{-1, 0, 1, 0}, 0xFFFF},   {{-1, -1, -1, -1}, 0xFFFF},
        {{3, 0, -1, 0}, 0x0003},  // a missing parity is none
    };
    for (const Case& c : cases) {
        EXPECT_EQ(encodeSerialSettings(c.selected), c.word) << std::hex << c.word;
    }
    EXPECT_EQ(baudBits(-1), kSerialNotSet);
    EXPECT_EQ(baudBits(7), 7);
}

TEST(SerialSettings, WordToPositions) {
    EXPECT_FALSE(decodeSerialSettings(kSerialNotSet).has_value());
    struct Case {
        std::uint16_t word;
        SerialChoice shown;
    };
    const Case cases[] = {
        {0x0015, {5, 1, 0, 0}},  {0x0020, {0, 0, 1, 0}},
        {0x0060, {0, 0, 2, 0}},  {0x0040, {0, 0, 0, 0}},   // parity bits 10 read as none
        {0x0087, {7, 0, 0, 1}},  {0x000F, {15, 0, 0, 0}},  // an item no list has stays as it is
        {0xFFFE, {14, 1, 2, 1}},                           // only 0xFFFF means "not set"
    };
    for (const Case& c : cases) {
        auto shown = decodeSerialSettings(c.word);
        ASSERT_TRUE(shown.has_value()) << std::hex << c.word;
        EXPECT_EQ(*shown, c.shown) << std::hex << c.word;
    }
}

// Every word the four lists can give comes back as the positions that gave it.
TEST(SerialSettings, RoundTripOfEveryListWord) {
    for (int baud = 0; baud < 9; ++baud) {
        for (int data = 0; data < 2; ++data) {
            for (int parity = 0; parity < 3; ++parity) {
                for (int stop = 0; stop < 2; ++stop) {
                    const SerialChoice c{baud, data, parity, stop};
                    auto back = decodeSerialSettings(encodeSerialSettings(c));
                    ASSERT_TRUE(back.has_value());
                    EXPECT_EQ(*back, c) << baud << data << parity << stop;
                }
            }
        }
    }
}

}  // namespace
}  // namespace tarn
