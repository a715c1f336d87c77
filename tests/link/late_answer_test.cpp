// An answer that comes after its exchange has given up must never be taken for the answer to
// the next request: after a time-out the reader waits a little for it and drops it, and
// before every request whatever has arrived unread is dropped.

#include <gtest/gtest.h>

#include "link/block_transfer.h"
#include "link/connection.h"
#include "link/link_codec.h"
#include "link/link_fixture.h"
#include "link/response.h"
#include "link/run_stop.h"

namespace tarn {
namespace {

using test::ack;
using test::nak;
using test::timeOutText;

struct LateAnswerTest : test::LinkFixture {
    void SetUp() override {
        int cpuMode = 0;
        port.answer(ack("y79"));
        ASSERT_TRUE(connectLink(ctx, 0, cpuMode));
        ui.messages.clear();
        ui.answers.clear();
    }
    bool stop() { return stopChannel(ctx, 0, 232, false); }
};

TEST_F(LateAnswerTest, AnAnswerASecondLateIsNotTakenForTheDisconnects) {
    // The stop is acknowledged 11 s after it went out: a second after the time-out.
    port.answer(ack("z7A"), kLinkTimeLimit + 1000);
    port.answer(ack("y79"), 5);
    EXPECT_FALSE(stop());
    disconnectLink(ctx);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0], infoBox(timeOutText("COM1", "Time Out Error"), "No Response"));
    EXPECT_EQ(ui.messages[1], infoBox("Disconnection is completed.", "Disconnect"));
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.unread(), 0u);
}

TEST_F(LateAnswerTest, TheWaitForALateAnswerEndsWithItsEot) {
    port.answer(ack("z7A"), kLinkTimeLimit + 300);
    const std::uint32_t sent = clock.time;
    EXPECT_FALSE(stop());
    // Given up just past the limit, then the late answer taken in: no longer than that.
    EXPECT_EQ(clock.time - sent, kLinkTimeLimit + 300);
    EXPECT_EQ(port.unread(), 0u);
}

TEST_F(LateAnswerTest, AModuleThatStaysSilentCostsTheLateAnswersWaitOnce) {
    port.answerNothing();
    const std::uint32_t sent = clock.time;
    EXPECT_FALSE(stop());
    EXPECT_EQ(clock.time - sent, kLinkTimeLimit + 1 + kLateAnswerLimit);
    EXPECT_EQ(ui.messages.size(), 1u);
}

TEST_F(LateAnswerTest, AnAnswerLaterStillIsDroppedBeforeTheNextRequest) {
    // Late beyond the reader's wait: it arrives while the user reads the message.
    port.answer(nak("4Bxx"), kLinkTimeLimit + kLateAnswerLimit + 3000);
    port.answer(ack("z7A"), 5);
    EXPECT_FALSE(stop());
    clock.advance(5000);
    ASSERT_GT(port.unread(), 0u);
    // The next stop is judged on its own answer, not on the NAK that waited in the queue.
    EXPECT_TRUE(stop());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(port.unread(), 0u);
}

TEST_F(LateAnswerTest, ADeviceThatIsGoneEndsTheWaitAtOnce) {
    port.answerNothing();
    port.onWait = [this] {
        if (clock.time > 1000 + kLinkTimeLimit / 2) {
            port.gone = true;
        }
    };
    const std::uint32_t sent = clock.time;
    EXPECT_FALSE(stop());
    EXPECT_LT(clock.time - sent, kLinkTimeLimit);
    EXPECT_EQ(ui.messages.size(), 1u);
}

TEST_F(LateAnswerTest, EachRequestFrameIsOneWriteAndAnAnswerIsReadInFewCalls) {
    ackEverything();
    std::vector<std::uint8_t> bytes(600);
    const std::size_t framesBefore = port.frames().size();
    port.writeCalls = 0;
    port.readCalls = 0;
    ASSERT_TRUE(sendBlocks(ctx, 0, "22", bytes, 600));
    EXPECT_EQ(port.frames().size() - framesBefore, 10u);
    EXPECT_EQ(port.writeCalls, 10);
    EXPECT_EQ(port.charWriteCalls, 0);
    // Per frame: the queue emptied before it (one call that finds nothing), then the answer
    // in one call once it has arrived, and one that found nothing before the wait for it.
    EXPECT_LE(port.readCalls, 3 * 10);
}

}  // namespace
}  // namespace tarn
