#pragma once

// The paging maths of the monitor: a page is 20 lines of 20 bytes; what each byte shows as in
// Hex and ASCII; which lines a page holds; when Previous and Next may move. No painting here:
// the window and the terminal draw what these give.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarn {

enum class DisplayMode { Ascii, Hex };

inline constexpr std::uint32_t kLineBytes = 20;
inline constexpr std::uint32_t kPageLines = 20;
inline constexpr std::uint32_t kPageBytes = kLineBytes * kPageLines;

inline constexpr std::string_view kAsciiRuler = "_______5_______10_______15_______20";
inline constexpr std::string_view kHexRuler = "___________5___________10__________15__________20";

constexpr std::string_view ruler(DisplayMode mode) {
    return mode == DisplayMode::Hex ? kHexRuler : kAsciiRuler;
}

// The text one byte shows as, with its trailing space, in UTF-8. Hex: "%02x ". ASCII: the
// monitor name of 0x00..0x17, "ER" for 0xFF, otherwise the character. Bytes whose character
// would draw nothing get a visible stand-in so that no byte ever vanishes: 0x18..0x1F and 0x7F
// their control pictures (U+2418..U+241F, U+2421), 0x80..0x9F and the soft hyphen 0xAD the
// replacement character U+FFFD. Every other byte is its Latin-1 character.
std::string cellText(std::uint8_t byte, DisplayMode mode);
// The same without the trailing space.
std::string cellGlyph(std::uint8_t byte, DisplayMode mode);

// One line of a page: the index of its first byte and how many bytes it holds (1..20).
struct PageLine {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
};

// The lines drawn for the page at `pageStart`: only bytes below `shownCount` (the bytes
// already shown live) are drawn, at most 400.
std::vector<PageLine> pageLines(std::uint32_t pageStart, std::uint32_t shownCount);

// "Current Page:" for a page start: pageStart / 400 + 1.
constexpr std::uint32_t pageNumber(std::uint32_t pageStart) {
    return pageStart / kPageBytes + 1;
}
// "Buffer(%) :" for a page start: pageStart x 100 / 1,000,000 in integer division.
constexpr std::uint32_t bufferPercent(std::uint32_t pageStart) {
    return pageStart / 10'000;
}

// How many pages there are to see: every page "Next" can reach, so the page just past a full
// last page counts too. 1 while nothing is shown.
constexpr std::uint32_t pageCount(std::uint32_t shownCount) {
    return shownCount / kPageBytes + 1;
}
// Beside the "Current Page:" field: "of 13, from byte 004800", the page count and the offset of
// the page's first byte, written as the capture's frame list writes offsets.
std::string pagePlaceText(std::uint32_t pageStart, std::uint32_t shownCount);

constexpr bool canPagePrevious(std::uint32_t pageStart) {
    return pageStart >= kPageBytes;
}
constexpr bool canPageNext(std::uint32_t pageStart, std::uint32_t shownCount) {
    return static_cast<std::uint64_t>(pageStart) + kPageBytes <= shownCount;
}

// The page start of the page that holds byte `index`.
constexpr std::uint32_t pageStartOf(std::uint32_t index) {
    return index - index % kPageBytes;
}

}  // namespace tarn
