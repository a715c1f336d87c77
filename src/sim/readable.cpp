/*
 * Turns raw line bytes into log text, keeping control characters and other unprintable bytes
 * visible in brackets.
 */
#include "sim/readable.h"

#include <array>

#include "sim/sim_hex.h"

namespace tarn::sim {

namespace {

// Indexed by the character code, so the order must stay.
constexpr std::array<const char*, 32> kNames{"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL",
                                             "BS",  "HT",  "LF",  "VT",  "FF",  "CR",  "SO",  "SI",
                                             "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB",
                                             "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};

}  // namespace

std::string readable(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + 16);
    for (char ch : bytes) {
        // Without the cast, bytes from 0x80 up could be negative and index before the table.
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x20) {
            out += '[';
            out += kNames[c];
            out += ']';
        } else if (c >= 0x7F) {
            out += '[';
            appendHex(out, c);
            out += ']';
        } else if (c == '[') {
            // Escaped so that a literal "[STX]" is logged as "[[]STX]", distinct from the control
            // character.
            out += "[[]";
        } else {
            out += ch;
        }
    }
    return out;
}

}  // namespace tarn::sim
