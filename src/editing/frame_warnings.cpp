/*
 * Collects one-line warnings about a frame whose header, tail, constants or BCC range are likely
 * to cause trouble on the module. warningsOf does all the checks on one record; its two callers
 * differ in which other records a receive header is compared with. The range check relies on
 * recordLayout, so a warning here agrees with the layout shown for the same record.
 */
#include "editing/frame_warnings.h"

#include <algorithm>
#include <optional>

#include "editing/bcc_settings.h"
#include "editing/control_names.h"
#include "editing/frame_layout.h"

namespace tarn {

namespace {

constexpr std::uint16_t kReceive = 2;

// The header bytes before the end marker.
std::vector<std::uint8_t> headerBytes(ConstRecordView r) {
    // Stopping at the end marker keeps whatever is stored behind it out of the header comparison.
    std::vector<std::uint8_t> bytes;
    for (std::uint8_t b : r.header()) {
        if (b == kListEnd) {
            break;
        }
        bytes.push_back(b);
    }
    return bytes;
}

// The tail's first byte that is not the BCC place: where the module sees the frame end.
std::optional<std::uint8_t> tailTerminator(ConstRecordView r) {
    // BCC places are skipped, so a tail that starts with one yields the byte after it. An empty
    // tail, or one of BCC places alone, yields nothing, and the terminator check is then left out.
    for (std::uint8_t b : r.tail()) {
        if (b == kListEnd) {
            break;
        }
        if (b != kBccMarker) {
            return b;
        }
    }
    return std::nullopt;
}

// The bytes a constant slot puts into the frame; none for other kinds.
std::vector<std::uint8_t> constantBytes(ConstSlotView s) {
    // Arrays yield no bytes because their contents are not part of the record, so the terminator
    // check covers constants only.
    if (s.kind() == SegmentKind::ConstAscii) {
        const std::string text = s.text();
        return {text.begin(), text.end()};
    }
    if (s.kind() == SegmentKind::ConstHex) {
        const std::size_t count = std::min<std::size_t>(s.size(), s.textBytes().size());
        return {s.textBytes().begin(), s.textBytes().begin() + static_cast<std::ptrdiff_t>(count)};
    }
    return {};
}

// `others`: the records a same header is looked for in.
std::vector<std::string> warningsOf(const FrameDocument& doc, int index, ConstRecordView frame,
                                    int othersEnd, bool laterToo) {
    std::vector<std::string> out;
    const std::vector<std::uint8_t> header = headerBytes(frame);
    if (frame.txRx() == kReceive) {
        if (header.empty()) {
            out.push_back(
                "A receive frame with an empty header: the module cannot tell where it begins.");
        } else {
            // With `laterToo` every record is searched and `othersEnd` has no effect; otherwise
            // the search stops before `othersEnd`.
            for (int k = 0; k < (laterToo ? kRecordCount : othersEnd); ++k) {
                ConstRecordView other = doc.record(k);
                // Skipping `index` matters while editing: `doc` still holds the stored form of
                // this very frame, which often has the same header. Only receive frames compete,
                // so a send frame may share the header.
                if (k != index && other.isDefined() && other.txRx() == kReceive &&
                    headerBytes(other) == header) {
                    out.push_back("Receive frame " + std::to_string(k) +
                                  " has the same header: the module cannot tell the two apart.");
                }
            }
        }
    }
    if (auto end = tailTerminator(frame)) {
        // Each segment is reported at most once, however often the byte occurs in its constant.
        for (int n = 1; n <= kSlotCount; ++n) {
            const std::vector<std::uint8_t> bytes = constantBytes(frame.slot(n - 1));
            if (std::ranges::find(bytes, *end) != bytes.end()) {
                out.push_back("The tail's first byte " + layoutByteText(*end, true) +
                              " also occurs in the constant of segment " + std::to_string(n) +
                              ": the frame may seem to end there.");
            }
        }
    }
    // The range is judged on the frame's real cells, so an index is checked against the bytes the
    // header or tail actually has.
    const FrameLayout layout = recordLayout(frame);
    // Area letters other than H and T are not echoed: they may be any byte.
    const bool lettersKnown = layout.range == RangeFit::Outside &&
                              (frame.bcc().range()[0] == 'H' || frame.bcc().range()[0] == 'T') &&
                              (frame.bcc().range()[5] == 'H' || frame.bcc().range()[5] == 'T');
    switch (layout.range) {
        case RangeFit::Outside:
            // Places 0 and 5 of the range hold the area letters. When both are H or T, the fault
            // is a position that does not exist and the range can be quoted; otherwise the text
            // stays general.
            out.push_back(lettersKnown ? "The BCC range " + layout.rangeText +
                                             " reaches outside the frame's header or tail."
                                       : std::string("The BCC range names an area other than "
                                                     "H (header) or T (tail)."));
            break;
        case RangeFit::AtBcc:
            out.push_back("The BCC range " + layout.rangeText +
                          " reaches the BCC itself or beyond it.");
            break;
        case RangeFit::Backwards:
            out.push_back("The BCC range " + layout.rangeText + " ends before it starts.");
            break;
        // A frame without a BCC place has no range to judge, so it passes like a good one.
        case RangeFit::NoBcc:
        case RangeFit::Covered:
            break;
    }
    return out;
}

}  // namespace

// Looks both ways through the document, since the user edits one frame and needs to hear of a
// clash with any other.
std::vector<std::string> frameWarnings(const FrameDocument& doc, int index, ConstRecordView frame) {
    return warningsOf(doc, index, frame, kRecordCount, true);
}

std::vector<FrameWarning> documentWarnings(const FrameDocument& doc) {
    std::vector<FrameWarning> out;
    for (int i = 0; i < kRecordCount; ++i) {
        ConstRecordView r = doc.record(i);
        if (!r.isDefined()) {
            continue;
        }
        // Passing `i` as the end compares each frame with earlier ones only. If records 3 and 7
        // share a header, the pair is reported at 7 and not again at 3.
        for (std::string& text : warningsOf(doc, i, r, i, false)) {
            out.push_back({i, std::move(text)});
        }
    }
    return out;
}

std::string warningLine(const FrameWarning& warning) {
    return "Frame " + std::to_string(warning.record) + ": " + warning.text;
}

}  // namespace tarn
