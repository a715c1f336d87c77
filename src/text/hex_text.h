#pragma once

// Bytes as hex digits and hex digits as numbers: the one codec of the texts that show bytes
// (constants, masks, the JSON form, the layout, the monitor's cells and exports, escaped
// terminal text, the simulator's state file). The link's own pair decoders stay beside the
// link frames: they take any character, as the module's answers are judged.

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace tarn {

enum class HexCase { Upper, Lower };

// 0..15 for '0'-'9', 'A'-'F' and 'a'-'f'; -1 for any other character.
constexpr int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// The digit of the low four bits of `value`.
constexpr char hexDigitChar(unsigned value, HexCase letters = HexCase::Upper) {
    value &= 0x0F;
    if (value < 10) {
        return static_cast<char>('0' + value);
    }
    return static_cast<char>((letters == HexCase::Upper ? 'A' : 'a') + value - 10);
}

// Two digits, the high four bits first: 0x3C is "3C".
constexpr std::array<char, 2> hexPair(std::uint8_t byte, HexCase letters = HexCase::Upper) {
    return {hexDigitChar(byte >> 4, letters), hexDigitChar(byte, letters)};
}

inline void appendHexPair(std::string& out, std::uint8_t byte, HexCase letters = HexCase::Upper) {
    const std::array<char, 2> pair = hexPair(byte, letters);
    out.append(pair.data(), pair.size());
}

inline std::string hexPairText(std::uint8_t byte, HexCase letters = HexCase::Upper) {
    const std::array<char, 2> pair = hexPair(byte, letters);
    return {pair.data(), pair.size()};
}

// Every byte as its pair, with nothing between: {0x02, 0xA0} is "02A0".
inline std::string hexText(std::span<const std::uint8_t> bytes, HexCase letters = HexCase::Upper) {
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        appendHexPair(text, b, letters);
    }
    return text;
}

}  // namespace tarn
