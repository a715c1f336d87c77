#pragma once

// The decoded pieces of a capture in words that every front end shares: offsets, bytes as hex
// pairs, a field's name and what it holds, how a near frame differs. The terminal's lines,
// CSV and JSON (cli/decoded_text) and the monitor window's field table are made from these.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "monitor/frame_decoder.h"

namespace tarn {

// How offsets in the capture are written: six hex digits, as the terminal's lines and the hex
// dump write them ("00000a"), or six decimal digits, as the monitor window's frame list and
// page fields do ("000010").
enum class OffsetBase { Hex, Decimal };
std::string offsetText(std::uint64_t offset, OffsetBase base = OffsetBase::Hex);

// Bytes as lower-case hex pairs with `separator` between: "02 50 03".
std::string hexPairs(std::span<const std::uint8_t> bytes, std::string_view separator = " ");

// A field's name: "Header", "SG1 Constant", "SD1 ×2 Convert: 4 bytes", "Tail", the BCC
// place's label, "Extra bytes", "Immediate response" (Latin-1, as the document's names).
std::string fieldName(const DecodedField& field);

// What a field holds, in words: "matches", "differs at 000003", "= 0x0102",
// "not hex digits from 000006", "missing", "cut short", "answered by 0 ACK". Offsets in the
// decoded bytes count from `first`, the capture's offset of their first byte.
std::string fieldMeaning(const DecodedField& field, OffsetBase base = OffsetBase::Hex,
                         std::uint64_t first = 0);

// How a near frame differs from its frame: "byte 000004 is 41, expected 42", "ends at 000006,
// before its layout"; empty for any other piece. Offsets count from `first`, as above.
std::string nearText(const DecodedFrame& piece, std::span<const std::uint8_t> bytes,
                     OffsetBase base = OffsetBase::Hex, std::uint64_t first = 0);

}  // namespace tarn
