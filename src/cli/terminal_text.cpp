/*
 * Turns text from elsewhere into a form whose control characters do not act on a terminal, and
 * words into a form a shell reads as one word. printable() and printableLatin1() go byte by byte
 * through one helper, while shownName() passes whole UTF-8 sequences and shownText() applies it
 * line by line. The functions keep no state and return new strings.
 */
#include "cli/terminal_text.h"
#include "text/hex_text.h"

#include <algorithm>
#include <cstdint>

namespace tarn {

namespace {

std::string escaped(std::string_view text, bool latin1) {
    std::string out;
    for (char c : text) {
        auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F && b != '\\') {
            out += c;
        } else if (latin1 && b >= 0xA0) {
            // Writes the two-byte UTF-8 form: 0xE9 becomes 0xC3 0xA9. Bytes 0x80 to 0x9F are
            // controls in Latin-1 and are escaped below.
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        } else {
            out += "\\x";
            appendHexPair(out, b);
        }
    }
    return out;
}

// The length of the UTF-8 sequence that starts `text`, 0 when it does not start one.
std::size_t utf8Length(std::string_view text) {
    // The caller must pass a text that is not empty.
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    // The smallest code that needs this length. It refuses overlong forms: E0 80 AF decodes to
    // 0x2F, which is below 0x800.
    std::uint32_t lowest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        lowest = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length) {
        return 0;
    }
    // The mask keeps the lead byte's payload bits, 0x0F for a length of 3. E2 82 AC then gives
    // 0x2, 0x82 and at last 0x20AC.
    std::uint32_t code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if ((b & 0xC0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (b & 0x3F);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    // U+0080..U+009F are the C1 controls (0x9B is a CSI to many terminals).
    if (code < lowest || code > 0x10FFFF || surrogate || code <= 0x9F) {
        return 0;
    }
    return length;
}

void appendEscape(std::string& out, unsigned char b) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\x";
    out += kHex[b >> 4];
    out += kHex[b & 0x0F];
}

}  // namespace

std::string shownName(std::string_view name) {
    std::string out;
    while (!name.empty()) {
        const auto b = static_cast<unsigned char>(name[0]);
        std::size_t take = 1;
        // A backslash passes unchanged here, unlike in printable().
        if (b >= 0x20 && b < 0x7F) {
            out += name[0];
        } else if (b >= 0x80 && (take = utf8Length(name)) > 0) {
            out.append(name.substr(0, take));
        } else {
            // utf8Length() may have set this to 0, and the loop would then never advance. Only the
            // one bad byte is escaped; the next is tried as a new start.
            take = 1;
            appendEscape(out, b);
        }
        name.remove_prefix(take);
    }
    return out;
}

std::string shownText(std::string_view text) {
    std::string out;
    for (;;) {
        const std::size_t end = text.find('\n');
        out += shownName(text.substr(0, end));
        if (end == std::string_view::npos) {
            return out;
        }
        out += '\n';
        text.remove_prefix(end + 1);
    }
}

std::string shellQuoted(std::string_view word) {
    auto plain = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               std::string_view("_./:=@%+,-").find(c) != std::string_view::npos;
    };
    auto control = [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b < 0x20 || b == 0x7F;
    };
    // An empty word must be quoted, or the shell would see no word at all.
    if (!word.empty() && std::all_of(word.begin(), word.end(), plain)) {
        return std::string(word);
    }
    if (std::any_of(word.begin(), word.end(), control)) {
        std::string out = "$'";
        for (char c : word) {
            if (control(c)) {
                appendEscape(out, static_cast<unsigned char>(c));
            } else if (c == '\'' || c == '\\') {
                out += '\\';
                out += c;
            } else {
                out += c;
            }
        }
        return out + "'";
    }
    std::string out = "'";
    for (char c : word) {
        if (c == '\'') {
            // A quote cannot stand inside single quotes, so they are closed, an escaped quote is
            // added and they are opened again: it's becomes 'it'\''s'.
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

std::string printable(std::string_view text) {
    return escaped(text, false);
}

std::string printableLatin1(std::string_view text) {
    return escaped(text, true);
}

}  // namespace tarn
