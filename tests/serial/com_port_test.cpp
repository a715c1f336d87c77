#include "serial/com_port.h"

#include <gtest/gtest.h>

#include <string>

namespace tarn {
namespace {

TEST(ComPort, NamesAndIndexesGoBothWays) {
    for (int i = 0; i < kComPortCount; ++i) {
        const std::string name = "COM" + std::to_string(i + 1);
        EXPECT_EQ(comPortName(i), name);
        EXPECT_EQ(comPortIndex(name), i);
    }
    EXPECT_EQ(comPortName(-1), "");
    EXPECT_EQ(comPortName(kComPortCount), "");
    for (const char* other : {"COM0", "COM5", "COM", "com1", "COM11", "", "/dev/ttyS0"}) {
        EXPECT_EQ(comPortIndex(other), -1) << other;
    }
}

// What the Port dialog checks for a COM port value: only COM1..COM3 stand for themselves.
TEST(ComPort, ChoiceOfAnyValue) {
    EXPECT_EQ(comPortChoice(0), 0);
    EXPECT_EQ(comPortChoice(2), 2);
    EXPECT_EQ(comPortChoice(3), 3);
    EXPECT_EQ(comPortChoice(4), 3);
    EXPECT_EQ(comPortChoice(-1), 3);
}

}  // namespace
}  // namespace tarn
