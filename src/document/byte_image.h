#pragma once

// Little-endian words and fixed-width NUL-terminated texts inside a byte image.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace tarn {

inline std::uint16_t readU16le(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline void writeU16le(std::uint8_t* p, std::uint16_t value) {
    p[0] = static_cast<std::uint8_t>(value & 0xFF);
    p[1] = static_cast<std::uint8_t>(value >> 8);
}

// Length of the text up to its terminator, never past the field's width.
inline std::size_t textLength(std::span<const std::uint8_t> field) {
    auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
    return static_cast<std::size_t>(end - field.begin());
}

// The text's bytes, each byte kept as the char of the same value.
inline std::string readText(std::span<const std::uint8_t> field) {
    return std::string(reinterpret_cast<const char*>(field.data()), textLength(field));
}

// Writes the text and its terminator, cut to width - 1 characters; bytes after the
// terminator keep what they held.
inline void writeText(std::span<std::uint8_t> field, std::string_view text) {
    if (field.empty()) {
        return;
    }
    std::size_t n = std::min(text.size(), field.size() - 1);
    std::copy_n(text.begin(), n, field.begin());  // an empty view may hold no pointer at all
    field[n] = 0;
}

// Compares two fields as NUL-terminated texts: bytes after a terminator never count.
inline bool textEquals(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    std::size_t na = textLength(a);
    std::size_t nb = textLength(b);
    return na == nb &&
           std::equal(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(na), b.begin());
}

}  // namespace tarn
