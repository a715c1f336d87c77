/*
 * Turns numbers into hex pairs and back, builds the request bodies, and wraps a body into STX,
 * body, BCC pair and ETX. A caller builds a body first and passes it to sendRequestFrame, which
 * empties the receive queue and then writes the finished frame. The builders check nothing: slot,
 * sequence number and data size are cut to 8 bits, so callers must keep them in range. No state is
 * kept between calls.
 */
#include "link/link_codec.h"

#include "link/area_codes.h"
#include "serial/link_port.h"
#include "text/hex_text.h"

namespace tarn {

namespace {

// Takes '0' to '9' and 'A' to 'F' without checking: 'A' (0x41) gives 10, but 'a' (0x61) gives 42,
// which is no digit.
std::uint8_t standardDigit(std::uint8_t c) {
    return static_cast<std::uint8_t>(c < 0x40 ? c - 0x30 : c - 0x37);
}

// Letters past F are not rejected either: 'c' gives 12, 'g' gives 16.
std::uint8_t lenientDigit(std::uint8_t c) {
    if (c >= 'a' && c <= 'z') {
        return static_cast<std::uint8_t>(c - 0x57);
    }
    if (c >= 'A' && c <= 'Z') {
        return static_cast<std::uint8_t>(c - 0x37);
    }
    return static_cast<std::uint8_t>(c - 0x30);
}

// Continuation flag of a block write frame: more than one frame's data remained before it.
constexpr std::string_view kMoreFollows = "11";
constexpr std::string_view kLastBlock = "00";

void appendPair(std::string& out, std::uint8_t value) {
    auto pair = encodeHexPair(value);
    out.push_back(pair[0]);
    out.push_back(pair[1]);
}

// Any channel other than 422 is sent as "00".
std::string channelField(int channel) {
    return channel == 422 ? "01" : "00";
}

// Slot 2 with channel 422 and code '3' gives "z30201".
std::string channelBody(char code, int slot, int channel) {
    std::string body{'z', code};
    appendPair(body, static_cast<std::uint8_t>(slot));
    return body + channelField(channel);
}

}  // namespace

std::array<char, 2> encodeHexPair(std::uint8_t value) {
    return hexPair(value);
}

// "3C" gives 0x30 | 12 = 60. A lower-case "3c" gives 0x30 | 0x2A = 58, so lengths go through
// decodeLengthPair.
std::uint8_t decodeHexPair(std::uint8_t high, std::uint8_t low) {
    return static_cast<std::uint8_t>((standardDigit(high) << 4) | standardDigit(low));
}

std::uint8_t decodeLengthPair(std::uint8_t high, std::uint8_t low) {
    return static_cast<std::uint8_t>(lenientDigit(high) * 16 + lenientDigit(low));
}

// The sum wraps at 256: "yCFF" adds up to 0x148 and gives 0x48.
std::uint8_t linkBcc(std::span<const std::uint8_t> chars) {
    std::uint8_t sum = 0;
    for (std::uint8_t c : chars) {
        sum = static_cast<std::uint8_t>(sum + c);
    }
    return sum;
}

std::uint8_t linkBcc(std::string_view chars) {
    return linkBcc(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(chars.data()), chars.size()));
}

std::vector<std::uint8_t> requestFrameBytes(std::string_view body) {
    std::vector<std::uint8_t> frame;
    frame.reserve(body.size() + 4);
    frame.push_back(kStx);
    frame.insert(frame.end(), body.begin(), body.end());
    // The BCC covers the body alone, without STX and ETX.
    auto pair = encodeHexPair(linkBcc(body));
    frame.push_back(static_cast<std::uint8_t>(pair[0]));
    frame.push_back(static_cast<std::uint8_t>(pair[1]));
    frame.push_back(kEtx);
    return frame;
}

void discardArrived(LinkPort& port) {
    // What a driver's queue holds, and no more: a line that never stops talking (a flood)
    // must not keep the request from going out.
    constexpr int kMostReads = 64;
    std::uint8_t scratch[256];
    // An empty queue or a failed read ends the loop early; otherwise at most 64 * 256 = 16384
    // bytes are dropped.
    for (int i = 0; i < kMostReads && port.read(scratch, static_cast<int>(sizeof scratch)) > 0;
         ++i) {
    }
}

void sendRequestFrame(LinkPort& port, std::string_view body) {
    discardArrived(port);
    port.write(requestFrameBytes(body));
}

char transferCancelCode(std::string_view area) {
    return isBasicArea(area) ? ')' : '*';
}

// Slot 3, area "11", the last block, sequence 0 and the single byte 0x3C give, with code '2',
// "z203110000013C".
std::string blockWriteBody(char requestCode, int slot, std::string_view area, bool more,
                           int sequence, std::span<const std::uint8_t> data) {
    std::string body{'z', requestCode};
    appendPair(body, static_cast<std::uint8_t>(slot));
    body += area;
    body += more ? kMoreFollows : kLastBlock;
    appendPair(body, static_cast<std::uint8_t>(sequence));
    // The size must fit one pair: 256 bytes would announce 00 while all of them were still
    // appended.
    appendPair(body, static_cast<std::uint8_t>(data.size()));
    for (std::uint8_t b : data) {
        appendPair(body, b);
    }
    return body;
}

std::string blockReadBody(char requestCode, int slot, std::string_view area, int sequence) {
    std::string body{'z', requestCode};
    appendPair(body, static_cast<std::uint8_t>(slot));
    body += area;
    appendPair(body, static_cast<std::uint8_t>(sequence));
    // Each read asks for a full block of 60 bytes, sent as "3C".
    appendPair(body, static_cast<std::uint8_t>(kMaxBlockBytes));
    return body;
}

std::string runBody(int slot, int channel) {
    return channelBody(kRequestRun, slot, channel);
}

std::string stopBody(int slot, int channel) {
    return channelBody(kRequestStop, slot, channel);
}

std::string connectionBody(char which) {
    return std::string{'y', which, 'F', 'F'};
}

std::string cpuSelectBody(CpuChoice cpu) {
    return std::string{'v', cpu == CpuChoice::A ? '0' : '1'};
}

}  // namespace tarn
