/*
 * Drives the run and stop exchanges against a recording port and UI, then checks the bytes sent,
 * the questions and messages shown, and the result. A test queues the port's or the user's answers
 * first and calls runChannel or stopChannel on the fixture's ctx afterwards, because the exchange
 * takes its answers while it runs. With nothing queued in ui.answers a question counts as
 * confirmed. Written frames and messages pile up within a test, so expectations index into them.
 */
#include "link/run_stop.h"

#include <gtest/gtest.h>

#include <functional>

#include "link/link_fixture.h"

namespace tarn {
namespace {

using test::ack;
using test::nak;

struct RunStopTest : test::LinkFixture {
    static test::RecordedMessage question(std::string text, std::string caption) {
        return {std::move(text), std::move(caption), Icon::Question, Buttons::OkCancel};
    }
};

TEST_F(RunStopTest, RunAsksSendsAndConfirms) {
    port.answer(ack("z7A"), 15);
    EXPECT_TRUE(runChannel(ctx, 3, 422));
    // The body is z3, the slot as 03, and 01 for rs422. The two digits before ETX are the low byte
    // of the body's character sum: 7A+33+30+33+30+31 is 171 hex, hence 71.
    EXPECT_EQ(port.writtenText(), "\x02z3030171\x03");
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0],
              question("Do you start the communication with rs422 port in link 3?", "Start"));
    EXPECT_EQ(ui.messages[1], infoBox("OK !!", "Start"));
    EXPECT_FALSE(busy);
}

TEST_F(RunStopTest, RunFailuresShowOneMessage) {
    port.answerNothing();
    EXPECT_FALSE(runChannel(ctx, 0, 232));
    port.answer(ack("Z5B"));
    EXPECT_FALSE(runChannel(ctx, 0, 232));
    port.answer(nak("DCxx"));
    EXPECT_FALSE(runChannel(ctx, 0, 232));
    // Three attempts leave a question and a failure text each, so the failures sit at the odd
    // indexes. Z5B is an ack with a wrong check value, since Z alone sums to 5A.
    ASSERT_EQ(ui.messages.size(), 6u);
    EXPECT_EQ(ui.messages[1], infoBox(test::timeOutText(), "No Response"));
    EXPECT_EQ(ui.messages[3], infoBox("BCC isn't coincident!!", "Response ACK"));
    EXPECT_EQ(ui.messages[5], infoBox("Invalid Slot Number!", "Response NAK"));
}

TEST_F(RunStopTest, CancelInEitherQuestionSendsNothing) {
    // One Cancel for the run question and one for the stop question, used in that order.
    ui.answers = {Answer::Cancel, Answer::Cancel};
    EXPECT_FALSE(runChannel(ctx, 1, 232));
    EXPECT_FALSE(stopChannel(ctx, 1, 232, true));
    EXPECT_TRUE(port.written.empty());
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1],
              question("Do you stop the communication with rs232 port in link 1?", "Stop"));
}

TEST_F(RunStopTest, StopWithQuestion) {
    port.answer(ack("z7A"));
    EXPECT_TRUE(stopChannel(ctx, 0, 232, true));
    EXPECT_EQ(port.writtenText(), "\x02z100006B\x03");
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1], infoBox("OK !!", "Stop"));
}

TEST_F(RunStopTest, StopWithoutQuestionShowsNothingOnSuccess) {
    port.answer(ack("Z5A"));
    EXPECT_TRUE(stopChannel(ctx, 12, 422, false));
    // Slot 12 is sent as hex 0C, followed by 01 for rs422.
    EXPECT_EQ(port.bodies(), std::vector<std::string>{"z10C01"});
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(RunStopTest, StopFailures) {
    port.answer(nak("4Bxx"));
    EXPECT_FALSE(stopChannel(ctx, 0, 232, false));
    port.answerNothing();
    EXPECT_FALSE(stopChannel(ctx, 0, 232, false));
    port.answer("\x02junk\x04");
    EXPECT_FALSE(stopChannel(ctx, 0, 232, true));
    // Only the third call asks, so the first two leave one message each and the last leaves two.
    ASSERT_EQ(ui.messages.size(), 4u);
    EXPECT_EQ(ui.messages[0], infoBox("Tarn is not in online mode!", "Response NAK"));
    // The stop exchange's own time-out text has no full stop.
    EXPECT_EQ(ui.messages[1], infoBox(test::timeOutText("", "Time Out Error"), "No Response"));
    EXPECT_EQ(ui.messages[3], infoBox("Unknown Response !!", "Response Error"));
}

// A NAK says the module did not stop the side; no answer in time, or one that is no answer
// to the stop, leaves it open whether it did.
TEST_F(RunStopTest, StopResultTellsARefusalFromAnAnswerThatNeverCame) {
    struct Case {
        std::function<void()> answer;
        StopResult result;
    };
    const Case cases[] = {
        {[&] { port.answer(ack("z7A")); }, StopResult::Stopped},
        {[&] { port.answer(nak("4Bxx")); }, StopResult::Refused},
        {[&] { port.answerNothing(); }, StopResult::Unanswered},
        {[&] { port.answer("\x02junk\x04"); }, StopResult::Unanswered},
        {[&] { port.answer(ack("Z5B")); }, StopResult::Unanswered},
        {[&] { ui.answers = {Answer::Cancel}; }, StopResult::NotSent},
    };
    for (const Case& c : cases) {
        // The answer is prepared right before its own exchange, so no case can use up the answer
        // of another.
        c.answer();
        EXPECT_EQ(stopChannelResult(ctx, 0, 232, true), c.result);
    }
}

TEST_F(RunStopTest, RefusedWhileAnotherExchangeRuns) {
    // This second context shares the port and the busy flag. The guard holds the flag until the
    // test ends, so both calls return false before they even ask.
    LinkContext running(port, clock, ui, busy);
    ExchangeGuard holding(running);
    EXPECT_FALSE(runChannel(ctx, 0, 232));
    EXPECT_FALSE(stopChannel(ctx, 0, 232, true));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(port.written.empty());
}

// The questions are values of the exchange's inputs, the same the exchange asks.
TEST_F(RunStopTest, QuestionsAreTheOnesAsked) {
    // The outer parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(runQuestion(3, 422),
              (Question{"Do you start the communication with rs422 port in link 3?", "Start"}));
    EXPECT_EQ(stopQuestion(55, 232),
              (Question{"Do you stop the communication with rs232 port in link 55?", "Stop"}));
    ui.answers = {Answer::Cancel};
    EXPECT_FALSE(stopChannel(ctx, 55, 232, true));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], question(stopQuestion(55, 232).text, "Stop"));
}

}  // namespace
}  // namespace tarn
