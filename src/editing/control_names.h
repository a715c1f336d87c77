#pragma once

// Header and tail bytes as bracket text ([STX][A][BCC]) and hexadecimal constants as digit
// pairs. The control-character names live here and nowhere else.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/frame_document.h"

namespace tarn {

using ByteList = std::array<std::uint8_t, RecordView::kListSize>;

// The name of `code` in the header table (codes 0..31 and 127), or in the tail table (which
// adds kBccMarker "BCC"); nothing when the code has no name there.
std::optional<std::string_view> controlName(std::uint8_t code, bool tail);
// The code named `name` (already upper case) in the header or tail table.
std::optional<std::uint8_t> controlCode(std::string_view name, bool tail);

std::string formatHeader(std::span<const std::uint8_t, RecordView::kListSize> header);
std::string formatTail(std::span<const std::uint8_t, RecordView::kListSize> tail);

// What a bracket text yields: the eight list bytes (kListEnd after the last one given) and how
// many bytes the text gave in all, which may exceed eight; bytes past the eighth are dropped.
// `dropped` holds, in bracket form, each token that a "]" closed without giving a byte (a
// name that is not in the table, or an empty token), so a window can show what is lost.
// `firstUnknown` is the first token of two or more characters that names nothing, as typed,
// for readers stricter than the segment editor. `ignored` holds each run of characters that
// no "]" evaluated, so it gave nothing: text after a "]" that the next "[" or the end of the
// text throws away ("00" of "[ENQ]00"), or a bracket never closed ("[ETX").
struct ParsedList {
    ByteList bytes;
    std::size_t given = 0;
    std::vector<std::string> dropped;
    std::optional<std::string> firstUnknown;
    std::vector<std::string> ignored;

    bool fits() const { return given <= bytes.size(); }
};

ParsedList parseHeader(std::string_view text);
ParsedList parseTail(std::string_view text);

// The bytes of a hexadecimal constant; an empty result (the count 0) means the text is not
// a valid constant.
std::vector<std::uint8_t> hexToBytes(std::string_view text);
std::string bytesToHex(std::span<const std::uint8_t> bytes);

bool tailHasBcc(std::span<const std::uint8_t, RecordView::kListSize> tail);
bool hasBccToken(std::string_view text);

}  // namespace tarn
