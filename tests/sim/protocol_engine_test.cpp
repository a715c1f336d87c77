/*
 * Drives the protocol engine with request frames and compares the answer bytes, the module state
 * and the ready times. Block areas pair up by side: 11 and 33 reach the basic data of sides 0 and
 * 1, 22 and 44 their images, and 66 the receive area of side 1. Data sent in several frames is
 * stored when the last one is accepted, so the tests of dropped transfers check that the image
 * still has its four default bytes. The later tests load faults that change, delay or suppress
 * answers.
 */
#include "sim/protocol_engine.h"

#include <gtest/gtest.h>

#include <numeric>

#include "engine_fixture.h"
#include "sim/traffic.h"

namespace tarn::sim::test {
namespace {

struct ShortCase {
    const char* name;
    std::string request;
    std::string answer;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ShortCase. A failing case is then shown by name instead of by its control characters.
void PrintTo(const ShortCase& c, std::ostream* os) {
    *os << c.name;
}

class ShortExchangeTest : public EngineTest, public ::testing::WithParamInterface<ShortCase> {};

TEST_P(ShortExchangeTest, AnswersWithGoldenBytes) {
    // Cases that address slot 05 meet an empty slot; the other cases do not use it.
    state.slot[5].present = false;
    EXPECT_EQ(send(GetParam().request), GetParam().answer);
}

// A refusal is NAK, a two-digit code and the sum of those digits: code 03 gives 30 + 33 = 63 in
// hex. Code 01 answers a wrong BCC or an unknown command, 03 unacceptable contents, and DC a slot
// that is empty or beyond 55 (hex 38 is 56). The literals are split after \x15 because a hex
// escape would otherwise swallow the digits that follow it.
INSTANTIATE_TEST_SUITE_P(Golden, ShortExchangeTest,
                         ::testing::Values(ShortCase{"connect", "\x02yCFF48\x03", "\x06y79\x04"},
                                           ShortCase{"disconnect", "\x02yDFF49\x03", "\x06y79\x04"},
                                           ShortCase{"cpuA", "\x02v0A6\x03", "\x06v76\x04"},
                                           ShortCase{"cpuB", "\x02v1A7\x03", "\x06v76\x04"},
                                           ShortCase{"run", "\x02z3030171\x03", "\x06z7A\x04"},
                                           ShortCase{"stop", "\x02z100006B\x03", "\x06z7A\x04"},
                                           ShortCase{"basicWriteOneFrameIsNotAFullBlock",
                                                     "\x02z200110000021AFF8E\x03",
                                                     "\x15"
                                                     "0363\x04"},
                                           ShortCase{"badBcc", "\x02z100006C\x03",
                                                     "\x15"
                                                     "0161\x04"},
                                           ShortCase{"emptySlot", req("z10500"),
                                                     "\x15"
                                                     "DC87\x04"},
                                           ShortCase{"slotBeyond55", req("z13800"),
                                                     "\x15"
                                                     "DC87\x04"},
                                           ShortCase{"badChannel", req("z10002"),
                                                     "\x15"
                                                     "0363\x04"},
                                           ShortCase{"noiseBeforeFrame",
                                                     "xx\x04"
                                                     "\x02yCFF48\x03",
                                                     "\x06y79\x04"},
                                           ShortCase{"unknownCommand", req("q1"),
                                                     "\x15"
                                                     "0161\x04"}),
                         [](const auto& info) { return std::string(info.param.name); });

// In z30301 the 3 means run, the first pair is the slot and the second the side; z1 stops the same
// side. Side 0 must stay untouched.
TEST_F(EngineTest, RunAndStopKeepARunStatePerSide) {
    EXPECT_EQ(send(req("z30301")), kAckZ);
    EXPECT_TRUE(state.slot[3].sides[1].running);
    EXPECT_FALSE(state.slot[3].sides[0].running);
    EXPECT_EQ(send(req("z10301")), kAckZ);
    EXPECT_FALSE(state.slot[3].sides[1].running);
}

TEST_F(EngineTest, ConnectAndCpuSelectionAreRemembered) {
    send("\x02v1A7\x03");
    send("\x02yCFF48\x03");
    EXPECT_EQ(state.cpu, 1);
    EXPECT_TRUE(state.connected);
    send("\x02yDFF49\x03");
    EXPECT_FALSE(state.connected);
}

TEST_F(EngineTest, RequestSplitAcrossReadsIsAnsweredOnceComplete) {
    engine.receive("\x02yC", 0);
    EXPECT_TRUE(engine.takeOutputs().empty());
    // The ready time is that of the part which completes the frame, 3, not that of the first part.
    engine.receive("FF48\x03", 3);
    auto out = engine.takeOutputs();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].bytes, "\x06y79\x04");
    EXPECT_EQ(out[0].readyMs, 3u);
}

// A basic block is 30 bytes and fits one frame. The values E0 to FD are all different and none is
// zero, so a shifted or missing byte shows against the zeroed default.
TEST_F(EngineTest, BasicParametersWriteAndReadBackPerSide) {
    std::vector<std::uint8_t> basic(30);
    std::iota(basic.begin(), basic.end(), std::uint8_t{0xE0});
    auto answers = writeBlocks(2, "33", basic);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], kAckZ);
    EXPECT_TRUE(std::equal(basic.begin(), basic.end(), state.slot[2].sides[1].basic.begin()));
    EXPECT_EQ(state.slot[2].sides[0].basic[0], 0);

    // One data response of 30 bytes, last block.
    EXPECT_EQ(send(req("z40233003C")), dataResponse(0x00, 0, basic));
}

// An image that was never written consists of the length word 2, low byte first, and two zero
// bytes.
TEST_F(EngineTest, EmptyImageReadIsGolden) {
    // Body z40022003C carries BCC 48; the answer z 00 00 04 02000000 carries 20.
    EXPECT_EQ(send("\x02z40022003C48\x03"), "\x06z0000040200000020\x04");
}

// Builds a valid image: its first word, low byte first, holds the number of bytes after it. For a
// total of 24068 that is 24066, or 0x5E02, stored as 02 5E. The step of 7 makes neighbouring
// blocks differ, so swapped blocks are noticed. The total must be at least 2.
std::vector<std::uint8_t> image(std::size_t total) {
    std::vector<std::uint8_t> img(total);
    for (std::size_t i = 0; i < total; ++i) {
        img[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    img[0] = static_cast<std::uint8_t>((total - 2) & 0xFF);
    img[1] = static_cast<std::uint8_t>((total - 2) >> 8);
    return img;
}

TEST_F(EngineTest, ImageWriteAssemblesFramesAndReadsBackInBlocksOf60) {
    auto img = image(114);
    auto answers = writeBlocks(7, "22", img);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0], kAckZ);
    EXPECT_EQ(answers[1], kAckZ);
    EXPECT_EQ(state.slot[7].sides[0].image, img);

    std::vector<std::uint8_t> first(img.begin(), img.begin() + 60);
    std::vector<std::uint8_t> second(img.begin() + 60, img.end());
    // 114 bytes come back as 60 and 54: the first answer carries 11 for more to come, the second
    // 00. Each request names the next sequence number.
    EXPECT_EQ(send(req("z40722003C")), dataResponse(0x11, 0, first));
    EXPECT_EQ(send(req("z40722013C")), dataResponse(0x00, 1, second));
}

// 24068 bytes need 401 full frames and one of 8 bytes. The sequence number returns to 0 at frames
// 100, 200, 300 and 400, in both directions.
TEST_F(EngineTest, LargestImageCrossesTheSequenceWrap) {
    auto img = image(24068);
    auto answers = writeBlocks(0, "44", img);
    ASSERT_EQ(answers.size(), 402u);
    for (std::size_t i = 0; i < answers.size(); ++i) {
        ASSERT_EQ(answers[i], kAckZ) << "frame " << i;
    }
    EXPECT_EQ(state.slot[0].sides[1].image, img);
    std::string failure;
    int responses = 0;
    EXPECT_EQ(readBlocks(0, "44", &failure, &responses), img);
    EXPECT_EQ(failure, "");
    EXPECT_EQ(responses, 402);
}

// After sequence 00 the engine expects 01, so 02 is refused with code 02. That refusal also ends
// the transfer, and the tool has to start again at 00.
TEST_F(EngineTest, SequenceGapIsRefusedAndDropsTheTransfer) {
    auto img = image(200);
    std::string h = hexOf(img, 0, 60);
    EXPECT_EQ(send(req("z2002211003C" + h)), kAckZ);
    EXPECT_EQ(send(req("z2002211023C" + h)),
              "\x15"
              "0262\x04");
    // The transfer is gone: frame 1 no longer fits either.
    EXPECT_EQ(send(req("z2002211013C" + h)),
              "\x15"
              "0262\x04");
    EXPECT_EQ(state.slot[0].sides[0].image, (std::vector<std::uint8_t>{2, 0, 0, 0}));
}

// A * or ) in place of the command digit cancels what is under way and gets no answer at all, so a
// sender must not wait for one.
TEST_F(EngineTest, CancelFrameIsNotAnsweredAndDropsTheHalfDoneTransfer) {
    auto img = image(200);
    std::string h = hexOf(img, 0, 60);
    EXPECT_EQ(send(req("z2002211003C" + h)), kAckZ);
    EXPECT_EQ(send(req("z*002211013C" + h)), "");
    EXPECT_EQ(send(req("z2002211013C" + h)),
              "\x15"
              "0262\x04");

    // A cancelled read as well.
    writeBlocks(0, "22", img);
    // With 200 bytes stored, the first block announces more (11), so the read is still open when
    // the cancel arrives.
    EXPECT_EQ(send(req("z40022003C")).substr(0, 4), "\x06z11");
    EXPECT_EQ(send(req("z*0022013C")), "");
    EXPECT_EQ(send(req("z40022023C")),
              "\x15"
              "0262\x04");
    EXPECT_EQ(send(req("z)0011003C")), "");
}

// For 100 bytes the word should be 98 (0x62); here it reads 0x0010, which is 16. The refusal comes
// with the last frame, and the old image stays in place.
TEST_F(EngineTest, ImageWhoseLengthWordDisagreesIsRefused) {
    auto img = image(100);
    img[0] = 0x10;  // says 18 bytes follow the word
    auto answers = writeBlocks(0, "22", img);
    EXPECT_EQ(answers.back(),
              "\x15"
              "0363\x04");
    EXPECT_EQ(state.slot[0].sides[0].image, (std::vector<std::uint8_t>{2, 0, 0, 0}));
}

// Frame 401 brings the total to 24060, which still fits; frame 402 would bring it to 24120. The
// limit therefore applies while frames arrive, before the length word could be compared with the
// complete data.
TEST_F(EngineTest, ImageLargerThanTheToolCanReadIsRefused) {
    std::vector<std::uint8_t> big(24160, 0);
    auto answers = writeBlocks(0, "22", big);
    ASSERT_EQ(answers.size(), 403u);
    EXPECT_EQ(answers[400], kAckZ);
    EXPECT_EQ(answers[401],
              "\x15"
              "0363\x04");  // would pass 24100 bytes
    EXPECT_EQ(answers[402],
              "\x15"
              "0262\x04");  // the transfer is gone
}

// The slot list leaves slot 4 empty. Reading, writing and running it all give DC, while slot 3,
// the last one listed, still accepts a run.
TEST_F(EngineTest, EmptySlotRefusesEveryBlockRequest) {
    ASSERT_TRUE(parseSlotList("0-3", state));
    EXPECT_EQ(send(req("z40422003C")),
              "\x15"
              "DC87\x04");
    EXPECT_EQ(writeBlocks(4, "11", std::vector<std::uint8_t>(30))[0],
              "\x15"
              "DC87\x04");
    EXPECT_EQ(send(req("z30400")),
              "\x15"
              "DC87\x04");
    EXPECT_EQ(send(req("z30300")), kAckZ);
}

// Builds a maintenance request for area 11: 32 zero bytes, a code at index 32, then its
// parameters. It is always longer than the 30 bytes of a basic block sent to the same area.
std::vector<std::uint8_t> maint(std::uint8_t code, std::vector<std::uint8_t> params) {
    std::vector<std::uint8_t> r(32, 0);
    r.push_back(code);
    r.insert(r.end(), params.begin(), params.end());
    return r;
}

// F1 stores the operation mode. F2 prepares a reply that is fetched through area 22, where the
// mode switch position, 6, is the last byte.
TEST_F(EngineTest, OperationModeWriteThenReadWithTheModeSwitch) {
    state.modeSwitch = 6;
    EXPECT_EQ(writeBlocks(1, "11", maint(0xF1, {1, 2, 1, 0, 0})), std::vector{kAckZ});
    EXPECT_EQ(state.slot[1].mode.location, 1);
    EXPECT_EQ(state.slot[1].mode.mode232, 2);
    EXPECT_EQ(state.slot[1].mode.channelOperation, 0);

    EXPECT_EQ(writeBlocks(1, "11", maint(0xF2, {0})), std::vector{kAckZ});
    EXPECT_EQ(send(req("z40122003C")), dataResponse(0x00, 0, {2, 1, 0, 6}));
    // The reply is read once; then "22" is the frame data again.
    EXPECT_EQ(send(req("z40122003C")), dataResponse(0x00, 0, {2, 0, 0, 0}));
}

// Three requests get code 03: F1 with parameters out of range, the unknown code F7, and F2 with a
// byte set among the 32 that must be zero.
TEST_F(EngineTest, OperationModeOutOfRangeIsRefused) {
    EXPECT_EQ(writeBlocks(1, "11", maint(0xF1, {0, 4, 0, 1, 0})),
              std::vector<std::string>{"\x15"
                                       "0363\x04"});
    EXPECT_EQ(writeBlocks(1, "11", maint(0xF7, {0})), std::vector<std::string>{"\x15"
                                                                               "0363\x04"});
    auto notZero = maint(0xF2, {0});
    notZero[3] = 1;
    EXPECT_EQ(writeBlocks(1, "11", notZero), std::vector<std::string>{"\x15"
                                                                      "0363\x04"});
}

// The text starts at offset 22, as in a library header, and ends at the first zero byte or at the
// end of the reply. A reply of 22 bytes or fewer gives an empty text.
std::string descriptionOf(const std::vector<std::uint8_t>& reply) {
    std::string s;
    for (std::size_t i = 22; i < reply.size() && reply[i] != 0; ++i) {
        s += static_cast<char>(reply[i]);
    }
    return s;
}

// F3 announces a library, which redirects the next write to area 22 from the frame data into the
// library store. F4 then prepares a description to be read through area 22: parameter 1 gives the
// library's, 2 the system's.
TEST_F(EngineTest, LibraryWriteGoesToFlashAndItsDescriptionReadsBack) {
    std::vector<std::uint8_t> lib(1000, 0x55);
    std::string sig = "QX&R SYS TARN";
    std::copy(sig.begin(), sig.end(), lib.begin());
    lib[13] = 0;
    // The header repeats what F3 announces below: type 4 and the size 0x03E8, low byte first,
    // which is 1000.
    lib[17] = 4;
    lib[18] = 0xE8;
    lib[19] = 0x03;
    std::string desc = "Modbus master library 1.2";
    std::fill(lib.begin() + 22, lib.begin() + 64, 0);
    std::copy(desc.begin(), desc.end(), lib.begin() + 22);

    EXPECT_EQ(writeBlocks(9, "11", maint(0xF3, {4, 0xE8, 0x03})), std::vector{kAckZ});
    auto answers = writeBlocks(9, "22", lib);
    // 1000 bytes make 16 full frames and one of 40.
    ASSERT_EQ(answers.size(), 17u);
    EXPECT_EQ(answers.back(), kAckZ);
    EXPECT_TRUE(state.slot[9].library.written);
    EXPECT_EQ(state.slot[9].library.type, 4);
    EXPECT_EQ(state.slot[9].library.image, lib);
    // The frame data of the side was not touched.
    EXPECT_EQ(state.slot[9].sides[0].image.size(), 4u);

    EXPECT_EQ(writeBlocks(9, "11", maint(0xF4, {1})), std::vector{kAckZ});
    std::string failure;
    int responses = 0;
    auto reply = readBlocks(9, "22", &failure, &responses);
    EXPECT_EQ(responses, 1);
    ASSERT_EQ(reply.size(), 60u);
    EXPECT_EQ(descriptionOf(reply), desc);

    EXPECT_EQ(writeBlocks(9, "11", maint(0xF4, {2})), std::vector{kAckZ});
    EXPECT_EQ(descriptionOf(readBlocks(9, "22", &failure)), state.osDescription);
}

// F3 announces 1000 bytes but only 500 follow, in 9 frames. The last one is refused and the
// library stays unwritten.
TEST_F(EngineTest, LibraryShorterThanItsHeaderSaysIsRefused) {
    writeBlocks(9, "11", maint(0xF3, {4, 0xE8, 0x03}));
    auto answers = writeBlocks(9, "22", std::vector<std::uint8_t>(500, 1));
    EXPECT_EQ(answers.back(),
              "\x15"
              "0363\x04");
    EXPECT_FALSE(state.slot[9].library.written);
}

TEST_F(EngineTest, ReceiveAreaWithoutTrafficAnswersAnEmptyBlock) {
    EXPECT_EQ(send(req("z40055003C")), dataResponse(0x00, 0, {}));
}

TEST(EngineTraffic, ReceiveAreaReturnsGeneratedFramesOfItsSide) {
    ModuleState state;
    FaultPlan faults;
    // The options switch off upper-case echo and generate a frame every 100 ms.
    ProtocolEngine engine(state, faults, EngineOptions{false, 100});
    engine.receive(req("z40366003C"), 0);
    engine.takeOutputs();
    // By 250 ms two periods have passed, so frames 0 and 1 are due. The numbering starts at 0
    // because the request at time 0 took none.
    engine.receive(req("z40366003C"), 250);
    auto out = engine.takeOutputs();
    ASSERT_EQ(out.size(), 1u);
    std::string expected;
    for (std::uint32_t i = 0; i < 2; ++i) {
        expected += trafficFrame(3, 1, i);
    }
    std::vector<std::uint8_t> bytes(expected.begin(), expected.end());
    EXPECT_EQ(out[0].bytes, dataResponse(0x00, 0, bytes));
    // The sum works as in a request: the nine characters of D03B00000 add up to 0x1D9, and D9 is
    // sent.
    EXPECT_EQ(trafficFrame(3, 1, 0),
              "\x02"
              "D03B00000"
              "D9"
              "\x03\r");
}

// --- Faults ---------------------------------------------------------------------------

struct FaultCase {
    const char* name;
    std::string fault;
    std::string request;
    std::string answer;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class FaultAnswerTest : public EngineTest, public ::testing::WithParamInterface<FaultCase> {};

// The fault is added after the engine was built and still applies, because the engine consults the
// fixture's plan with each request.
TEST_P(FaultAnswerTest, ChangesTheAnswerAsTold) {
    std::string error;
    auto f = parseFault(GetParam().fault, error);
    ASSERT_TRUE(f) << error;
    faults.add(*f);
    EXPECT_EQ(send(GetParam().request), GetParam().answer);
}

// The bcc fault adds one to the right sum, for refusals too: 87 becomes 88. With echo, y and z
// answer for each other and v turns into V, each with a matching sum. With inflate=C8 the response
// claims 200 bytes but sends 4, and its sum, 37, fits the false length. With truncate it still
// claims four bytes but stops after 0200.
INSTANTIATE_TEST_SUITE_P(
    Golden, FaultAnswerTest,
    ::testing::Values(FaultCase{"silent", "connect:silent", "\x02yCFF48\x03", ""},
                      FaultCase{"nak", "stop:nak=4B", req("z10000"),
                                "\x15"
                                "4B76\x04"},
                      FaultCase{"echoZ", "stop:echo", req("z10000"), "\x06y79\x04"},
                      FaultCase{"echoY", "connect:echo", "\x02yCFF48\x03", "\x06z7A\x04"},
                      FaultCase{"echoV", "cpu:echo", "\x02v0A6\x03", "\x06V56\x04"},
                      FaultCase{"bccShort", "run:bcc", req("z30000"), "\x06z7B\x04"},
                      FaultCase{"bccNak", "run:bcc", req("z33800"),
                                "\x15"
                                "DC88\x04"},
                      FaultCase{"noEot", "run:noeot", req("z30000"), "\x06z7A\x03\x04"},
                      FaultCase{"dropEot", "run:dropeot", req("z30000"), "\x06z7A"},
                      FaultCase{"garbage", "disconnect:garbage=3", "\x02yDFF49\x03", "?5M\x04"},
                      FaultCase{"bccData", "read:bcc", "\x02z40022003C48\x03",
                                "\x06z0000040200000021\x04"},
                      FaultCase{"inflate", "read:inflate=C8", "\x02z40022003C48\x03",
                                "\x06z0000C80200000037\x04"},
                      FaultCase{"empty", "read:empty", "\x02z40022003C48\x03", "\x06z0000009A\x04"},
                      FaultCase{"truncate", "read:truncate", "\x02z40022003C48\x03",
                                "\x06z000004"
                                "0200\x04"},
                      FaultCase{"areaMatches", "read.22:nak=03", "\x02z40022003C48\x03",
                                "\x15"
                                "0363\x04"},
                      FaultCase{"areaDiffers", "read.44:nak=03", "\x02z40022003C48\x03",
                                "\x06z0000040200000020\x04"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineTest, GarbageNeverHoldsAnAnswerCharacter) {
    std::string error;
    faults.add(*parseFault("connect:garbage=200", error));
    std::string a = send("\x02yCFF48\x03");
    // 200 garbage characters and the closing EOT; the loop leaves out that last one.
    ASSERT_EQ(a.size(), 201u);
    EXPECT_EQ(a.back(), kEot);
    for (std::size_t i = 0; i + 1 < a.size(); ++i) {
        ASSERT_NE(a[i], kAck);
        ASSERT_NE(a[i], kNak);
        ASSERT_NE(a[i], kEot);
    }
}

// 200 bytes take four frames. For a block write, #3 counts the frames within one transfer, not all
// write requests.
TEST_F(EngineTest, FaultOnOneFrameOfATransferOnly) {
    std::string error;
    faults.add(*parseFault("write.22#3:silent", error));
    auto img = image(200);
    auto answers = writeBlocks(0, "22", img);
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_EQ(answers[0], kAckZ);
    EXPECT_EQ(answers[1], kAckZ);
    EXPECT_EQ(answers[2], "");
    // The module dropped the transfer with the unanswered frame.
    EXPECT_EQ(answers[3],
              "\x15"
              "0262\x04");
    EXPECT_EQ(state.slot[0].sides[0].image.size(), 4u);

    // A new transfer counts its frames from 1 again; the basic area is not affected.
    answers = writeBlocks(0, "22", image(100));
    EXPECT_EQ(answers, (std::vector<std::string>{kAckZ, kAckZ}));
}

// For short requests the number counts those of the same kind since the start, so only the second
// connect is refused.
TEST_F(EngineTest, FaultOnTheNthRequestOfAKind) {
    std::string error;
    faults.add(*parseFault("connect#2:nak=DC", error));
    EXPECT_EQ(send("\x02yCFF48\x03"), "\x06y79\x04");
    EXPECT_EQ(send("\x02yCFF48\x03"),
              "\x15"
              "DC87\x04");
    EXPECT_EQ(send("\x02yCFF48\x03"), "\x06y79\x04");
}

TEST_F(EngineTest, DelayedAnswerIsReadyLater) {
    std::string error;
    faults.add(*parseFault("stop:delay=1500", error));
    EXPECT_EQ(send(req("z10000"), 200), kAckZ);
    // The engine does not wait: it hands the answer over at once, marked ready at 200 + 1500.
    EXPECT_EQ(lastReady, 1700u);
}

// The helper goes on sending after the close, so only the first two answers are compared.
TEST_F(EngineTest, CloseFaultEndsTheLineWithoutAnAnswer) {
    std::string error;
    faults.add(*parseFault("write#2:close", error));
    auto answers = writeBlocks(0, "22", image(200));
    EXPECT_EQ(answers[0], kAckZ);
    EXPECT_EQ(answers[1], "");
    EXPECT_TRUE(closed);
}

// The fault spoils the answer after the request has been carried out, so the tool sees a wrong sum
// although the data is stored.
TEST_F(EngineTest, CorruptedAnswerStillStoresTheData) {
    std::string error;
    faults.add(*parseFault("write.11:bcc", error));
    std::vector<std::uint8_t> basic(30, 0x42);
    EXPECT_EQ(writeBlocks(0, "11", basic)[0], "\x06z7B\x04");
    EXPECT_EQ(state.slot[0].sides[0].basic[0], 0x42);
}

// Two requests in one piece give two separate answers. The sums follow the upper-case letters: Z
// is 5A and Y is 59.
TEST_F(EngineTest, UpperCaseEchoWhenAsked) {
    ProtocolEngine upper(state, faults, EngineOptions{true, 0});
    upper.receive(req("z10000") + "\x02yCFF48\x03", 0);
    auto out = upper.takeOutputs();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].bytes, "\x06Z5A\x04");
    EXPECT_EQ(out[1].bytes, "\x06Y59\x04");
}

}  // namespace
}  // namespace tarn::sim::test
