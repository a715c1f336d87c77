#pragma once

// Decimal numbers typed into the editor's boxes (array sizes, BCC range indexes), read the
// way those boxes are read: leading blanks, one sign, then digits up to the first other
// character; no digits give 0.

#include <algorithm>
#include <cctype>
#include <climits>
#include <string_view>

namespace tarn {

// Saturates instead of wrapping, so a long run of digits stays out of every accepted range.
inline long readDecimal(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = std::min<long>(value * 10 + (text[i] - '0'), INT_MAX);
    }
    return negative ? -value : value;
}

}  // namespace tarn
