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

// A program killed mid-exchange leaves its request with the module, which answers it when the
// next program has just sent its connect frame: at Connect an answer that is not the greeting's
// is dropped when another follows at once.
struct StrayAnswerTest : test::LinkFixture {
    bool connect(int cpuMode = 0) { return connectLink(ctx, 0, cpuMode); }
    static std::string dataResponse() {
        const std::uint8_t data[] = {1, 2, 3};
        return test::dataResponseText(false, 0, data);
    }
};

TEST_F(StrayAnswerTest, TheAnswerOfAnEndedProgramIsDroppedAtConnect) {
    struct Case {
        const char* what;
        std::string stray;
    };
    const Case cases[] = {
        {"a block's acknowledgement", ack("z7A")},
        {"a negative acknowledgement", nak("4Bxx")},
        {"a data response", dataResponse()},
        {"the tail of an answer whose head was flushed", std::string("7A") + char(kEot)},
    };
    // The greeting's answer a few milliseconds after the stray, or right behind it (both in
    // one read).
    for (const std::uint32_t gap : {5u, 0u}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", gap " + std::to_string(gap));
            ui.messages.clear();
            port.answerInParts({{40, c.stray}, {40 + gap, ack("y79")}});
            ASSERT_TRUE(connect());
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0], infoBox("Connection is completed.", "Connect"));
            EXPECT_EQ(port.unread(), 0u);
            port.close();
        }
    }
    // Only the greeting went out, once per connect.
    EXPECT_EQ(port.bodies(), std::vector<std::string>(2 * std::size(cases), "yCFF"));
}

TEST_F(StrayAnswerTest, AWrongAnswerWithNothingAfterItIsJudgedAsBefore) {
    struct Case {
        std::string answer;
        test::RecordedMessage message;
    };
    const Case cases[] = {
        {ack("z7A"), infoBox("'Y(y)': No response!!", "Response ACK")},
        {nak("DCxx"), infoBox("Invalid Slot Number!", "Response NAK")},
        {std::string("?!") + char(kEot), infoBox("Unknown Response !!", "Response Error")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        ui.messages.clear();
        port.answer(c.answer, 30);
        const std::uint32_t sent = clock.time;
        EXPECT_FALSE(connect());
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0], c.message);
        // Judged once the line has been quiet a little while, not after the time limit.
        EXPECT_EQ(clock.time - sent, 30 + kStrayAnswerQuiet);
        EXPECT_FALSE(port.isOpen());
    }
}

TEST_F(StrayAnswerTest, TheTimeLimitCountsFromTheGreetingAcrossStrays) {
    // Strays come late, and the greeting's own answer after them would come after the limit.
    port.answerInParts({{9980, ack("z7A")}, {9990, ack("z7A")}, {kLinkTimeLimit + 5, ack("y79")}});
    const std::uint32_t sent = clock.time;
    EXPECT_FALSE(connect());
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages[0], infoBox(timeOutText("COM1"), "No Response"));
    EXPECT_LE(clock.time - sent, kLinkTimeLimit + 1 + kLateAnswerLimit);
}

TEST_F(StrayAnswerTest, TheCpuChoiceDropsAStrayToo) {
    port.answerInParts({{20, ack("z7A")}, {22, ack("v76")}});
    port.answer(ack("y79"), 5);
    ASSERT_TRUE(connect(1)) << (ui.messages.empty() ? "" : ui.messages[0].text);
    EXPECT_EQ(port.bodies(), (std::vector<std::string>{"v0", "yCFF"}));
}

// A module that floods the line with NULs and never ends its answer: the reader keeps its
// time limit and takes what arrives in a few hundred reads, pausing between them, instead of
// waking for every character.
TEST_F(StrayAnswerTest, AFloodWithoutEotIsWaitedOnNotSpunOn) {
    // 38400 baud: about four characters a millisecond, for longer than the limit and the
    // late answer's wait together.
    test::Reply flood;
    for (std::uint32_t ms = 0; ms < kLinkTimeLimit + kLateAnswerLimit + 1000; ++ms) {
        flood.push_back({ms, std::string(4, '\0')});
    }
    port.answerInParts(flood);
    const std::uint32_t sent = clock.time;
    EXPECT_FALSE(connect());
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages[0], infoBox(timeOutText("COM1"), "No Response"));
    // The limit and the late answer's wait, no more.
    EXPECT_LE(clock.time - sent, kLinkTimeLimit + 1 + kLateAnswerLimit + 50);
    // Some 600 reads in 12 s (one per pause of 20 ms), where a reader that takes characters as
    // they come makes one or two per millisecond.
    EXPECT_LE(port.readCalls, 1000);
    EXPECT_GE(clock.sleeps, (kLinkTimeLimit + kLateAnswerLimit) / 20 - 50);
}

TEST_F(StrayAnswerTest, ARequestGoesOutEvenWhenTheLineNeverStops) {
    int cpuMode = 0;
    port.answer(ack("y79"), 5);
    ASSERT_TRUE(connectLink(ctx, 0, cpuMode));
    // Far more than any driver's queue has arrived unread (a flood).
    port.arrive(std::string(1'000'000, '\0'));
    port.readCalls = 0;
    sendRequestFrame(port, stopBody(0, 232));
    EXPECT_EQ(port.bodies().back(), stopBody(0, 232));
    EXPECT_LE(port.readCalls, 64);
}

}  // namespace
}  // namespace tarn
