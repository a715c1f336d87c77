#include "cli/terminal_text.h"
#include "text/hex_text.h"

namespace tarn {

namespace {

std::string escaped(std::string_view text, bool latin1) {
    std::string out;
    for (char c : text) {
        auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F && b != '\\') {
            out += c;
        } else if (latin1 && b >= 0xA0) {
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        } else {
            out += "\\x";
            appendHexPair(out, b);
        }
    }
    return out;
}

}  // namespace

std::string printable(std::string_view text) {
    return escaped(text, false);
}

std::string printableLatin1(std::string_view text) {
    return escaped(text, true);
}

}  // namespace tarn
