#pragma once

// The monitor window's frame list as a value: the pieces of the capture as the decoder gives
// them, the filter above the list and the rows it keeps, and the words of a row and of the
// chosen piece's fields. The window mirrors it; every rule of the list lives here.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "monitor/frame_decoder.h"

namespace tarn {

// What the filter box keeps.
struct PieceFilter {
    // Frames (as they are, near or cut off) whose name holds this text, letters in any case
    // (Latin-1, as the names); empty: every piece. A "no frame" piece has no name.
    std::string name;
    // Only "no frame" and "near" pieces: where the capture is not what the document says.
    bool oddOnly = false;

    bool keeps(const DecodedFrame& piece) const;
    friend bool operator==(const PieceFilter&, const PieceFilter&) = default;
};

// One line of the field table below the list.
struct FieldRow {
    std::string field;    // fieldName(): "Header", "SG1 Constant", ...
    std::string offset;   // "000012"
    std::string bytes;    // "02 50 4f"
    std::string meaning;  // fieldMeaning()
    friend bool operator==(const FieldRow&, const FieldRow&) = default;
};
// Offsets are decimal, as the list and the page fields write them.
FieldRow fieldRow(const DecodedField& field);
// The one row of a "no frame" piece, which has no fields: its bytes (the first 16, then "...").
FieldRow noFrameRow(const DecodedFrame& piece, std::span<const std::uint8_t> bytes);

class PieceList {
  public:
    // A new capture: no pieces.
    void clear();
    // Adds the next pieces of the capture, in order; gives how many rows they added.
    std::size_t append(std::span<const DecodedFrame> pieces);
    // A new filter; false when it is the one in force (the rows stay).
    bool setFilter(PieceFilter filter);
    const PieceFilter& filter() const { return filter_; }

    const std::vector<DecodedFrame>& pieces() const { return pieces_; }
    std::size_t rows() const { return rows_.size(); }
    // The piece shown in row `row` (< rows()), and its index in pieces().
    const DecodedFrame& at(std::size_t row) const { return pieces_[rows_[row]]; }
    std::size_t pieceOf(std::size_t row) const { return rows_[row]; }
    // The row showing piece `piece`; none when the filter hides it.
    std::optional<std::size_t> rowOf(std::size_t piece) const;

    // A row's text: "000002  5 PING, 5 bytes" (Latin-1).
    static std::string rowText(const DecodedFrame& piece);
    // Beside the list's caption: "35985 pieces", "12 of 35985 pieces", "1 piece", "" before
    // any.
    std::string countText() const;

  private:
    std::vector<DecodedFrame> pieces_;
    std::vector<std::size_t> rows_;
    PieceFilter filter_;
};

}  // namespace tarn
