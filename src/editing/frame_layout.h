#pragma once

// A frame as the module will send or expect it, byte by byte: the header bytes, each
// constant's bytes, each array as one placeholder, the tail and the place of the BCC, with
// the bytes the BCC range covers. The tool never computes a BCC (the module does), so the
// BCC place names the rule, data type and mask instead. The segment editor shows it as the
// user types and `tarn-frame show --layout` prints it; both come from here. The cells are made
// from the frame's line (frame_line.h), as the capture decoder's fields are, so an array's and
// the BCC's width on the line read the same in both.

#include <cstddef>
#include <string>
#include <vector>

#include "document/frame_document.h"
#include "editing/segment_editor_state.h"

namespace tarn {

enum class LayoutPart { Header, Segment, Tail, Bcc };

// One byte of the frame, or one array placeholder, or the BCC place.
struct LayoutCell {
    LayoutPart part = LayoutPart::Header;
    int segment = 0;       // 1..8 for a segment's cells
    int index = 0;         // position in the header or tail (the BCC counts in the tail)
    // "02[STX]", "41", "<SD1 ×3 Convert: 6 bytes>", "<BCC SUM 2, ASCII: 2 bytes, ^ff>"
    std::string text;
    bool covered = false;  // inside the BCC range

    friend bool operator==(const LayoutCell&, const LayoutCell&) = default;
};

// How the BCC range lies on the frame.
enum class RangeFit {
    NoBcc,      // the tail has no BCC place, so there is no range
    Covered,    // start and end lie on bytes of the frame, in order, before the BCC
    Outside,    // an end names an area other than H or T, or a byte the area does not have
    AtBcc,      // an end lies on the BCC place or behind it
    Backwards,  // the range ends before it starts
};

struct FrameLayout {
    // Why there is no layout (a text that does not parse); empty when there is one.
    std::string problem;
    std::vector<LayoutCell> cells;
    RangeFit range = RangeFit::NoBcc;
    // The range as the BCC dialog writes it ("H[1]~T[0]", "H[1]~T[BCC-1]" under Default).
    std::string rangeText;
    // What the header and tail texts lose as typed ("Header drops [STXX]: ...", "Header
    // ignores "00": ..."), editor only.
    std::vector<std::string> notes;
};

// The layout of a stored record.
FrameLayout recordLayout(ConstRecordView r);

// The layout of the editor's controls, as "OK" would build the record over `base` (the
// record being edited); a text that "OK" cannot turn into the record gives the reason instead.
// The checks "OK" runs on the record it built are frameRefusal's.
FrameLayout editorLayout(const SegmentEditorState& editor, ConstRecordView base);

// A refusal as one text: "Segment 2: " before a segment's message (with its second line).
std::string refusalLine(const EditRefusal& refused);

// The layout on one line: groups "H ...", "SG1 ...", "T ..." joined by " | ", the covered
// cells between "{" and "}". `from`..`to` is the covered stretch of `text` (empty when none).
// Texts are single bytes as in the document (the "×" of an array is Latin-1 0xD7).
struct LayoutLine {
    std::string text;
    std::size_t coveredFrom = 0;
    std::size_t coveredTo = 0;
};
LayoutLine layoutLine(const FrameLayout& layout);

// The text of one header or tail byte in the layout: two hex digits, and the bracket name of
// a control character ("02[STX]", "41").
std::string layoutByteText(std::uint8_t b, bool tail);

}  // namespace tarn
