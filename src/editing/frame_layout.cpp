/*
 * Turns a frame record into a row of cells, marks the cells its BCC range covers, and renders the
 * row as one line of text. The cells follow the order of the fields from frameLine, one per known
 * byte and one placeholder for each array, unknown segment or BCC place. For the segment editor,
 * the record is first built in a local copy from the control texts, then laid out the same way as
 * a stored one. A text that cannot be built yields a problem message in place of cells.
 */
#include "editing/frame_layout.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "editing/bcc_settings.h"
#include "editing/control_names.h"
#include "editing/frame_line.h"
#include "text/hex_text.h"

namespace tarn {

namespace {

// The bytes of a header, constant or tail as cells; header and tail cells count their place
// in the list (the BCC places of the tail included).
void addByteCells(std::vector<LayoutCell>& cells, const LineField& f, LayoutPart part) {
    for (std::size_t k = 0; k < f.bytes.size(); ++k) {
        int index = 0;
        if (part != LayoutPart::Segment) {
            // Continues from the run's own start, so in a tail of ETX, BCC, CR the CR cell gets
            // index 2, the same count the BCC range uses.
            index = f.tailIndex + static_cast<int>(k);
        }
        cells.push_back(
            {part, f.segment, index, layoutByteText(f.bytes[k], part == LayoutPart::Tail), false});
    }
}

// Where one end of the range lies: a cell, or why it does not lie on the frame.
struct RangeEnd {
    // Set exactly when `problem` is Covered; markRange relies on this before it dereferences.
    std::optional<std::size_t> cell;
    RangeFit problem = RangeFit::Covered;
};

RangeEnd resolveEnd(const std::vector<LayoutCell>& cells, std::uint8_t area, std::uint8_t index,
                    std::size_t bccCell) {
    // Only header and tail can be named as ends of a range; a segment is covered just by lying
    // between them.
    LayoutPart part;
    if (area == 'H') {
        part = LayoutPart::Header;
    } else if (area == 'T') {
        part = LayoutPart::Tail;
    } else {
        return {std::nullopt, RangeFit::Outside};
    }
    for (std::size_t k = 0; k < cells.size(); ++k) {
        const LayoutCell& c = cells[k];
        const bool inArea =
            c.part == part || (part == LayoutPart::Tail && c.part == LayoutPart::Bcc);
        if (inArea && c.index == index) {
            // Cells are in frame order, so any position from the first BCC place onward is
            // refused, tail bytes behind it included.
            return k >= bccCell ? RangeEnd{std::nullopt, RangeFit::AtBcc} : RangeEnd{k};
        }
    }
    return {std::nullopt, RangeFit::Outside};
}

// Needs the complete row of cells, since both ends are looked up in it. With several BCC places
// the first one limits the range.
void markRange(FrameLayout& layout, ConstBccView b) {
    std::vector<LayoutCell>& cells = layout.cells;
    auto bcc = std::find_if(cells.begin(), cells.end(),
                            [](const LayoutCell& c) { return c.part == LayoutPart::Bcc; });
    if (bcc == cells.end()) {
        layout.range = RangeFit::NoBcc;
        return;
    }
    const auto bccCell = static_cast<std::size_t>(bcc - cells.begin());
    std::array<std::uint8_t, BccView::kRangeSize> range;
    std::ranges::copy(b.range(), range.begin());

    std::size_t from;
    std::size_t to;
    if (b.rule() == kRuleDefault) {
        // The module's own range, from the header's second byte (or the first byte after a
        // shorter header) up to the byte before the BCC.
        layout.rangeText = kDefaultRangeText;
        const auto header = static_cast<std::size_t>(
            std::count_if(cells.begin(), cells.end(),
                          [](const LayoutCell& c) { return c.part == LayoutPart::Header; }));
        // With a two-byte header, three constant bytes, ETX and the BCC, the cells run from 0 to 6
        // and the range from 1 to 5. Without a header it starts at cell 0.
        from = std::min<std::size_t>(header, 1);
        layout.range = RangeFit::Covered;
        // Testing for 0 first keeps the unsigned subtraction from wrapping. A one-byte header
        // directly before the BCC gives from 1 and a last cell of 0, so the range counts as
        // Covered with no cell marked.
        if (bccCell == 0 || from > bccCell - 1) {
            return;  // nothing lies between them
        }
        to = bccCell - 1;
    } else {
        layout.rangeText = formatRange(range);
        // The bytes sit where their characters stand in "H[1]~T[0]": area at 0 and 5, index at 2
        // and 7. The index is a plain number, not a digit character.
        const RangeEnd start = resolveEnd(cells, range[0], range[2], bccCell);
        const RangeEnd end = resolveEnd(cells, range[5], range[7], bccCell);
        // If the two ends fail differently, Outside is reported ahead of AtBcc, whichever end it
        // belongs to.
        for (RangeFit problem : {RangeFit::Outside, RangeFit::AtBcc}) {
            if (start.problem == problem || end.problem == problem) {
                layout.range = problem;
                return;
            }
        }
        // Equal ends are allowed and cover a single cell.
        if (*start.cell > *end.cell) {
            layout.range = RangeFit::Backwards;
            return;
        }
        layout.range = RangeFit::Covered;
        from = *start.cell;
        to = *end.cell;
    }
    // Both ends are included. `to` is below the BCC cell on either path, so the BCC place itself
    // is never marked.
    for (std::size_t k = from; k <= to; ++k) {
        cells[k].covered = true;
    }
}

std::string groupLabel(const LayoutCell& c) {
    switch (c.part) {
        case LayoutPart::Header:
            return "H";
        case LayoutPart::Segment:
            return "SG" + std::to_string(c.segment);
        case LayoutPart::Tail:
        case LayoutPart::Bcc:
            return "T";
    }
    return {};
}

}  // namespace

std::string layoutByteText(std::uint8_t b, bool tail) {
    std::string text = hexPairText(b);
    // The BCC marker is special in a tail only; in a header or constant the same byte gets plain
    // hex digits unless it is a control character. controlName must have a name for every byte let
    // through here, as its result is dereferenced directly.
    if (b < 0x20 || b == 0x7F || (tail && b == kBccMarker)) {
        text += '[' + std::string(*controlName(b, tail)) + ']';
    }
    return text;
}

FrameLayout recordLayout(ConstRecordView r) {
    FrameLayout layout;
    std::vector<LayoutCell>& cells = layout.cells;
    for (const LineField& f : frameLine(r).fields) {
        switch (f.kind) {
            case LineFieldKind::Header:
                addByteCells(cells, f, LayoutPart::Header);
                break;
            case LineFieldKind::Constant:
                addByteCells(cells, f, LayoutPart::Segment);
                break;
            case LineFieldKind::Tail:
                addByteCells(cells, f, LayoutPart::Tail);
                break;
            case LineFieldKind::Array:
            case LineFieldKind::Unknown:
                cells.push_back({LayoutPart::Segment, f.segment, 0, '<' + f.label + '>', false});
                break;
            case LineFieldKind::Bcc:
                cells.push_back({LayoutPart::Bcc, 0, f.tailIndex, '<' + f.label + '>', false});
                break;
        }
    }
    markRange(layout, r.bcc());
    return layout;
}

namespace {

// What a header or tail text loses as typed: names the table lacks, and characters no "]"
// evaluates.
void noteLosses(std::vector<std::string>& notes, const ParsedList& parsed, const char* what) {
    for (const std::string& token : parsed.dropped) {
        notes.push_back(std::string(what) + " drops " + token + ": not a control-character name.");
    }
    for (const std::string& run : parsed.ignored) {
        notes.push_back(
            std::string(what) + " ignores \"" + run + "\": " +
            (run[0] == '[' ? "the bracket is not closed." : "only text in brackets gives bytes."));
    }
}

}  // namespace

std::string refusalLine(const EditRefusal& refused) {
    const std::string where =
        refused.segment == 0 ? std::string() : "Segment " + std::to_string(refused.segment) + ": ";
    // An empty refusal text stands for an array name that is too long, so the message is filled in
    // here.
    return where + (refused.text.empty()
                        ? "an array name holds at most 31 characters; OK stores nothing."
                        : refused.text);
}

FrameLayout editorLayout(const SegmentEditorState& editor, ConstRecordView base) {
    // Builds over a copy, so `base` stays as it is. The returned layout owns its texts and does
    // not point into this local buffer.
    std::array<std::uint8_t, kRecordSize> built;
    std::ranges::copy(base.bytes(), built.begin());
    const RecordView r(built.data());
    std::vector<std::string> notes;
    noteLosses(notes, parseHeader(editor.header), "Header");
    noteLosses(notes, parseTail(editor.tail), "Tail");

    FrameLayout layout;
    if (auto refused = buildEditedRecord(editor, r)) {
        layout.problem = refusalLine(*refused);
    } else {
        layout = recordLayout(r);
    }
    // Assigned last because recordLayout's result replaces the whole struct. The notes are kept
    // even when the record was refused.
    layout.notes = std::move(notes);
    return layout;
}

// With header STX, constant "A", tail ETX and BCC under the default range, the text is "H 02[STX]
// | SG1 {41 | T 03[ETX]} <BCC ...>". The covered stretch includes both braces, and coveredTo is
// one past the closing one. Without cells both positions stay 0.
LayoutLine layoutLine(const FrameLayout& layout) {
    LayoutLine line;
    if (!layout.problem.empty()) {
        line.text = layout.problem;
        return line;
    }
    if (layout.cells.empty()) {
        line.text = "(no bytes)";
        return line;
    }
    std::string label;
    bool open = false;
    for (std::size_t k = 0; k < layout.cells.size(); ++k) {
        const LayoutCell& c = layout.cells[k];
        const std::string cellLabel = groupLabel(c);
        if (k == 0 || cellLabel != label) {
            line.text += (k == 0 ? "" : " | ") + cellLabel;
            label = cellLabel;
        }
        line.text += ' ';
        if (c.covered && !open) {
            line.coveredFrom = line.text.size();
            line.text += '{';
            open = true;
        }
        line.text += c.text;
        // markRange marks one unbroken stretch, so a single pair of braces and positions is
        // enough.
        const bool nextCovered = k + 1 < layout.cells.size() && layout.cells[k + 1].covered;
        if (open && !nextCovered) {
            line.text += '}';
            line.coveredTo = line.text.size();
            open = false;
        }
    }
    return line;
}

}  // namespace tarn
