#pragma once

// Link frames: the hex pair codec that carries every number, the request frame builders and
// the link BCC. Pure character handling except sendRequestFrame, which writes to the port.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarn {

class LinkPort;

inline constexpr std::uint8_t kStx = 0x02;
inline constexpr std::uint8_t kEtx = 0x03;
inline constexpr std::uint8_t kEot = 0x04;
inline constexpr std::uint8_t kAck = 0x06;
inline constexpr std::uint8_t kNak = 0x15;

inline constexpr int kMaxBlockBytes = 60;

// Request codes after 'z'.
inline constexpr char kRequestStop = '1';
inline constexpr char kRequestBlockWrite = '2';
inline constexpr char kRequestRun = '3';
inline constexpr char kRequestBlockRead = '4';

enum class CpuChoice { A, B };

// Two characters, high nibble first, upper-case digits.
std::array<char, 2> encodeHexPair(std::uint8_t value);
// The standard decoder: error codes, flags, data and BCC values of responses.
std::uint8_t decodeHexPair(std::uint8_t high, std::uint8_t low);
// The lenient decoder, for the block length of data responses only (accepts "3c").
std::uint8_t decodeLengthPair(std::uint8_t high, std::uint8_t low);

// 8-bit sum of the characters, as the link BCC.
std::uint8_t linkBcc(std::span<const std::uint8_t> chars);
std::uint8_t linkBcc(std::string_view chars);

// STX, body, BCC pair, ETX: the bytes sendRequestFrame writes.
std::vector<std::uint8_t> requestFrameBytes(std::string_view body);
// Drops whatever has arrived and not been read: before a request goes out, nothing on the
// line can be its answer (it is a late answer to an earlier request, or noise), and it must
// never be judged as one.
void discardArrived(LinkPort& port);
// Empties the receive queue (discardArrived), then writes the frame with one call.
void sendRequestFrame(LinkPort& port, std::string_view body);

// The transfer cancel code that replaces '2' or '4': ')' for the basic-parameter areas
// "11" and "33", '*' for every other area.
char transferCancelCode(std::string_view area);

// Frame bodies, one builder per request frame kind.
std::string blockWriteBody(char requestCode, int slot, std::string_view area, bool more,
                           int sequence, std::span<const std::uint8_t> data);
std::string blockReadBody(char requestCode, int slot, std::string_view area, int sequence);
std::string runBody(int slot, int channel);
std::string stopBody(int slot, int channel);
// 'C' connect, 'D' disconnect.
std::string connectionBody(char which);
std::string cpuSelectBody(CpuChoice cpu);

// The next sequence number: 0..99, back to 0 after 99.
inline int nextSequence(int sequence) {
    return sequence >= 99 ? 0 : sequence + 1;
}

}  // namespace tarn
