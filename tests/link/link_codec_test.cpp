/*
 * Pins the text form of the link's messages. Bytes become hex pairs, body builders join such pairs
 * into request bodies, and the framing step wraps a body in 0x02, its two-character check sum and
 * 0x03. The tests climb in that order, from pairs to sum to bodies to whole frames, and end by
 * sending one frame through a scripted port. A failure in an early test therefore tends to explain
 * the ones after it.
 */
#include "link/link_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scripted_port.h"

namespace tarn {
namespace {

std::string frameText(std::string_view body) {
    auto bytes = requestFrameBytes(body);
    return std::string(bytes.begin(), bytes.end());
}

std::string hexPair(std::uint8_t v) {
    auto p = encodeHexPair(v);
    return std::string(p.begin(), p.end());
}

TEST(HexPair, EncodesUpperCaseHighNibbleFirst) {
    EXPECT_EQ(hexPair(0x1A), "1A");
    EXPECT_EQ(hexPair(60), "3C");
    EXPECT_EQ(hexPair(0x00), "00");
    EXPECT_EQ(hexPair(0xFF), "FF");
    EXPECT_EQ(hexPair(0x9F), "9F");
}

TEST(HexPair, StandardDecodeInvertsEncodeForEveryByte) {
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
    // end.
    for (int v = 0; v < 256; ++v) {
        auto p = encodeHexPair(static_cast<std::uint8_t>(v));
        EXPECT_EQ(decodeHexPair(p[0], p[1]), v);
        EXPECT_EQ(decodeLengthPair(p[0], p[1]), v);
    }
}

TEST(HexPair, OnlyTheLenientDecoderReadsLowerCase) {
    EXPECT_EQ(decodeLengthPair('3', 'c'), 60);
    EXPECT_EQ(decodeLengthPair('3', 'C'), 60);
    EXPECT_EQ(decodeLengthPair('f', 'f'), 255);
    // The standard decoder ORs the digits: "1c" gives 0x3C there, 0x1C when lenient.
    EXPECT_EQ(decodeLengthPair('1', 'c'), 0x1C);
    EXPECT_EQ(decodeHexPair('1', 'c'), 0x3C);
}

TEST(LinkBcc, SumWrapsModulo256) {
    EXPECT_EQ(linkBcc(std::string_view("yCFF")), 0x48);  // 0x148
    EXPECT_EQ(linkBcc(std::string_view("")), 0);
    // A data response's BCC covers the echo letter through the last data character.
    EXPECT_EQ(linkBcc(std::string_view("z0007021AFF")), 0xA1);
}

// Every frame example: the exact bytes on the wire.
struct GoldenFrame {
    const char* what;
    std::string body;
    std::string wire;
};

class GoldenFrames : public ::testing::TestWithParam<GoldenFrame> {};

TEST_P(GoldenFrames, WireBytes) {
    const GoldenFrame& g = GetParam();
    EXPECT_EQ(frameText(g.body), g.wire) << g.what;
}

const std::vector<std::uint8_t> kTwoBytes{0x1A, 0xFF};

// The sum runs over the body alone, without 0x02 or 0x03: "z30301" adds up to 0x171, so "71" is
// sent. The \x02 escapes end where they should because y, v and z are not hex digits; a body
// starting with a to f would be swallowed into the escape.
INSTANTIATE_TEST_SUITE_P(
    Examples, GoldenFrames,
    ::testing::Values(GoldenFrame{"connect", connectionBody('C'), "\x02yCFF48\x03"},
                      GoldenFrame{"disconnect", connectionBody('D'), "\x02yDFF49\x03"},
                      GoldenFrame{"cpu A", cpuSelectBody(CpuChoice::A), "\x02v0A6\x03"},
                      GoldenFrame{"cpu B", cpuSelectBody(CpuChoice::B), "\x02v1A7\x03"},
                      GoldenFrame{"run slot 3 rs422", runBody(3, 422), "\x02z3030171\x03"},
                      GoldenFrame{"stop slot 0 rs232", stopBody(0, 232), "\x02z100006B\x03"},
                      GoldenFrame{"block write", blockWriteBody('2', 0, "11", false, 0, kTwoBytes),
                                  "\x02z200110000021AFF8E\x03"},
                      GoldenFrame{"block read", blockReadBody('4', 10, "22", 5),
                                  "\x02z40A22053C5E\x03"}));

TEST(FrameBodies, FieldsInOrder) {
    EXPECT_EQ(runBody(3, 422), "z30301");
    EXPECT_EQ(stopBody(0, 232), "z10000");
    EXPECT_EQ(stopBody(55, 232), "z13700");
    EXPECT_EQ(blockReadBody('4', 10, "22", 5), "z40A22053C");
    std::vector<std::uint8_t> sixty(60, 0xAB);
    // After "z2" come slot 55 as "37", area "44", "11" for the true flag, sequence 99 as "63" and
    // length 60 as "3C": 12 characters, then two for each data byte.
    std::string body = blockWriteBody('2', 55, "44", true, 99, sixty);
    EXPECT_EQ(body.substr(0, 12),
              "z237441163"
              "3C");
    EXPECT_EQ(body.size(), 12u + 120u);
}

TEST(FrameBodies, CancelCodeDependsOnArea) {
    EXPECT_EQ(transferCancelCode("11"), ')');
    EXPECT_EQ(transferCancelCode("33"), ')');
    EXPECT_EQ(transferCancelCode("22"), '*');
    EXPECT_EQ(transferCancelCode("44"), '*');
    EXPECT_EQ(blockWriteBody(transferCancelCode("22"), 0, "22", false, 1, kTwoBytes).substr(0, 2),
              "z*");
    EXPECT_EQ(blockReadBody(transferCancelCode("33"), 0, "33", 1).substr(0, 2), "z)");
}

TEST(FrameBodies, SequenceWrapsAfter99) {
    EXPECT_EQ(nextSequence(0), 1);
    EXPECT_EQ(nextSequence(98), 99);
    EXPECT_EQ(nextSequence(99), 0);
}

// The caller passes the bare body; the check sum "5E" (0x25E modulo 256) and both control bytes
// are added on sending, and bodies() takes them off again.
TEST(SendRequestFrame, WritesTheWholeFrameInOrder) {
    test::VirtualClock clock;
    test::ScriptedPort port(clock);
    sendRequestFrame(port, "z40A22053C");
    EXPECT_EQ(port.writtenText(), "\x02z40A22053C5E\x03");
    ASSERT_EQ(port.bodies().size(), 1u);
    EXPECT_EQ(port.bodies()[0], "z40A22053C");
}

}  // namespace
}  // namespace tarn
