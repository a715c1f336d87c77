/*
 * Sends blocks with sendBlocks to a scripted module and checks the frames it wrote. sent() turns
 * the bodies on the port into WriteFrames through parseWrite(), so a test can compare fields and
 * join the data again. For each frame the UI is served, the frame is written and its answer
 * awaited. Cancel is noticed at the serve step, which decides whether a test presses it from
 * onServe or onWait. The last argument of sendBlocks is the total that the rate is measured
 * against.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "link/block_transfer.h"
#include "link/link_codec.h"
#include "link/link_fixture.h"

namespace tarn {
namespace {

using test::ack;
using test::nak;

// One block write frame as the module reads it.
struct WriteFrame {
    char code;
    int slot;
    std::string area;
    std::string flag;
    int sequence;
    int length;
    std::vector<std::uint8_t> data;
};

// Reads a body such as z2001100001E followed by data: code 2, slot 0, area 11, flag 00, sequence
// 0, length 30, then hex pairs from position 12. at() throws if the header is cut short. The
// length field does not limit the data, so a test can find the two in disagreement.
WriteFrame parseWrite(const std::string& body) {
    WriteFrame f;
    f.code = body.at(1);
    f.slot = decodeHexPair(body.at(2), body.at(3));
    f.area = body.substr(4, 2);
    f.flag = body.substr(6, 2);
    f.sequence = decodeHexPair(body.at(8), body.at(9));
    f.length = decodeHexPair(body.at(10), body.at(11));
    for (std::size_t i = 12; i + 1 < body.size(); i += 2) {
        f.data.push_back(decodeHexPair(body[i], body[i + 1]));
    }
    return f;
}

// The values repeat only after 256 bytes, and 60 places on they differ by 420 mod 256 = 164, so
// neighbouring frames that are swapped or sent twice show up in the joined data.
std::vector<std::uint8_t> pattern(std::size_t n) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) {
        v[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    return v;
}

struct BlockSendTest : test::LinkFixture {
    std::vector<WriteFrame> sent() const {
        std::vector<WriteFrame> out;
        for (const auto& b : port.bodies()) {
            out.push_back(parseWrite(b));
        }
        return out;
    }
};

class SendSizes : public BlockSendTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(SendSizes, FramesCarryTheBlockInOrder) {
    const std::size_t size = GetParam();
    const auto bytes = pattern(size);
    ackEverything();
    ASSERT_TRUE(sendBlocks(ctx, 7, "44", bytes, static_cast<std::uint32_t>(size)));
    const auto frames = sent();
    const std::size_t expectedFrames = (size + 59) / 60;
    ASSERT_EQ(frames.size(), expectedFrames);
    std::vector<std::uint8_t> joined;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const WriteFrame& f = frames[i];
        const std::size_t before = size - 60 * i;  // bytes remaining before this frame
        EXPECT_EQ(f.code, '2');
        EXPECT_EQ(f.slot, 7);
        EXPECT_EQ(f.area, "44");
        // Strictly more than 60: with 120 bytes the second frame has exactly 60 left and must
        // already carry 00.
        EXPECT_EQ(f.flag, before > 60 ? "11" : "00") << "frame " << i;
        EXPECT_EQ(f.sequence, static_cast<int>(i % 100)) << "frame " << i;
        EXPECT_EQ(f.length, static_cast<int>(std::min<std::size_t>(60, before)));
        EXPECT_EQ(f.data.size(), static_cast<std::size_t>(f.length));
        joined.insert(joined.end(), f.data.begin(), f.data.end());
    }
    EXPECT_EQ(joined, bytes);
    EXPECT_EQ(ui.rates.back(), 100);
    EXPECT_EQ(ui.rates.size(), expectedFrames);
    EXPECT_EQ(ui.serveCalls, static_cast<int>(expectedFrames));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(ui.workingOpened, (std::vector<std::string>{"Sending|Sending Data......"}));
    EXPECT_EQ(ui.workingClosed, 1);
    EXPECT_FALSE(busy);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SendSizes, ::testing::Values(1, 30, 60, 61, 120, 6001, 24068));

TEST_F(BlockSendTest, BasicParametersGoAsOneFrame) {
    const auto bytes = pattern(30);
    ackEverything();
    ASSERT_TRUE(sendBlocks(ctx, 0, "11", bytes, 30));
    ASSERT_EQ(port.bodies().size(), 1u);
    EXPECT_EQ(port.bodies()[0].substr(0, 12),
              "z20011000"
              "01E");
    EXPECT_EQ(ui.rates, std::vector<int>{100});
}

// 6001 bytes are 100 full frames and one byte. The full frames use up 0 to 99, so the last one
// starts again at 0.
TEST_F(BlockSendTest, SequenceWrapsOnTheHundredAndFirstFrame) {
    ackEverything();
    ASSERT_TRUE(sendBlocks(ctx, 0, "22", pattern(6001), 5999));
    const auto frames = sent();
    ASSERT_EQ(frames.size(), 101u);
    EXPECT_EQ(frames[99].sequence, 99);
    EXPECT_EQ(frames[100].sequence, 0);
    EXPECT_EQ(frames[100].flag, "00");
    EXPECT_EQ(frames[100].length, 1);
}

TEST_F(BlockSendTest, RatesOfTheSmallImage) {
    ackEverything();
    ASSERT_TRUE(sendBlocks(ctx, 0, "22", pattern(114), 112));
    // The block is two bytes longer than the expected total, and the result is cut to a whole
    // number: 6000 / 112 = 53 and 11400 / 112 = 101.
    EXPECT_EQ(ui.rates, (std::vector<int>{53, 101}));
}

// An expected total of 0 must give 100 instead of a division by zero. The block still goes out, as
// 60 bytes and 1, so the rate is shown twice.
TEST_F(BlockSendTest, NothingExpectedShowsAHundred) {
    ackEverything();
    ASSERT_TRUE(sendBlocks(ctx, 0, "22", pattern(61), 0));
    EXPECT_EQ(ui.rates, (std::vector<int>{100, 100}));
    EXPECT_EQ(transferRate(0, 0), 100);
    EXPECT_EQ(transferRate(24068, 24066), 100);
    EXPECT_EQ(transferRate(60, 112), 53);
}

struct CancelCase {
    std::string area;
    char cancelCode;
};

class CancelBeforeFrame : public BlockSendTest, public ::testing::WithParamInterface<CancelCase> {};

// The cancel frame is the second of three data frames with only its code changed: sequence, flag
// and length stay. The rate stops at 60 * 100 / 150 = 40, because the cancel frame does not count
// as progress.
TEST_P(CancelBeforeFrame, NextFrameIsTheCancelFrameAndNothingIsAwaited) {
    const CancelCase& c = GetParam();
    port.answer(ack("z7A"), 5);
    // Cancel clicked while the first frame's response is awaited: seen at the next serve.
    ui.onServe = [&](int call) {
        if (call == 2) {
            ui.pressCancel();
        }
    };
    EXPECT_FALSE(sendBlocks(ctx, 1, c.area, pattern(150), 150));
    const auto frames = sent();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].code, '2');
    EXPECT_EQ(frames[1].code, c.cancelCode);
    EXPECT_EQ(frames[1].sequence, 1);
    EXPECT_EQ(frames[1].flag, "11");
    EXPECT_EQ(frames[1].length, 60);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(ui.rates, std::vector<int>{40});
    EXPECT_EQ(ui.workingClosed, 1);  // the dialog closed itself
    EXPECT_FALSE(busy);
}

INSTANTIATE_TEST_SUITE_P(Areas, CancelBeforeFrame,
                         ::testing::Values(CancelCase{"11", ')'}, CancelCase{"33", ')'},
                                           CancelCase{"22", '*'}, CancelCase{"44", '*'}));

TEST_F(BlockSendTest, CancelFrameIsNotWaitedFor) {
    port.answer(ack("z7A"), 5);
    port.answer(ack("z7A"), 5000);  // an answer to the cancel frame would come late
    ui.onServe = [&](int call) {
        if (call == 2) {
            ui.pressCancel();
        }
    };
    const std::uint32_t start = clock.time;
    EXPECT_FALSE(sendBlocks(ctx, 0, "22", pattern(90), 90));
    // Had the second answer been awaited, its delay of 5000 would have gone far past this limit.
    EXPECT_LT(clock.time - start, 100u);
}

TEST_F(BlockSendTest, CancelDuringTheLastResponseHasNoEffect) {
    port.answer(ack("z7A"), 5);
    port.answer(ack("z7A"), 5);
    // onServe comes before a frame is written, so the press is made from the wait, once both
    // frames are out. No third frame is left to become a cancel, and the transfer counts as
    // complete.
    port.onWait = [&] {
        if (port.frames().size() == 2) {
            ui.pressCancel();
        }
    };
    EXPECT_TRUE(sendBlocks(ctx, 0, "22", pattern(100), 100));
    EXPECT_EQ(port.bodies().size(), 2u);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(BlockSendTest, NakStopsTheTransfer) {
    port.answer(ack("z7A"));
    port.answer(nak("DCxx"));
    EXPECT_FALSE(sendBlocks(ctx, 0, "22", pattern(200), 200));
    EXPECT_EQ(port.bodies().size(), 2u);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], infoBox("Invalid Slot Number!", "Response NAK"));
    EXPECT_EQ(ui.workingClosed, 1);
}

// The second transfer can start only if the first released the busy flag after its time-out. Z5B
// is refused because the code of Z is 5A, and the rest of the 130 bytes is not sent.
TEST_F(BlockSendTest, TimeOutAndBadAckStopTheTransfer) {
    port.answerNothing();
    EXPECT_FALSE(sendBlocks(ctx, 0, "11", pattern(30), 30));
    port.answer(ack("Z5B"));
    EXPECT_FALSE(sendBlocks(ctx, 0, "22", pattern(130), 130));
    EXPECT_EQ(port.bodies().size(), 2u);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0], infoBox(test::timeOutText(), "No Response"));
    EXPECT_EQ(ui.messages[1], infoBox("BCC isn't coincident!!", "Response ACK"));
    EXPECT_EQ(ui.workingClosed, 2);
}

TEST_F(BlockSendTest, RefusedWhileAnotherExchangeRuns) {
    ackEverything();
    bool refused = false;
    // The user starts a second send from the window while the first one runs.
    ui.onServe = [&](int call) {
        // The second context shares busy with the running one, so its call is refused without a
        // dialog or frame, and the first transfer goes on. refused starts as false, so the test
        // also fails if this hook does not run.
        if (call == 1) {
            LinkContext second(port, clock, ui, busy);
            refused = !sendBlocks(second, 5, "33", pattern(30), 30);
        }
    };
    EXPECT_TRUE(sendBlocks(ctx, 0, "22", pattern(61), 61));
    EXPECT_TRUE(refused);
    EXPECT_EQ(port.bodies().size(), 2u);
    EXPECT_EQ(ui.workingOpened.size(), 1u);
}

}  // namespace
}  // namespace tarn
