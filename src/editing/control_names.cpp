#include "editing/control_names.h"
#include "text/hex_text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace tarn {

namespace {

// One code with its name. The codes jump from 31 to 127, so the table is searched by code and not
// indexed by it.
struct NameRow {
    std::uint8_t code;
    std::string_view name;
};

// Code 15 is "S1" with the digit one; "SI" is not a name.
constexpr std::array<NameRow, 33> kControlNames = {{
    {0, "NUL"},  {1, "SOH"},  {2, "STX"},  {3, "ETX"},  {4, "EOT"},   {5, "ENQ"},  {6, "ACK"},
    {7, "BEL"},  {8, "BS"},   {9, "HT"},   {10, "LF"},  {11, "VT"},   {12, "FF"},  {13, "CR"},
    {14, "SO"},  {15, "S1"},  {16, "DLE"}, {17, "DC1"}, {18, "DC2"},  {19, "DC3"}, {20, "DC4"},
    {21, "NAK"}, {22, "SYN"}, {23, "ETB"}, {24, "CAN"}, {25, "EM"},   {26, "SUB"}, {27, "ESC"},
    {28, "FS"},  {29, "GS"},  {30, "RS"},  {31, "US"},  {127, "DEL"},
}};

// The tail's extra row: the place of the block check character.
constexpr NameRow kBccRow = {kBccMarker, "BCC"};

std::string formatList(std::span<const std::uint8_t, RecordView::kListSize> bytes, bool tail) {
    std::string text;
    for (std::uint8_t b : bytes) {
        // A list that uses all its bytes has no end mark; the loop then simply runs out.
        if (b == kListEnd) {
            break;
        }
        text += '[';
        if (auto name = controlName(b, tail)) {
            text += *name;
        } else {
            // A byte without a name stands for itself: 65 gives "[A]".
            text += static_cast<char>(b);
        }
        text += ']';
    }
    return text;
}

ParsedList parseList(std::string_view text, bool tail) {
    ParsedList out;
    out.bytes.fill(kListEnd);
    std::string token;
    // The characters added to the token since the last "[" or "]", with that "[" when it was
    // one: what is lost unless a "]" comes to evaluate it.
    std::string pending;
    for (char c : text) {
        if (c == '[') {
            if (!pending.empty() && pending != "[") {
                out.ignored.push_back(pending);
            }
            pending = "[";
            token.clear();
        } else if (c == ']') {
            pending.clear();
            // "]" evaluates the token but does not empty it.
            std::optional<std::uint8_t> given;
            if (token.size() == 1) {
                given = static_cast<std::uint8_t>(token[0]);
            } else if (token.size() >= 2) {
                std::string upper = token;
                for (char& u : upper) {
                    u = static_cast<char>(std::toupper(static_cast<unsigned char>(u)));
                }
                given = controlCode(upper, tail);
                if (!given && !out.firstUnknown) {
                    out.firstUnknown = token;
                }
            }
            if (given) {
                if (out.given < out.bytes.size()) {
                    out.bytes[out.given] = *given;
                }
                ++out.given;
            } else {
                out.dropped.push_back('[' + token + ']');
            }
        } else {
            token += c;
            pending += c;
        }
    }
    if (!pending.empty() && pending != "[") {
        out.ignored.push_back(pending);
    }
    return out;
}

}  // namespace

std::optional<std::string_view> controlName(std::uint8_t code, bool tail) {
    // Without `tail` this row is skipped, which is the only difference between the two tables.
    if (tail && code == kBccRow.code) {
        return kBccRow.name;
    }
    for (const NameRow& row : kControlNames) {
        if (row.code == code) {
            return row.name;
        }
    }
    return std::nullopt;
}

std::optional<std::uint8_t> controlCode(std::string_view name, bool tail) {
    if (tail && name == kBccRow.name) {
        return kBccRow.code;
    }
    for (const NameRow& row : kControlNames) {
        if (row.name == name) {
            return row.code;
        }
    }
    return std::nullopt;
}

std::string formatHeader(std::span<const std::uint8_t, RecordView::kListSize> header) {
    return formatList(header, false);
}

std::string formatTail(std::span<const std::uint8_t, RecordView::kListSize> tail) {
    return formatList(tail, true);
}

ParsedList parseHeader(std::string_view text) {
    return parseList(text, false);
}

ParsedList parseTail(std::string_view text) {
    return parseList(text, true);
}

// Reads pairs from the left: "1F0a" gives 31 and 10. One bad pair empties the whole result, so no
// partial constant comes back.
std::vector<std::uint8_t> hexToBytes(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        // Only a pair that starts at an even position counts: "1001" is read as 10 and 01 and
        // stays valid.
        if (i + 1 < text.size() && text[i] == '0' && text[i + 1] == '0') {
            return {};  // the byte 0 is never part of a constant
        }
        int high = hexDigitValue(text[i]);
        // An odd number of digits leaves the last one without a partner; the -1 then refuses the
        // text.
        int low = i + 1 < text.size() ? hexDigitValue(text[i + 1]) : -1;
        if (high < 0 || low < 0) {
            return {};
        }
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return bytes;
}

std::string bytesToHex(std::span<const std::uint8_t> bytes) {
    return hexText(bytes);
}

bool tailHasBcc(std::span<const std::uint8_t, RecordView::kListSize> tail) {
    for (std::uint8_t b : tail) {
        // Tested before the marker, so a marker behind the end of the list does not count.
        if (b == kListEnd) {
            return false;
        }
        if (b == kBccMarker) {
            return true;
        }
    }
    return false;
}

// Unlike parseList, this collects only after a "[", and "]" empties what was collected. Letters
// are raised to upper case, so "[bcc]" matches too.
bool hasBccToken(std::string_view text) {
    std::string collected;
    bool collecting = false;
    for (char c : text) {
        if (c == '[') {
            // In "[B[CC]" the "B" is kept and the token reads "BCC", where parseList would start
            // again at the second "[".
            collecting = true;  // what was collected since the last "]" stays
        } else if (c == ']') {
            collecting = false;
            if (collected == "BCC") {
                return true;
            }
            collected.clear();
        } else if (collecting) {
            collected += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    return false;
}

}  // namespace tarn
