#pragma once

// Reading a text a line at a time, as the saved captures' times and CSV files are read: lines
// end in LF or CRLF, the last one may have no end.

#include <string_view>

namespace tarn {

// The first line of `text` without its end; `text` then starts at the line after it.
inline std::string_view takeLine(std::string_view& text) {
    const std::size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return line;
}

}  // namespace tarn
