/*
 * Turns captured bytes into the text of the monitor's page and divides the bytes shown into lines.
 * In Hex mode a byte becomes two digits; in ASCII mode it is tried as a monitor name, then as ER,
 * then as a character that is sure to be visible. The functions keep no state, so a page can be
 * drawn again from its start and the shown count alone.
 */
#include "monitor/page_view.h"

#include <algorithm>
#include <cstdio>

#include "monitor/monitor_names.h"
#include "text/hex_text.h"

namespace tarn {

namespace {

// One to three bytes are enough, as the highest character passed in is U+FFFD. 0xE9 takes two:
// 0xC3 0xA9.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// The character an unnamed byte shows as.
char32_t visibleCharacter(std::uint8_t b) {
    if (b >= 0x18 && b <= 0x1F) {
        return 0x2400 + b;  // SYMBOL FOR CANCEL .. SYMBOL FOR UNIT SEPARATOR
    }
    if (b == 0x7F) {
        return 0x2421;  // SYMBOL FOR DELETE
    }
    if ((b >= 0x80 && b <= 0x9F) || b == 0xAD) {
        return 0xFFFD;  // draws nothing in Latin-1
    }
    return b;
}

}  // namespace

std::string cellGlyph(std::uint8_t byte, DisplayMode mode) {
    std::string out;
    if (mode == DisplayMode::Hex) {
        return hexPairText(byte, HexCase::Lower);
    }
    if (std::string_view name = monitorName(byte); !name.empty()) {
        return std::string(name);
    }
    if (byte == 0xFF) {
        return "ER";
    }
    appendUtf8(out, visibleCharacter(byte));
    return out;
}

std::string cellText(std::uint8_t byte, DisplayMode mode) {
    return cellGlyph(byte, mode) + ' ';
}

std::vector<PageLine> pageLines(std::uint32_t pageStart, std::uint32_t shownCount) {
    std::vector<PageLine> lines;
    if (shownCount <= pageStart) {
        return lines;
    }
    // The sum is taken in 64 bits so that a page start near the top of the 32-bit range cannot
    // wrap to a small end.
    const std::uint32_t end =
        std::min<std::uint64_t>(shownCount, std::uint64_t{pageStart} + kPageBytes);
    for (std::uint32_t first = pageStart; first < end; first += kLineBytes) {
        // The last line may be short: with 450 bytes shown, the page at 400 gets lines of 20, 20
        // and 10.
        lines.push_back({first, std::min(kLineBytes, end - first)});
    }
    return lines;
}

std::string pagePlaceText(std::uint32_t pageStart, std::uint32_t shownCount) {
    char offset[16];
    std::snprintf(offset, sizeof offset, "%06u", static_cast<unsigned>(pageStart));
    return "of " + std::to_string(pageCount(shownCount)) + ", from byte " + offset;
}

}  // namespace tarn
