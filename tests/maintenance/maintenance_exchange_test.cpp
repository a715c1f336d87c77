/*
 * Runs the maintenance send and receive loops against a scripted port and a virtual clock, then
 * checks the frames written, the messages and progress shown, and the outcome returned. Each test
 * queues its replies, or sets a responder, before the call, because the loop runs to its end
 * before returning. Sent bodies are checked by position: 'z', a command character, two digits for
 * the call's number argument, two for the area, then flag, sequence and length as hex pairs, and
 * for sends the data from character 12 on. Port, clock and dialog recorder belong to the fixture,
 * so a second call within one test sees what the first left behind.
 */
#include "maintenance/maintenance_exchange.h"

#include <gtest/gtest.h>

#include "maintenance/maintenance_request.h"
#include "maintenance_fixture.h"

namespace tarn {

// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the namespace
// of MaintenanceReply, outside the anonymous namespace below.
void PrintTo(const MaintenanceReply& r, std::ostream* os) {
    *os << "{outcome " << static_cast<int>(r.outcome) << ", expected " << r.expected << "}";
}

}  // namespace tarn

namespace tarn::test {
namespace {

using Msg = RecordedMessage;

Msg info(const char* text, const char* caption) {
    return {text, caption, Icon::Information, Buttons::Ok};
}
// Shared by the send and the receive timeout tests: both loops show the same message.
const Msg kTimeOut{timeOutText(), "No Response", Icon::Information, Buttons::Ok};

struct SplitCase {
    std::size_t count;
    std::vector<std::string> heads;  // flag, sequence and length of each frame
};

void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << c.count << " bytes";
}

// The fixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class MaintenanceSendSplit : public MaintenanceLink,
                             public ::testing::WithParamInterface<SplitCase> {};

TEST_P(MaintenanceSendSplit, FramesOfAtMostSixty) {
    ackEverything();
    auto bytes = counting(GetParam().count);
    ASSERT_TRUE(sendMaintenanceBlocks(ctx, 2, "22", bytes, WorkingDisplay::Hidden));
    auto bodies = port.bodies();
    ASSERT_EQ(bodies.size(), GetParam().heads.size());
    // The payloads of the frames are joined and compared as a whole, which catches a byte lost,
    // repeated or reordered at a frame boundary.
    std::string data;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        EXPECT_EQ(bodies[i].substr(0, 6), "z20222");
        EXPECT_EQ(bodies[i].substr(6, 6), GetParam().heads[i]) << "frame " << i;
        data += bodies[i].substr(12);
    }
    EXPECT_EQ(data, hexOf(bytes));
    // With the display hidden, the loop must neither open the working dialog nor report a rate to
    // it.
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(ui.workingOpened.empty());
    EXPECT_TRUE(ui.rates.empty());
}

// Flag 11 announces more frames and 00 marks the last. 61 bytes give 11 00 3C (sequence 0, 60
// bytes) and then 00 01 01 (sequence 1, one byte). Exact multiples must not add an empty frame: 60
// bytes stay one frame and 120 stay two.
INSTANTIATE_TEST_SUITE_P(Sizes, MaintenanceSendSplit,
                         ::testing::Values(SplitCase{60, {"00003C"}},
                                           SplitCase{61, {"11003C", "000101"}},
                                           SplitCase{120, {"11003C", "00013C"}}),
                         [](const auto& info) {
                             // This parameter hides the message helper of the same name; here it
                             // is GoogleTest's description of the test parameter.
                             return "Bytes" + std::to_string(info.param.count);
                         });

// 6001 bytes make 100 full frames and one of a single byte. The sequence counts 0 to 99, so frame
// 99 carries 63 in hex, and the frame after it starts again at 00 instead of going on to 64.
TEST_F(MaintenanceLink, SendOfMoreThan6000BytesWrapsTheSequence) {
    ackEverything();
    auto bytes = counting(6001);
    ASSERT_TRUE(sendMaintenanceBlocks(ctx, 0, "22", bytes, WorkingDisplay::Hidden));
    auto bodies = port.bodies();
    ASSERT_EQ(bodies.size(), 101u);
    EXPECT_EQ(bodies[0].substr(8, 2), "00");
    EXPECT_EQ(bodies[99].substr(6, 6), "11633C");
    EXPECT_EQ(bodies[100].substr(6, 6), "000001");
}

// The delays are virtual milliseconds. An acknowledgement after 14000 is still accepted, while one
// after 15001 is just past the limit and ends the send with the timeout message.
TEST_F(MaintenanceLink, SendLoopWaitsFifteenSeconds) {
    port.answer(kAckZ, 14000);
    EXPECT_TRUE(sendMaintenanceRequest(ctx, 1, systemInfoRequest(SystemInfoKind::Os),
                                       WorkingDisplay::Hidden));
    EXPECT_TRUE(ui.messages.empty());

    port.answer(kAckZ, 15001);
    EXPECT_FALSE(sendMaintenanceRequest(ctx, 1, systemInfoRequest(SystemInfoKind::Os),
                                        WorkingDisplay::Hidden));
    EXPECT_EQ(ui.messages, std::vector<Msg>{kTimeOut});
}

TEST_F(MaintenanceLink, ReceiveLoopTimesOutAfterTenSeconds) {
    // The same 14 second delay that the send loop accepts is too long here, which shows that the
    // two loops have separate limits.
    port.answer(dataResponse(false, 0, {1, 2, 3, 4}), 14000);
    std::array<std::uint8_t, 4> reply{};
    EXPECT_EQ(receiveMaintenanceReply(ctx, 1, "22", reply),
              (MaintenanceReply{ReplyOutcome::Failed, 0u}));
    EXPECT_EQ(ui.messages, std::vector<Msg>{kTimeOut});
    // The working dialog must be closed on the failure path too.
    EXPECT_EQ(ui.workingClosed, 1);
}

TEST_F(MaintenanceLink, SendLoopAcknowledgementFailuresStopIt) {
    ackEverything();
    // The scripted reply is used before the responder, so the first of the three frames that 130
    // bytes need is refused and the other two are never written.
    port.answer(nak("DC00"));
    EXPECT_FALSE(sendMaintenanceBlocks(ctx, 0, "22", counting(130), WorkingDisplay::Shown));
    EXPECT_EQ(port.frames().size(), 1u);
    EXPECT_EQ(ui.messages, std::vector<Msg>{info("Invalid Slot Number!", "Response NAK")});
    EXPECT_EQ(ui.workingClosed, 1);

    // The recorder keeps messages across calls, so it is emptied before the second scenario.
    ui.messages.clear();
    port.answer(kAckZ);
    // The check pair for a lone 'z' is 7A, so 7B makes this acknowledgement well formed but wrong.
    // It answers the second frame, showing that later acknowledgements are checked as well as the
    // first.
    port.answer(ack("z7B"));
    EXPECT_FALSE(sendMaintenanceBlocks(ctx, 0, "22", counting(130), WorkingDisplay::Hidden));
    EXPECT_EQ(ui.messages, std::vector<Msg>{info("BCC isn't coincident!!", "Response ACK")});
}

TEST_F(MaintenanceLink, WorkingDialogShowsTheRateOfTheCallersCount) {
    ackEverything();
    ASSERT_TRUE(sendMaintenanceBlocks(ctx, 0, "22", counting(130), WorkingDisplay::Shown));
    EXPECT_EQ(ui.workingOpened, std::vector<std::string>{"Sending|Sending Data......"});
    // Each rate is the bytes sent so far as a whole percentage of the 130 asked for, rounded down:
    // 60 gives 46, 120 gives 92 and 130 gives 100.
    EXPECT_EQ(ui.rates, (std::vector<int>{46, 92, 100}));
    EXPECT_EQ(ui.workingClosed, 1);
    // Serving the interface is what lets the dialog react during the loop; at least one call per
    // frame is expected, without fixing the exact number.
    EXPECT_GE(ui.serveCalls, 3);
}

// The expected count comes from the first response's length alone, so a reply of 60 and then 40
// bytes reports 60 although all 100 are stored. Callers cannot take it as the total received.
TEST_F(MaintenanceLink, ReplyInTwoResponsesGivesTheFirstLength) {
    std::vector<std::uint8_t> all = counting(100);
    port.answer(dataResponse(true, 0, {all.begin(), all.begin() + 60}));
    port.answer(dataResponse(false, 1, {all.begin() + 60, all.end()}));
    std::array<std::uint8_t, 100> reply{};
    EXPECT_EQ(receiveMaintenanceReply(ctx, 3, "22", reply),
              (MaintenanceReply{ReplyOutcome::Received, 60u}));
    EXPECT_TRUE(std::equal(reply.begin(), reply.end(), all.begin()));
    // Progress is measured against that first length: 60 of 60 gives 100, then 100 of 60 gives
    // 166. The rate can therefore pass 100.
    EXPECT_EQ(ui.rates, (std::vector<int>{100, 166}));
    // Each read request asks for 60 bytes (3C) and raises the sequence by one; the second is sent
    // because the first response had its more flag set.
    EXPECT_EQ(port.bodies(), (std::vector<std::string>{"z40322003C", "z40322013C"}));
    EXPECT_EQ(ui.workingOpened, std::vector<std::string>{"Receiving|Receiving Data......"});
    EXPECT_EQ(ui.workingClosed, 1);
    EXPECT_TRUE(ui.messages.empty());
}

// A reply whose first data response carries no bytes ends the loop as a success would, with
// nothing expected and nothing shown; the outcome says it was empty.
TEST_F(MaintenanceLink, ReplyWithoutDataIsEmptyNotFailed) {
    port.answer(dataResponse(false, 0, {}));
    std::array<std::uint8_t, 4> reply{};
    // A non-zero fill makes it visible if an empty reply writes to the buffer.
    reply.fill(0xEE);
    EXPECT_EQ(receiveMaintenanceReply(ctx, 0, "22", reply),
              (MaintenanceReply{ReplyOutcome::Empty, 0u}));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(reply, (std::array<std::uint8_t, 4>{0xEE, 0xEE, 0xEE, 0xEE}));
    EXPECT_EQ(port.frames().size(), 1u);
    EXPECT_EQ(ui.workingClosed, 1);

    // The basic-parameter areas expect their 30 bytes whatever comes: never empty.
    port.answer(dataResponse(false, 0, {}));
    EXPECT_EQ(receiveMaintenanceReply(ctx, 0, "11", reply),
              (MaintenanceReply{ReplyOutcome::Received, 30u}));
}

TEST_F(MaintenanceLink, SingleResponseOfFourBytes) {
    port.answer(dataResponse(false, 0, {9, 8, 7, 6}));
    std::array<std::uint8_t, 4> reply{};
    EXPECT_EQ(receiveMaintenanceReply(ctx, 0, "22", reply),
              (MaintenanceReply{ReplyOutcome::Received, 4u}));
    EXPECT_EQ(reply, (std::array<std::uint8_t, 4>{9, 8, 7, 6}));
}

// The receive loop keeps 256 characters: a response of up to 122 bytes fits with its BCC.
TEST_F(MaintenanceLink, LongResponseIsJudgedWithinTheKeptCharacters) {
    // 122 bytes take 244 hex characters. With ACK, 'z', six header characters, two for the BCC and
    // EOT, that makes 255, one less than is kept.
    std::vector<std::uint8_t> data = counting(122);
    port.answer(dataResponse(false, 0, data));
    std::array<std::uint8_t, 122> reply{};
    EXPECT_EQ(receiveMaintenanceReply(ctx, 0, "22", reply),
              (MaintenanceReply{ReplyOutcome::Received, 122u}));
    EXPECT_TRUE(std::equal(reply.begin(), reply.end(), data.begin()));

    // 124 bytes take 248 hex characters after the eight leading ones, which fills all 256 places.
    // The BCC falls outside them, so a correct response is still judged to have a bad one.
    port.answer(dataResponse(false, 0, counting(124)));
    EXPECT_EQ(receiveMaintenanceReply(ctx, 0, "22", reply),
              (MaintenanceReply{ReplyOutcome::Failed, 0u}));
    EXPECT_EQ(ui.messages, std::vector<Msg>{info("BCC is incorrect. ", "Response Error")});
}

TEST_F(MaintenanceLink, ReplyBeyondTheBufferIsDropped) {
    std::vector<std::uint8_t> data = counting(60);
    port.answer(dataResponse(false, 0, data));
    // The span covers only the middle four bytes; the outer two are guards that reveal a write on
    // either side. Of the 60 bytes received, 0 to 3 are stored and the rest dropped, yet the
    // outcome still reports 60.
    std::array<std::uint8_t, 6> guarded{};
    guarded.fill(0xEE);
    std::span<std::uint8_t> reply(guarded.data() + 1, 4);
    EXPECT_EQ(receiveMaintenanceReply(ctx, 0, "22", reply),
              (MaintenanceReply{ReplyOutcome::Received, 60u}));
    EXPECT_EQ(guarded, (std::array<std::uint8_t, 6>{0xEE, 0, 1, 2, 3, 0xEE}));
}

struct ReceiveFailure {
    // Also becomes part of the test's name, so it must be unique in the table and limited to
    // letters, digits and underscores.
    const char* name;
    std::string response;
    Msg message;
};

void PrintTo(const ReceiveFailure& c, std::ostream* os) {
    *os << c.name;
}

class MaintenanceReceiveFailure : public MaintenanceLink,
                                  public ::testing::WithParamInterface<ReceiveFailure> {};

// Each failure shows exactly one message, closes the dialog and ends the exchange after the single
// request, with no retry and no cancel frame.
TEST_P(MaintenanceReceiveFailure, ShowsItsMessageAndGivesZero) {
    port.answer(GetParam().response);
    std::array<std::uint8_t, 100> reply{};
    EXPECT_EQ(receiveMaintenanceReply(ctx, 0, "22", reply),
              (MaintenanceReply{ReplyOutcome::Failed, 0u}));
    EXPECT_EQ(ui.messages, std::vector<Msg>{GetParam().message});
    EXPECT_EQ(port.frames().size(), 1u);
    EXPECT_EQ(ui.workingClosed, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Responses, MaintenanceReceiveFailure,
    ::testing::Values(
        // The whole table of negative acknowledgements, unlike the frame-data read.
        ReceiveFailure{
            "NotOnline",
            nak("4B00"),
            {"Tarn is not in online mode!", "Response NAK", Icon::Information, Buttons::Ok}},
        ReceiveFailure{
            "NotFlash",
            nak("4900"),
            {"Tarn is not in flash mode!", "Response NAK", Icon::Information, Buttons::Ok}},
        ReceiveFailure{"OtherNak",
                       nak("1000"),
                       {"NAK occured !!", "Response NAK", Icon::Information, Buttons::Ok}},
        ReceiveFailure{"Unknown",
                       std::string("\x02z00\x04"),
                       {"Unknown Response", "Response Error", Icon::Information, Buttons::Ok}},
        ReceiveFailure{"BadBcc",
                       dataResponse(false, 0, {1, 2, 3, 4}, 1),
                       {"BCC is incorrect. ", "Response Error", Icon::Information, Buttons::Ok}},
        // A response that announces far more data than it carries is judged within what
        // was kept.
        ReceiveFailure{"OverlongLength",
                       std::string("\x06z0000FF0102\x04"),
                       {"BCC is incorrect. ", "Response Error", Icon::Information, Buttons::Ok}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MaintenanceLink, CancelDuringReceiveSendsTheCancelFrame) {
    port.answer(dataResponse(true, 0, counting(60)));
    // The press comes in the second service call, after the first response has been taken in; the
    // cancel frame below therefore carries sequence 01. A press before any response would test a
    // different path.
    ui.onServe = [this](int call) {
        if (call == 2) {
            ui.pressCancel();
        }
    };
    std::array<std::uint8_t, 100> reply{};
    EXPECT_EQ(receiveMaintenanceReply(ctx, 4, "22", reply),
              (MaintenanceReply{ReplyOutcome::Cancelled, 0u}));
    // The cancel frame has the shape of the next read request, with '*' in place of the command
    // '4'.
    EXPECT_EQ(port.bodies(), (std::vector<std::string>{"z40422003C", "z*0422013C"}));
    // Cancelling is the user's own choice, so it has its own outcome and shows no message, unlike
    // a failure.
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(port.unread(), 0u);
}

TEST_F(MaintenanceLink, RequestAreaCancelUsesParenthesis) {
    ackEverything();
    ui.onServe = [this](int call) {
        if (call == 2) {
            ui.pressCancel();
        }
    };
    EXPECT_FALSE(sendMaintenanceBlocks(ctx, 5, "11", counting(100), WorkingDisplay::Shown));
    auto bodies = port.bodies();
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[0].substr(0, 12), "z2051111003C");
    EXPECT_EQ(bodies[1].substr(0, 12), "z)0511000128");
    // The cancel takes the place of the second frame: ')' instead of '2', area 11, flag 00 for the
    // last, sequence 01 and length 28 in hex, the 40 bytes left of 100 after the first 60.
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(MaintenanceLink, BusyLinkRefusesBeforeSending) {
    busy = true;
    EXPECT_FALSE(sendMaintenanceBlocks(ctx, 0, "11", counting(10), WorkingDisplay::Hidden));
    std::array<std::uint8_t, 4> reply{};
    EXPECT_EQ(receiveMaintenanceReply(ctx, 0, "22", reply),
              (MaintenanceReply{ReplyOutcome::Failed, 0u}));
    // Checked after both calls, so neither the send nor the receive may write a byte while the
    // link is busy.
    EXPECT_TRUE(port.written.empty());
}

}  // namespace
}  // namespace tarn::test
