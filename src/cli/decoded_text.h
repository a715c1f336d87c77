#pragma once

// The decoded pieces of a capture in words: one line per piece on a terminal (tarn-frame
// decode and monitor --decode), CSV rows and JSON. Each is rendered from the decoder's values.

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <span>
#include <string>
#include <vector>

#include "monitor/decoded_words.h"
#include "monitor/frame_decoder.h"

namespace tarn {

// How a piece's time is written: as a time of day (the capture knows its wall time) or as
// seconds since the capture's first byte; none when the capture has no times. And where its
// offsets count from: a capture written away in parts decodes each part from its own first
// byte, which is byte `firstOffset` of the capture.
struct PieceStyle {
    bool known = true;
    bool wall = false;
    std::int64_t zeroUs = 0;  // relative times count from here
    std::uint64_t firstOffset = 0;
};

// "21:03:04.123456" (local time), "12.000250" (seconds), "-" (unknown).
std::string lineTime(std::int64_t us, const PieceStyle& style);
// "2024-01-02 21:03:04.123456" (local time), "12.000250", "" (unknown).
std::string fullTime(std::int64_t us, const PieceStyle& style);

// One line: time, offset (hex, as the hex dump), the piece's label and its fields in brief,
// e.g. "21:03:04.123456 000000 3 POLL: H 02 50 | SG1 41 42 | SD1 "0102" = 0x0102 | T 03 |
// BCC "3F" = 0x3f". Control and non-ASCII bytes of names and texts are escaped.
std::string briefLine(const DecodedFrame& piece, const std::vector<DecodedField>& fields,
                      std::span<const std::uint8_t> bytes, const PieceStyle& style);

inline constexpr std::string_view kDecodedCsvHeading =
    "time,offset,length,record,frame,status,field,field_offset,hex,meaning\n";
// The rows of one piece: one per field, or one without a field for "no frame" bytes.
std::string csvRows(const DecodedFrame& piece, const std::vector<DecodedField>& fields,
                    std::span<const std::uint8_t> bytes, const PieceStyle& style);

// The piece as a JSON object (texts in UTF-8).
nlohmann::json pieceJson(const DecodedFrame& piece, const std::vector<DecodedField>& fields,
                         std::span<const std::uint8_t> bytes, const PieceStyle& style);

}  // namespace tarn
