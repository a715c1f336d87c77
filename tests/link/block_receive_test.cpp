/*
 * Runs receiveBlocks against a scripted port and checks the requests it wrote, the rates and
 * message boxes it showed, and the document it left. serve() cuts a block into numbered data
 * responses, so a test only has to choose the bytes, while port.answer() takes single hand-made
 * responses. A request body is z4, then slot, area, sequence and 3C, with the numbers in hex.
 * Areas 11 and 33 fill the thirty-byte basic block, and 22 and 44 carry a whole image. Where the
 * document must survive a failure, the test compares it with a copy taken beforehand.
 */
#include <gtest/gtest.h>

#include "link/block_transfer.h"
#include "link/link_codec.h"
#include "link/link_fixture.h"
#include "support/frame_fixtures.h"

namespace tarn {
namespace {

using test::ack;
using test::dataResponseText;
using test::nak;

struct BlockReceiveTest : test::LinkFixture {
    FrameDocument doc = test::filledDocument();

    // The module answers every read request with the next piece of `block`.
    void serve(std::vector<std::uint8_t> block, std::size_t piece = 60) {
        // Offset and sequence live behind shared pointers because the lambda captures by copy and
        // may itself be copied; this way they still advance from one request to the next.
        auto offset = std::make_shared<std::size_t>(0);
        auto seq = std::make_shared<int>(0);
        port.responder = [=](const std::vector<std::uint8_t>&) {
            std::size_t n = std::min(piece, block.size() - *offset);
            // More is announced only while bytes remain after this piece. 114 bytes go out as 60
            // and 54, and with exactly 120 the second full piece is already the last, so no empty
            // response follows.
            bool more = *offset + n < block.size();
            std::span<const std::uint8_t> data(block.data() + *offset, n);
            *offset += n;
            std::string r = dataResponseText(more, (*seq)++, data);
            return std::optional<test::Reply>(test::Reply{{3, r}});
        };
    }
};

// Slot 4 and area 33 give the request z40433003C, with sequence 00 and 3C for 60 bytes. Thirty
// bytes answer it in one response, so the rate goes straight to 30 * 100 / 30 = 100.
TEST_F(BlockReceiveTest, BasicParametersReplaceHeaderBytes2To31) {
    std::vector<std::uint8_t> basic(30);
    for (int i = 0; i < 30; ++i) {
        basic[i] = static_cast<std::uint8_t>(0xA0 + i);
    }
    port.answer(dataResponseText(false, 0, basic), 10);
    const FrameDocument before = doc;
    ASSERT_TRUE(receiveBlocks(ctx, doc, 4, "33"));
    EXPECT_EQ(port.bodies(), std::vector<std::string>{"z40433003C"});
    EXPECT_EQ(ui.rates, std::vector<int>{100});
    EXPECT_TRUE(std::equal(basic.begin(), basic.end(), doc.basicBlock().begin()));
    // Patching just the basic block into the copy and comparing whole documents also catches a
    // write outside those thirty bytes.
    FrameDocument expected = before;
    std::copy(basic.begin(), basic.end(), expected.basicBlock().begin());
    EXPECT_EQ(doc, expected);
    EXPECT_EQ(ui.workingOpened, std::vector<std::string>{"Receiving|Receiving Data......"});
    EXPECT_EQ(ui.workingClosed, 1);
    EXPECT_TRUE(ui.messages.empty());
}

// The 114 bytes need two requests. The rate is measured against the image length 112, which leaves
// out two bytes of the block: 60 * 100 / 112 = 53 and 114 * 100 / 112 = 101, so it may end above
// 100.
TEST_F(BlockReceiveTest, SmallImageComesBackInRecordZero) {
    FrameDocument source;
    auto image = test::smallImage(&source);
    ASSERT_EQ(image.size(), 114u);
    serve(image);
    ASSERT_TRUE(receiveBlocks(ctx, doc, 0, "22"));
    EXPECT_EQ(ui.rates, (std::vector<int>{53, 101}));
    EXPECT_EQ(port.bodies(), (std::vector<std::string>{"z40022003C", "z40022013C"}));
    EXPECT_EQ(doc.imageLength(), 112);
    EXPECT_EQ(doc.frameCount(), 1);
    // The entry was made from record 5 of the source but lands in record 0, so its place in the
    // document is not carried over. The slot, in contrast, keeps its index 3.
    ConstRecordView got = doc.record(0);
    ConstRecordView want = source.record(5);
    EXPECT_EQ(got.name(), "F5");
    EXPECT_EQ(got.segmentCount(), 1);
    EXPECT_EQ(got.slot(3).index(), 3);
    EXPECT_TRUE(std::ranges::equal(got.slot(3).bytes(), want.slot(3).bytes()));
    EXPECT_TRUE(std::ranges::equal(got.tail(), want.tail()));
    EXPECT_TRUE(std::ranges::equal(got.bcc().bytes(), want.bcc().bytes()));
    EXPECT_TRUE(std::ranges::equal(got.responseNameBytes(), want.responseNameBytes()));
    EXPECT_TRUE(std::ranges::equal(got.header(), want.header()));
    // Record 5 and the other slots are cleared.
    EXPECT_FALSE(doc.record(5).isDefined());
    EXPECT_EQ(doc.record(0).slot(0).index(), kSlotUnused);
    EXPECT_TRUE(doc.record(0).slot(0).isNull());
}

// 24068 bytes are 401 full pieces and 8 more bytes, hence 402 requests. The sequence counts from 0
// to 99 and is written in hex, so request 99 carries 63 and request 100 starts again at 00. Slot
// 55 appears as 37 for the same reason.
TEST_F(BlockReceiveTest, LargestImageRoundTripsWithSequenceWrap) {
    FrameDocument source;
    auto image = test::largestImage(&source);
    ASSERT_EQ(image.size(), 24068u);
    serve(image);
    ASSERT_TRUE(receiveBlocks(ctx, doc, 55, "44"));
    const auto bodies = port.bodies();
    ASSERT_EQ(bodies.size(), 402u);
    EXPECT_EQ(bodies[99], "z43744633C");
    EXPECT_EQ(bodies[100], "z43744003C");
    EXPECT_EQ(ui.rates.back(), 100);
    for (int i = 0; i < kRecordCount; ++i) {
        EXPECT_TRUE(std::ranges::equal(doc.record(i).bytes(), source.record(i).bytes())) << i;
    }
    EXPECT_EQ(doc.imageLength(), 24066);
    EXPECT_EQ(doc.frameCount(), 64);
}

// The receive loop for blocks of every size that matters: requests numbered 0.. (wrapping
// after 99), one data response each, until the one whose flag is "00".
class ReceiveSizes : public BlockReceiveTest, public ::testing::WithParamInterface<std::size_t> {};

// The flag in the response, not the area, decides how long the receiver goes on asking. The first
// thirty bytes end up in the basic block, and the surplus raises no message.
TEST_P(ReceiveSizes, RequestsUntilTheLastBlock) {
    const std::size_t size = GetParam();
    std::vector<std::uint8_t> block(size);
    for (std::size_t i = 0; i < size; ++i) {
        block[i] = static_cast<std::uint8_t>(i * 3 + 1);
    }
    serve(block);
    ASSERT_TRUE(receiveBlocks(ctx, doc, 9, "11"));
    const auto bodies = port.bodies();
    // Rounds up: 60 bytes take 119 / 60 = 1 request, 61 take 2 and 6001 take 101.
    const std::size_t requests = (size + 59) / 60;
    ASSERT_EQ(bodies.size(), requests);
    for (std::size_t i = 0; i < requests; ++i) {
        const std::uint8_t seq = static_cast<std::uint8_t>(i % 100);
        EXPECT_EQ(bodies[i], "z40911" + test::hexText({&seq, 1}) + "3C") << i;
    }
    ASSERT_EQ(ui.rates.size(), requests);
    // For a basic area the rate is measured against thirty bytes and is not capped: 61 bytes end
    // at 6100 / 30 = 203.
    EXPECT_EQ(ui.rates.back(), static_cast<int>(size * 100 / 30));
    EXPECT_TRUE(std::equal(block.begin(), block.begin() + 30, doc.basicBlock().begin()));
    EXPECT_TRUE(ui.messages.empty());
}

// 30 just fills the basic block, 60 and 120 end on a full piece, 61 leaves one byte for a second
// piece, 6001 makes the sequence wrap, and 24068 is the size of the largest image.
INSTANTIATE_TEST_SUITE_P(Sizes, ReceiveSizes, ::testing::Values(30, 60, 61, 120, 6001, 24068));

// The BCC is the low byte of the sum of the character codes from z to the last data digit, here
// 2A1 in hex. Both answers show the rate 2 * 100 / 30 = 6, so it appears even for a block that is
// then refused.
TEST_F(BlockReceiveTest, DataResponseWithItsExactBcc) {
    // Two data bytes 1A FF, sequence 07, last block: BCC A1. Basic parameters need 30
    // bytes, so this short block is refused after the BCC passed; a wrong BCC is not.
    port.answer("\x06z0007021AFFA1\x04");
    EXPECT_FALSE(receiveBlocks(ctx, doc, 0, "11"));
    port.answer("\x06z0007021AFFA2\x04");
    EXPECT_FALSE(receiveBlocks(ctx, doc, 0, "11"));
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0], infoBox("Receive data is invalid.", "Communication Error"));
    EXPECT_EQ(ui.messages[1], infoBox("BCC is incorrect. ", "Communication Error"));
    EXPECT_EQ(ui.rates, (std::vector<int>{6, 6}));
}

TEST_F(BlockReceiveTest, LowerCaseBlockLengthIsAccepted) {
    std::vector<std::uint8_t> basic(30, 0x42);
    std::string r = dataResponseText(false, 0, basic);
    ASSERT_EQ(r.substr(6, 2), "1E");
    // Turning E into e adds 20 hex to the character sum, so the old BCC no longer fits. Without
    // the new one the test would end in the BCC message.
    r[7] = 'e';
    // The BCC covers the characters as sent.
    std::uint8_t sum = 0;
    // The sum leaves out the leading control character, the two BCC digits and the closing control
    // character.
    for (std::size_t i = 1; i < r.size() - 3; ++i) {
        sum = static_cast<std::uint8_t>(sum + static_cast<std::uint8_t>(r[i]));
    }
    auto pair = encodeHexPair(sum);
    r[r.size() - 3] = pair[0];
    r[r.size() - 2] = pair[1];
    port.answer(r);
    ASSERT_TRUE(receiveBlocks(ctx, doc, 0, "11"));
    EXPECT_EQ(doc.station(), 0x42);
}

struct Refusal {
    const char* what;
    std::string response;
    std::string text;
    std::string caption;
};

class ReceiveRefusals : public BlockReceiveTest, public ::testing::WithParamInterface<Refusal> {};

// A refusal ends the exchange at once, with neither a retry nor a cancel frame, hence the single
// body on the port.
TEST_P(ReceiveRefusals, OneMessageAndTheDocumentUntouched) {
    const Refusal& c = GetParam();
    port.answer(c.response);
    const FrameDocument before = doc;
    EXPECT_FALSE(receiveBlocks(ctx, doc, 0, "22")) << c.what;
    ASSERT_EQ(ui.messages.size(), 1u) << c.what;
    EXPECT_EQ(ui.messages[0], infoBox(c.text, c.caption)) << c.what;
    EXPECT_EQ(doc, before) << c.what;
    EXPECT_EQ(port.bodies().size(), 1u);
    EXPECT_EQ(ui.workingClosed, 1);
}

const std::vector<std::uint8_t> kSome{0x10, 0x00, 0x01, 0x02};

// Swaps the second BCC digit for a different hex digit, so the response stays well formed and
// fails only in the comparison.
std::string withBadBcc() {
    std::string r = dataResponseText(false, 0, kSome);
    r[r.size() - 2] = r[r.size() - 2] == '0' ? '1' : '0';
    return r;
}

// Two rows fix the order of the checks. 3D announces 61 bytes and 61 follow, so the limit of 60 is
// what is broken; the next row announces 6 bytes and brings 4. Both end in 00 although their sums
// give 91 and 24, and still the length is reported, not the BCC.
INSTANTIATE_TEST_SUITE_P(
    Table, ReceiveRefusals,
    ::testing::Values(
        Refusal{"nak 01", nak("01xx"), "Error Message 0x01 occured ", "Response NAK"},
        Refusal{"nak 02", nak("02xx"), "Error Message 0x02 occured ", "Response NAK"},
        Refusal{"nak 03", nak("03xx"), "Error Message 0x03 occured ", "Response NAK"},
        Refusal{"nak DC", nak("DCxx"), "Invalid Slot Number!", "Response NAK"},
        Refusal{"nak 4B not in this table", nak("4Bxx"), "NAK occured !!", "Response NAK"},
        Refusal{"nak 49 not in this table", nak("49xx"), "NAK occured !!", "Response NAK"},
        Refusal{"nak 4A short", nak("4A"), "EOT : No response !!", "Response NAK"},
        Refusal{"stx", "\x02z\x04", "Unknown Response", "Communication Error"},
        Refusal{"bcc", withBadBcc(), "BCC is incorrect. ", "Communication Error"},
        Refusal{"more than 60 announced",
                "\x06z0000"
                "3D" +
                    std::string(122, '0') + "00\x04",
                "Receive data is invalid.", "Communication Error"},
        Refusal{"fewer than announced",
                "\x06z000006"
                "1000010200\x04",
                "Receive data is invalid.", "Communication Error"},
        Refusal{"cut after the header", "\x06z00\x04", "Receive data is invalid.",
                "Communication Error"}));

// The first 60 bytes arrive properly and announce more, then the module falls silent. Those bytes
// must not show in the document, so received data may be stored there only once the last block is
// in.
TEST_F(BlockReceiveTest, TimeOutOnALaterResponseLeavesTheDocument) {
    const FrameDocument before = doc;
    port.answer(dataResponseText(true, 0, std::vector<std::uint8_t>(60, 0x11)));
    port.answerNothing();
    EXPECT_FALSE(receiveBlocks(ctx, doc, 0, "22"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], infoBox(test::timeOutText(), "No Response"));
    EXPECT_EQ(doc, before);
}

TEST_F(BlockReceiveTest, MoreThanADocumentIsRefused) {
    // A module that never stops saying "more".
    port.responder = [](const std::vector<std::uint8_t>&) {
        // Sequence 0 is repeated in every response and the receiver goes on regardless, so the
        // size check is what ends the loop, at 24060 + 60 = 24120.
        return std::optional<test::Reply>(
            test::Reply{{1, dataResponseText(true, 0, std::vector<std::uint8_t>(60, 0x01))}});
    };
    const FrameDocument before = doc;
    EXPECT_FALSE(receiveBlocks(ctx, doc, 0, "22"));
    // 401 blocks fill 24060 bytes; the 402nd would pass 24100.
    EXPECT_EQ(port.bodies().size(), 402u);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], infoBox("Receive data is invalid.", "Communication Error"));
    EXPECT_EQ(doc, before);
}

// make is a plain function pointer, which the capture-free lambdas below convert to, so an image
// is built only when its test runs.
struct BadImage {
    const char* what;
    std::vector<std::uint8_t> (*make)();
};

class InvalidImages : public BlockReceiveTest, public ::testing::WithParamInterface<BadImage> {};

// serve() wraps the image in well-formed responses, so the refusal has to come from the contents.
// The image must be checked as a whole before any entry is stored, or a late error would leave a
// half-filled document.
TEST_P(InvalidImages, AreRefusedAndLeaveTheDocument) {
    serve(GetParam().make());
    const FrameDocument before = doc;
    EXPECT_FALSE(receiveBlocks(ctx, doc, 0, "44")) << GetParam().what;
    ASSERT_EQ(ui.messages.size(), 1u) << GetParam().what;
    EXPECT_EQ(ui.messages[0], infoBox("Receive data is invalid.", "Communication Error"));
    EXPECT_EQ(doc, before) << GetParam().what;
}

// Offsets into the small image: the entry begins at 4, its slot block at 36.
INSTANTIATE_TEST_SUITE_P(Cases, InvalidImages,
                         ::testing::Values(BadImage{"slot index 8",
                                                    [] {
                                                        auto im = test::smallImage();
                                                        // Slot indexes run from 0 to 7, so 8 is the first
                                                        // one out of range. The index is little-endian, and
                                                        // this sets its low byte.
                                                        im[36] = 8;
                                                        return im;
                                                    }},
                                           BadImage{"slot index 999",
                                                    [] {
                                                        auto im = test::smallImage();
                                                        writeU16le(im.data() + 36, 999);
                                                        return im;
                                                    }},
                                           BadImage{"frame count 65",
                                                    [] {
                                                        auto im = test::largestImage();
                                                        writeU16le(im.data() + 2, 65);
                                                        return im;
                                                    }},
                                           BadImage{"second entry missing",
                                                    [] {
                                                        auto im = test::smallImage();
                                                        // The 114 bytes hold a single entry, so a loop that
                                                        // went by the count alone would read past them.
                                                        writeU16le(im.data() + 2, 2);
                                                        return im;
                                                    }},
                                           BadImage{"slot blocks run past the end",
                                                    [] {
                                                        auto im = test::smallImage();
                                                        // Offset 28 of the entry holds its number of slot
                                                        // blocks. Three is an allowed number, but the small
                                                        // image has just one block.
                                                        writeU16le(im.data() + 4 + 28, 3);
                                                        return im;
                                                    }},
                                           BadImage{"nine slot blocks",
                                                    [] {
                                                        auto im = test::largestImage();
                                                        // In the largest image enough bytes follow for a
                                                        // ninth block to be read, so a length check would
                                                        // not notice; the number itself has to be limited to
                                                        // 8.
                                                        writeU16le(im.data() + 4 + 28, 9);
                                                        return im;
                                                    }},
                                           BadImage{"shorter than its head", [] {
                                                        // The first entry begins at 4, so one byte cannot
                                                        // hold the head, and the size must be checked before
                                                        // the head is read.
                                                        return std::vector<std::uint8_t>{0x01};
                                                    }}));

TEST_F(BlockReceiveTest, FewerThanThirtyBasicBytesAreRefused) {
    port.answer(dataResponseText(false, 0, std::vector<std::uint8_t>(20, 0x33)));
    const FrameDocument before = doc;
    EXPECT_FALSE(receiveBlocks(ctx, doc, 0, "11"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Receive data is invalid.");
    EXPECT_EQ(doc, before);
}

TEST_F(BlockReceiveTest, CancelDuringTheFirstResponseSendsTheCancelRequest) {
    serve(test::smallImage());
    // The UI is served once before each request, so call 2 falls between the first response and
    // the second request. That request then goes out with * in place of 4 and is otherwise
    // unchanged.
    ui.onServe = [&](int call) {
        if (call == 2) {
            ui.pressCancel();
        }
    };
    const FrameDocument before = doc;
    EXPECT_FALSE(receiveBlocks(ctx, doc, 0, "22"));
    EXPECT_EQ(port.bodies(), (std::vector<std::string>{"z40022003C", "z*0022013C"}));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(doc, before);
    EXPECT_EQ(ui.workingClosed, 1);
}

// The cancel is seen before the first request, so the cancel request is the only frame and takes
// sequence 00.
TEST_F(BlockReceiveTest, CancelOnABasicAreaUsesTheParenthesis) {
    ui.onServe = [&](int call) {
        if (call == 1) {
            ui.pressCancel();
        }
    };
    EXPECT_FALSE(receiveBlocks(ctx, doc, 2, "11"));
    EXPECT_EQ(port.bodies(), std::vector<std::string>{"z)0211003C"});
}

TEST_F(BlockReceiveTest, CancelDuringTheLastResponseHasNoEffect) {
    serve(test::smallImage());
    // With two frames written, the awaited response is the last one. No further request follows
    // that could become a cancel, so the image is stored as usual.
    port.onWait = [&] {
        if (port.frames().size() == 2) {
            ui.pressCancel();
        }
    };
    EXPECT_TRUE(receiveBlocks(ctx, doc, 0, "22"));
    EXPECT_EQ(port.bodies().size(), 2u);
    EXPECT_EQ(doc.record(0).name(), "F5");
}

TEST_F(BlockReceiveTest, RefusedWhileAnotherExchangeRuns) {
    LinkContext running(port, clock, ui, busy);
    // The guard takes the shared busy flag and is a named local so that it lives through the call.
    // receiveBlocks must give up before it opens the dialog or writes a byte.
    ExchangeGuard holding(running);
    const FrameDocument before = doc;
    EXPECT_FALSE(receiveBlocks(ctx, doc, 0, "22"));
    EXPECT_TRUE(port.written.empty());
    EXPECT_TRUE(ui.workingOpened.empty());
    EXPECT_EQ(doc, before);
}

}  // namespace
}  // namespace tarn
