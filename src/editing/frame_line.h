#pragma once

// A frame as it lies on the line, built from one record: its fields in order, each with its
// place and width. The segment editor's layout strip, the capture decoder, the capture exports
// and the generated Wireshark dissector are all made from this one description, so they can
// never disagree about where a field lies. Where the document leaves a width open it is
// decided here, once, and the field's label says so:
//   - a Convert array carries each of its bytes as two hex-digit characters (twice its size on
//     the line, as the segment size total counts it); a None array carries its size in bytes;
//   - a BCC of data type ASCII takes two hex-digit characters, of data type Hex one byte (a
//     damaged data type is taken as one byte too).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "document/frame_document.h"

namespace tarn {

enum class LineFieldKind { Header, Constant, Array, Tail, Bcc, Unknown };

struct LineField {
    LineFieldKind kind = LineFieldKind::Header;
    int segment = 0;         // 1..8 for a constant, an array or a slot of an unknown kind
    int tailIndex = 0;       // tail and BCC: the position of their first byte in the tail list
    std::size_t offset = 0;  // from the frame's first byte
    std::size_t width = 0;   // bytes on the line
    // Header, constant and tail: the bytes expected there.
    std::vector<std::uint8_t> bytes;
    // Array: its name as the document holds it (Latin-1) and its size.
    std::string name;
    int size = 0;
    // A Convert array or an ASCII BCC: the field is written as pairs of hex digits.
    bool hexDigits = false;
    // What the strip shows between "<" and ">" and the decoder names the field by: "SD1 ×3
    // Convert: 6 bytes", "BCC SUM 2, ASCII: 2 bytes, ^ff", "kind 9"; empty for byte fields.
    // Latin-1, as the document's texts ("×" is 0xD7).
    std::string label;

    bool fixed() const {
        return kind == LineFieldKind::Header || kind == LineFieldKind::Constant ||
               kind == LineFieldKind::Tail;
    }
    friend bool operator==(const LineField&, const LineField&) = default;
};

struct FrameLine {
    int record = -1;
    std::string name;
    std::uint16_t txRx = 0;
    std::vector<LineField> fields;
    std::size_t length = 0;  // bytes on the line, every field together
    std::string responseName;

    // The header's bytes (empty when the frame has none).
    const std::vector<std::uint8_t>& header() const;
    // A slot of a kind no stored record holds (a damaged file): the frame's length is unknown.
    bool readable() const;
};

// The frame of record `r` (numbered `record` in its document) on the line.
FrameLine frameLine(ConstRecordView r, int record = -1);

// The width of a BCC on the line for a data type (above).
std::size_t bccWidth(std::uint8_t dataType);

}  // namespace tarn
