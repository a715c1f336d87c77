#pragma once

// Hex pairs and sums as the module side of the link writes and reads them. The module is
// strict about what it accepts: only '0'-'9' and 'A'-'F' are digits.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "text/hex_text.h"

namespace tarn::sim {

inline constexpr char kStx = 0x02;
inline constexpr char kEtx = 0x03;
inline constexpr char kEot = 0x04;
inline constexpr char kAck = 0x06;
inline constexpr char kNak = 0x15;

inline void appendHex(std::string& out, std::uint8_t byte) {
    appendHexPair(out, byte);
}

inline std::string hexPair(std::uint8_t byte) {
    return hexPairText(byte);
}

inline std::optional<unsigned> strictDigit(char c) {
    if (c >= '0' && c <= '9') {
        return static_cast<unsigned>(c - '0');
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<unsigned>(c - 'A' + 10);
    }
    return std::nullopt;
}

// The byte of the two characters at `pos`, or nothing when they are not a hex pair.
inline std::optional<std::uint8_t> readHex(std::string_view s, std::size_t pos) {
    if (pos + 2 > s.size()) {
        return std::nullopt;
    }
    auto hi = strictDigit(s[pos]);
    auto lo = strictDigit(s[pos + 1]);
    if (!hi || !lo) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>((*hi << 4) | *lo);
}

// 8-bit wrapping sum of the characters.
inline std::uint8_t charSum(std::string_view s) {
    unsigned sum = 0;
    for (char c : s) {
        sum += static_cast<std::uint8_t>(c);
    }
    return static_cast<std::uint8_t>(sum);
}

}  // namespace tarn::sim
