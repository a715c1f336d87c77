/*
 * Tests the receiving half of an exchange: readResponse collects characters up to the EOT within a
 * time limit, and judgeShortResponse turns them into success or exactly one message. The fixture's
 * exchange method chains them behind a request; other tests call readResponse directly to look at
 * timing and at the characters kept. Time comes from a virtual clock, so waits of ten thousand
 * ticks and a wrapping counter can be checked exactly. The last tests cover ExchangeGuard, which
 * uses the shared busy flag to keep two exchanges off the line at once.
 */
#include "link/response.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/link_codec.h"
#include "link/link_context.h"
#include "link/link_fixture.h"
#include "support/recording_ui.h"
#include "support/scripted_port.h"

namespace tarn {
namespace {

using test::ack;
using test::nak;

// The order in exchange matters: a missing response is reported as a time-out and never reaches
// the judge, so a failure shows one message and not two.
struct ResponseTest : test::LinkFixture {
    // One short exchange as the stop, run and connect exchanges do it.
    bool exchange(char letter) {
        // The letter chooses the request and also the echo the judge expects: y goes with a
        // connection request, any other letter here with a stop.
        sendRequestFrame(port, letter == 'y' ? connectionBody('C') : stopBody(0, 232));
        auto r = readResponse(ctx, kLinkTimeLimit, kShortKeep);
        if (!r) {
            reportTimeOut(ctx);
            return false;
        }
        return judgeShortResponse(ui, *r, letter);
    }
};

// A response with the verdict expected for it; text and caption count only when passes is false.
struct ShortCase {
    const char* what;
    char letter;
    std::string response;
    bool passes;
    std::string text;  // message when it fails
    std::string caption;
};

// Each table entry runs on a fresh fixture, so messages of one case cannot be counted in another.
class ShortResponses : public ResponseTest, public ::testing::WithParamInterface<ShortCase> {};

TEST_P(ShortResponses, JudgedWithOneMessage) {
    const ShortCase& c = GetParam();
    port.answer(c.response, 20);
    EXPECT_EQ(exchange(c.letter), c.passes) << c.what;
    if (c.passes) {
        // Success is silent at this level; any confirmation is left to the calling command.
        EXPECT_TRUE(ui.messages.empty()) << c.what;
    } else {
        ASSERT_EQ(ui.messages.size(), 1u) << c.what;
        EXPECT_EQ(ui.messages[0],
                  (test::RecordedMessage{c.text, c.caption, Icon::Information, Buttons::Ok}))
            << c.what;
    }
}

// An acknowledgement carries the letter and its own character code in hex: Z is 0x5A, so Z5A
// passes, as z7A does, while z7B fails. The letter may come in either case but must answer the
// request. For a refusal with an unlisted code the place of the EOT decides the message: 10xx has
// it where expected, while 10 and 10xxx, one two characters shorter and one a character longer, do
// not.
INSTANTIATE_TEST_SUITE_P(
    Table, ShortResponses,
    ::testing::Values(
        ShortCase{"Z upper", 'z', ack("Z5A"), true, "", ""},
        ShortCase{"z lower", 'z', ack("z7A"), true, "", ""},
        ShortCase{"y lower", 'y', ack("y79"), true, "", ""},
        ShortCase{"Y upper", 'y', ack("Y59"), true, "", ""},
        ShortCase{"bcc wrong", 'z', ack("z7B"), false, "BCC isn't coincident!!", "Response ACK"},
        ShortCase{"etx before eot", 'z', "\x06z7A\x03\x04", false, "EOT : No response!!",
                  "Response ACK"},
        ShortCase{"y echo to z", 'z', ack("y79"), false, "'Z(z)': no response!!", "Response ACK"},
        ShortCase{"z echo to y", 'y', ack("z7A"), false, "'Y(y)': No response!!", "Response ACK"},
        ShortCase{"v echo to y", 'y', ack("v76"), false, "'Y(y)': No response!!", "Response ACK"},
        ShortCase{"ack cut short", 'z', ack("z"), false, "BCC isn't coincident!!", "Response ACK"},
        ShortCase{"nak 01", 'z', nak("01xx"), false, "Error Message 0x01 occured ", "Response NAK"},
        ShortCase{"nak 02", 'z', nak("02xx"), false, "Error Message 0x02 occured ", "Response NAK"},
        ShortCase{"nak 03", 'y', nak("03xx"), false, "Error Message 0x03 occured ", "Response NAK"},
        ShortCase{"nak 49", 'z', nak("49xx"), false, "Tarn is not in flash mode!", "Response NAK"},
        ShortCase{"nak 4A", 'z', nak("4Axx"), false, "No Response!", "Response NAK"},
        ShortCase{"nak 4B", 'z', nak("4Bxx"), false, "Tarn is not in online mode!", "Response NAK"},
        ShortCase{"nak DC", 'y', nak("DCxx"), false, "Invalid Slot Number!", "Response NAK"},
        ShortCase{"nak other", 'z', nak("10xx"), false, "NAK occured !!", "Response NAK"},
        ShortCase{"nak other short", 'z', nak("10"), false, "EOT : No response !!", "Response NAK"},
        ShortCase{"nak other long", 'z', nak("10xxx"), false, "EOT : No response !!",
                  "Response NAK"},
        ShortCase{"stx", 'z', "\x02z7A\x04", false, "Unknown Response !!", "Response Error"},
        ShortCase{"eot alone", 'y', "\x04", false, "Unknown Response !!", "Response Error"}));

TEST_F(ResponseTest, TimeOutShowsItsMessageAndSendsNothingMore) {
    port.answerNothing();
    EXPECT_FALSE(exchange('z'));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], (test::RecordedMessage{test::timeOutText(), "No Response",
                                                     Icon::Information, Buttons::Ok}));
    // Only the request itself was sent: a time-out is not followed by a repeat.
    EXPECT_EQ(port.frames().size(), 1u);
    // It waited without spinning and kept the window painted meanwhile.
    EXPECT_GT(ui.paintCalls, 0);
    // The wait lasts just over 10000 ticks, so at most 1000 waits means about ten ticks or more
    // for each on average.
    EXPECT_LE(port.waits, 1000);
}

// Start value of the tick counter, arrival of the EOT counted from the request, and whether that
// is too late.
struct Boundary {
    std::uint32_t start;
    std::uint32_t eotAfter;
    bool timesOut;
};

class TimeLimit : public ::testing::TestWithParam<Boundary> {};

TEST_P(TimeLimit, ExactlyTheLimitStillCounts) {
    const Boundary& b = GetParam();
    test::VirtualClock clock{b.start};
    test::ScriptedPort port{clock};
    test::RecordingUi ui;
    bool busy = false;
    LinkContext ctx{port, clock, ui, busy};
    // The first part comes at 100 and must not restart the limit. If it did, an EOT at 10001 would
    // be only 9901 ticks later and would wrongly be accepted.
    port.answerInParts({{100, "\x06z7A"}, {b.eotAfter, "\x04"}});
    sendRequestFrame(port, stopBody(0, 232));
    auto r = readResponse(ctx, kLinkTimeLimit, kShortKeep);
    EXPECT_EQ(!r.has_value(), b.timesOut);
    if (r) {
        EXPECT_EQ(r->chars, (std::vector<std::uint8_t>{0x06, 'z', '7', 'A', 0x04}));
        // The difference is unsigned and stays right across the wrap. From 0xFFFFFFFF - 3000,
        // 10000 ticks later the counter reads 6999, and the subtraction still gives 10000.
        EXPECT_EQ(clock.time - b.start, b.eotAfter);
    }
}

INSTANTIATE_TEST_SUITE_P(Boundaries, TimeLimit,
                         ::testing::Values(Boundary{0, 10000, false}, Boundary{0, 10001, true},
                                           // The tick counter wraps during the wait.
                                           Boundary{0xFFFFFFFFu - 3000u, 10000, false},
                                           Boundary{0xFFFFFFFFu - 3000u, 9999, false},
                                           Boundary{0xFFFFFFFFu - 3000u, 10001, true},
                                           Boundary{0xFFFFFFFFu, 200, false}));

TEST_F(ResponseTest, NothingAtAllTimesOutJustPastTheLimit) {
    std::uint32_t start = clock.time;
    sendRequestFrame(port, stopBody(0, 232));
    EXPECT_FALSE(readResponse(ctx, kLinkTimeLimit, kShortKeep).has_value());
    // The limit itself still counts as in time, so the wait gives up one tick later.
    EXPECT_EQ(clock.time - start, kLinkTimeLimit + 1);
}

TEST_F(ResponseTest, LongResponseIsReadToItsEotButOnlyTheFirstCharactersKept) {
    std::string twenty = std::string("\x06z7A") + std::string(15, 'q') + "\x04";
    ASSERT_EQ(twenty.size(), 20u);
    port.answer(twenty + "\x15", 5);  // a stray character after the EOT
    sendRequestFrame(port, stopBody(0, 232));
    auto r = readResponse(ctx, kLinkTimeLimit, kShortKeep);
    ASSERT_TRUE(r);
    // Six characters are kept, enough for a refusal with a four-character text. The other fourteen
    // are still read, or they would be taken for the start of the next response.
    EXPECT_EQ(r->chars, (std::vector<std::uint8_t>{0x06, 'z', '7', 'A', 'q', 'q'}));
    // The sixth character kept, at the latest, would have to be the EOT; here q stands there, so a
    // correct echo and check code do not save the response.
    EXPECT_FALSE(judgeShortResponse(ui, *r, 'z'));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "EOT : No response!!");
    // The stray character is no part of the next response either.
    port.answer(ack("z7A"), 5);
    EXPECT_TRUE(exchange('z'));
    EXPECT_EQ(port.unread(), 0u);
}

TEST_F(ResponseTest, IdleAttemptsClearTheErrorStateOnlyWhenAsked) {
    // The delay of 300 forces attempts that find nothing to read, the only situation in which the
    // option can matter.
    port.answer(ack("y79"), 300);
    sendRequestFrame(port, connectionBody('D'));
    ASSERT_TRUE(readResponse(ctx, kLinkTimeLimit, kShortKeep));
    // The counter adds up over the test, so the run without the option has to come first.
    EXPECT_EQ(port.errorReads, 0);

    port.answer(ack("y79"), 300);
    sendRequestFrame(port, connectionBody('D'));
    ASSERT_TRUE(readResponse(ctx, kLinkTimeLimit, kShortKeep, {.clearErrorWhenIdle = true}));
    EXPECT_GT(port.errorReads, 0);
}

TEST_F(ResponseTest, VanishedDeviceEndsTheWaitAtOnce) {
    std::uint32_t start = clock.time;
    port.gone = true;
    sendRequestFrame(port, stopBody(0, 232));
    EXPECT_FALSE(readResponse(ctx, kLinkTimeLimit, kShortKeep).has_value());
    // Far below the time limit: a device that is gone must not cost the user the full wait.
    EXPECT_LT(clock.time - start, 100u);
}

TEST_F(ResponseTest, SecondExchangeStartedFromTheWindowIsRefused) {
    bool refused = false;
    // The outermost guard takes the busy flag and holds it to the end of the test.
    ExchangeGuard outer(ctx);
    ASSERT_TRUE(outer);
    EXPECT_TRUE(busy);
    {
        ExchangeGuard nested(ctx);  // an exchange calling another: allowed
        EXPECT_TRUE(nested);
    }
    // The nested guard has just been destroyed; it did not take the flag, so it must not clear it.
    EXPECT_TRUE(busy);
    // The same context that allowed nesting above refuses it here, because the call now comes out
    // of serveMessages and thus from the window, not from the running exchange.
    ui.onServe = [&](int) {
        ExchangeGuard fromWindow(ctx);
        refused = !fromWindow;
        // A command handler with its own context is refused too.
        LinkContext other(port, clock, ui, busy);
        ExchangeGuard fromOther(other);
        refused = refused && !fromOther;
    };
    ctx.serveMessages();
    EXPECT_TRUE(refused);
    // The refused guards are gone by now, and their destruction must leave the outer exchange's
    // flag set.
    EXPECT_TRUE(busy);
}

TEST_F(ResponseTest, BusyFlagClearsWhenTheExchangeEnds) {
    {
        ExchangeGuard g(ctx);
        ASSERT_TRUE(g);
    }
    EXPECT_FALSE(busy);
    LinkContext other(port, clock, ui, busy);
    ExchangeGuard again(other);
    // A different context can take the line, so the release went through the shared flag and not
    // through something private to the first context.
    EXPECT_TRUE(again);
}

}  // namespace
}  // namespace tarn
