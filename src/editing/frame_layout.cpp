#include "editing/frame_layout.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "editing/bcc_names.h"
#include "editing/bcc_settings.h"
#include "editing/control_names.h"

namespace tarn {

namespace {

// The multiplication sign in Latin-1, as document texts are single bytes.
constexpr char kTimes = '\xD7';

std::string hexByte(std::uint8_t b) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned>(b));
    return pair;
}

std::string bccCellText(ConstBccView b) {
    std::string text = "<BCC ";
    if (auto rule = bccRuleName(b.rule())) {
        text += *rule;
    } else {
        text += "rule " + std::to_string(b.rule());
    }
    text += ", ";
    if (auto type = bccDataTypeName(b.dataType())) {
        text += *type;
    } else {
        text += "data type " + std::to_string(b.dataType());
    }
    if (bccRuleReadsMask(b.rule())) {
        text += ", " + formatMask(b.maskOp(), b.maskValue()).value_or("mask ?");
    }
    return text + '>';
}

std::string arrayCellText(ConstSlotView s) {
    std::string name = s.text();
    std::string text = "<" + (name.empty() ? std::string("(no name)") : name) + ' ' + kTimes +
                       std::to_string(s.size()) + ' ';
    text += s.kind() == SegmentKind::ArrayConvert ? "Convert" : "None";
    return text + '>';
}

void addSegmentCells(std::vector<LayoutCell>& cells, int n, ConstSlotView s) {
    auto add = [&](std::string text) {
        cells.push_back({LayoutPart::Segment, n, 0, std::move(text), false});
    };
    switch (s.kindValue()) {
        case static_cast<std::uint16_t>(SegmentKind::Null):
            return;
        case static_cast<std::uint16_t>(SegmentKind::ConstAscii): {
            for (char c : s.text()) {
                add(layoutByteText(static_cast<std::uint8_t>(c), false));
            }
            return;
        }
        case static_cast<std::uint16_t>(SegmentKind::ConstHex): {
            // A damaged size must not read past the text field.
            const std::size_t count = std::min<std::size_t>(s.size(), s.textBytes().size());
            for (std::size_t k = 0; k < count; ++k) {
                add(layoutByteText(s.textBytes()[k], false));
            }
            return;
        }
        case static_cast<std::uint16_t>(SegmentKind::ArrayConvert):
        case static_cast<std::uint16_t>(SegmentKind::ArrayNone):
            add(arrayCellText(s));
            return;
        default:
            add("<kind " + std::to_string(s.kindValue()) + '>');
            return;
    }
}

// Where one end of the range lies: a cell, or why it does not lie on the frame.
struct RangeEnd {
    std::optional<std::size_t> cell;
    RangeFit problem = RangeFit::Covered;
};

RangeEnd resolveEnd(const std::vector<LayoutCell>& cells, std::uint8_t area, std::uint8_t index,
                    std::size_t bccCell) {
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
            return k >= bccCell ? RangeEnd{std::nullopt, RangeFit::AtBcc} : RangeEnd{k};
        }
    }
    return {std::nullopt, RangeFit::Outside};
}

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
        from = std::min<std::size_t>(header, 1);
        layout.range = RangeFit::Covered;
        if (bccCell == 0 || from > bccCell - 1) {
            return;  // nothing lies between them
        }
        to = bccCell - 1;
    } else {
        layout.rangeText = formatRange(range);
        const RangeEnd start = resolveEnd(cells, range[0], range[2], bccCell);
        const RangeEnd end = resolveEnd(cells, range[5], range[7], bccCell);
        for (RangeFit problem : {RangeFit::Outside, RangeFit::AtBcc}) {
            if (start.problem == problem || end.problem == problem) {
                layout.range = problem;
                return;
            }
        }
        if (*start.cell > *end.cell) {
            layout.range = RangeFit::Backwards;
            return;
        }
        layout.range = RangeFit::Covered;
        from = *start.cell;
        to = *end.cell;
    }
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
    std::string text = hexByte(b);
    if (b < 0x20 || b == 0x7F || (tail && b == kBccMarker)) {
        text += '[' + std::string(*controlName(b, tail)) + ']';
    }
    return text;
}

FrameLayout recordLayout(ConstRecordView r) {
    FrameLayout layout;
    std::vector<LayoutCell>& cells = layout.cells;
    for (std::size_t i = 0; i < r.header().size() && r.header()[i] != kListEnd; ++i) {
        cells.push_back({LayoutPart::Header, 0, static_cast<int>(i),
                         layoutByteText(r.header()[i], false), false});
    }
    for (int n = 1; n <= kSlotCount; ++n) {
        addSegmentCells(cells, n, r.slot(n - 1));
    }
    for (std::size_t j = 0; j < r.tail().size() && r.tail()[j] != kListEnd; ++j) {
        const std::uint8_t b = r.tail()[j];
        if (b == kBccMarker) {
            cells.push_back({LayoutPart::Bcc, 0, static_cast<int>(j), bccCellText(r.bcc()), false});
        } else {
            cells.push_back(
                {LayoutPart::Tail, 0, static_cast<int>(j), layoutByteText(b, true), false});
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
    return where + (refused.text.empty()
                        ? "an array name holds at most 31 characters; OK stores nothing."
                        : refused.text);
}

FrameLayout editorLayout(const SegmentEditorState& editor, ConstRecordView base) {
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
    layout.notes = std::move(notes);
    return layout;
}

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
