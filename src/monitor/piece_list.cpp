/*
 * Keeps the decoded pieces of a capture and, beside them, the indices of those the filter lets
 * through, and words both for display. Appending tests only the new pieces, while a changed filter
 * rebuilds the indices from all pieces. The indices stay in ascending order, which the lookup from
 * piece to row depends on.
 */
#include "monitor/piece_list.h"

#include <algorithm>

#include "monitor/decoded_words.h"

namespace tarn {

namespace {

// Latin-1 letters in one case: A-Z and À-Þ (but ×) as a-z and à-þ.
std::uint8_t folded(std::uint8_t c) {
    // Upper and lower case lie 0x20 apart in both ranges: 0xC4 becomes 0xE4. The sign 0xD7 is left
    // out because adding 0x20 would make it equal to the division sign 0xF7.
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) {
        return static_cast<std::uint8_t>(c + 0x20);
    }
    return c;
}

bool holds(std::string_view name, std::string_view part) {
    return std::search(name.begin(), name.end(), part.begin(), part.end(), [](char a, char b) {
               return folded(static_cast<std::uint8_t>(a)) == folded(static_cast<std::uint8_t>(b));
           }) != name.end();
}

}  // namespace

// Both conditions must hold. An empty name is settled before the search, so pieces that matched no
// frame pass as well.
bool PieceFilter::keeps(const DecodedFrame& piece) const {
    if (oddOnly && piece.kind != PieceKind::NoFrame && piece.kind != PieceKind::Near) {
        return false;
    }
    return name.empty() || (piece.matched() && holds(piece.name, name));
}

FieldRow fieldRow(const DecodedField& f) {
    FieldRow row;
    row.field = fieldName(f);
    row.offset = offsetText(f.offset, OffsetBase::Decimal);
    row.bytes = hexPairs(f.bytes);
    row.meaning = fieldMeaning(f, OffsetBase::Decimal);
    return row;
}

FieldRow noFrameRow(const DecodedFrame& piece, std::span<const std::uint8_t> bytes) {
    constexpr std::size_t kShown = 16;
    // The piece's offset counts from the start of `bytes`, so the span must reach at least to the
    // piece's end.
    const auto own = bytes.subspan(piece.offset, piece.length);
    FieldRow row;
    row.field = "No frame";
    row.offset = offsetText(piece.offset, OffsetBase::Decimal);
    // A piece of 17 bytes shows 16 pairs and the dots; one of exactly 16 shows no dots.
    row.bytes =
        hexPairs(own.first(std::min(own.size(), kShown))) + (own.size() > kShown ? " ..." : "");
    row.meaning = "fits no frame of the document";
    return row;
}

void PieceList::clear() {
    pieces_.clear();
    rows_.clear();
}

std::size_t PieceList::append(std::span<const DecodedFrame> pieces) {
    const std::size_t before = rows_.size();
    for (const DecodedFrame& p : pieces) {
        pieces_.push_back(p);
        if (filter_.keeps(p)) {
            // The index of the piece just added; pushing them in this order keeps rows_ sorted.
            rows_.push_back(pieces_.size() - 1);
        }
    }
    return rows_.size() - before;
}

bool PieceList::setFilter(PieceFilter filter) {
    if (filter == filter_) {
        return false;
    }
    filter_ = std::move(filter);
    rows_.clear();
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        if (filter_.keeps(pieces_[i])) {
            rows_.push_back(i);
        }
    }
    return true;
}

std::optional<std::size_t> PieceList::rowOf(std::size_t piece) const {
    // A binary search in the sorted indices. With rows 2, 5, 9, piece 5 is row 1; piece 6 lands on
    // 9, which differs, so it is hidden.
    const auto it = std::lower_bound(rows_.begin(), rows_.end(), piece);
    if (it == rows_.end() || *it != piece) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(it - rows_.begin());
}

std::string PieceList::rowText(const DecodedFrame& piece) {
    return offsetText(piece.offset, OffsetBase::Decimal) + "  " + pieceLabel(piece) + ", " +
           std::to_string(piece.length) + (piece.length == 1 ? " byte" : " bytes");
}

std::string PieceList::countText() const {
    if (pieces_.empty()) {
        return {};
    }
    const std::string all =
        std::to_string(pieces_.size()) + (pieces_.size() == 1 ? " piece" : " pieces");
    // A filter that hides nothing reads like no filter; one that hides the only piece gives "0 of
    // 1 piece".
    return rows_.size() == pieces_.size() ? all : std::to_string(rows_.size()) + " of " + all;
}

}  // namespace tarn
