/*
 * Checks that a scripted port ties each queued answer to a written frame end (0x03) and measures
 * delays on a virtual clock that waiting moves forward.
 */
#include "support/scripted_port.h"

#include <gtest/gtest.h>

namespace tarn::test {
namespace {

// The scripted port's own timing rules, which every link test relies on.
TEST(ScriptedPort, AnswerArrivesAtItsDelayAfterTheFrameEnd) {
    VirtualClock clock{500};
    ScriptedPort port{clock};
    port.answer("AB", 40);
    std::uint8_t c = 0;
    port.writeChar(0x02);
    EXPECT_EQ(port.readChar(c), 0);
    port.writeChar(0x03);
    EXPECT_EQ(port.readChar(c), 0);
    // The frame ended at 500, so the answer is due at 540 and a wait of 39 stops one tick short.
    // The longer wait below returns at 540 instead of using up its 1000.
    EXPECT_FALSE(port.waitReadable(39));
    EXPECT_EQ(clock.time, 539u);
    EXPECT_TRUE(port.waitReadable(1000));
    EXPECT_EQ(clock.time, 540u);
    EXPECT_EQ(port.readChar(c), 1);
    EXPECT_EQ(c, 'A');
    std::uint8_t buf[4];
    EXPECT_EQ(port.read(buf, 4), 1);
    EXPECT_EQ(buf[0], 'B');
}

TEST(ScriptedPort, AnswersFollowFramesInOrderAndFlushDropsPending) {
    VirtualClock clock;
    ScriptedPort port{clock};
    // An empty answer still uses up one frame end, so "x" belongs to the second.
    port.answerNothing();
    port.answer("x");
    port.writeChar(0x03);
    EXPECT_EQ(port.unread(), 0u);
    port.writeChar(0x03);
    EXPECT_EQ(port.unread(), 1u);
    EXPECT_TRUE(port.flush(Queue::Receive));
    EXPECT_EQ(port.unread(), 0u);
}

TEST(ScriptedPort, ArrivalsAcrossTheTickWrap) {
    VirtualClock clock{0xFFFFFFF0u};
    ScriptedPort port{clock};
    // 0xFFFFFFF0 + 0x20 wraps to 0x10, so the due time is numerically below the start time.
    port.arrive("z", 0x20);
    EXPECT_TRUE(port.waitReadable(0x30));
    EXPECT_EQ(clock.time, 0x10u);
    std::uint8_t c = 0;
    EXPECT_EQ(port.readChar(c), 1);
}

}  // namespace
}  // namespace tarn::test
