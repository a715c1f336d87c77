#pragma once

// A CSV field in double quotes, a quote inside doubled: the form of every text field of the
// CSV exports and of the decoded lines' CSV.

#include <string>
#include <string_view>

namespace tarn {

inline std::string csvQuoted(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    return out + '"';
}

}  // namespace tarn
