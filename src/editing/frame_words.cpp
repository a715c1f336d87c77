/*
 * Puts a segment slot and the BCC settings into words without dropping what has no name. Known
 * codes get their name, and other codes are written as numbers, so two different codes do not read
 * alike. bccFieldWords does the work for the BCC, and bccWords only joins its parts into one line.
 */
#include "editing/frame_words.h"

#include <algorithm>
#include <array>
#include <optional>

#include "document/parameter_words.h"
#include "editing/bcc_names.h"
#include "editing/bcc_settings.h"
#include "editing/control_names.h"

namespace tarn {

namespace {

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

}  // namespace

std::string segmentWords(ConstSlotView s) {
    const std::string size = " size " + std::to_string(s.size());
    switch (s.kindValue()) {
        case static_cast<std::uint16_t>(SegmentKind::Null):
            return "null";
        case static_cast<std::uint16_t>(SegmentKind::ConstAscii):
            return std::string(segmentKindName(s.kindValue())) + " " + quoted(s.text());
        case static_cast<std::uint16_t>(SegmentKind::ConstHex): {
            // The frame carries the first `size` bytes of the field.
            const std::size_t count = std::min<std::size_t>(s.size(), s.textBytes().size());
            // The count is capped at the length of the field, because a stored size may be larger
            // and the span must not run past the field's bytes.
            return std::string(segmentKindName(s.kindValue())) + " " +
                   bytesToHex(std::span<const std::uint8_t>(s.textBytes().data(), count));
        }
        case static_cast<std::uint16_t>(SegmentKind::ArrayConvert):
        case static_cast<std::uint16_t>(SegmentKind::ArrayNone):
            return std::string(segmentKindName(s.kindValue())) + " " + quoted(s.text()) + size;
        default:
            break;
    }
    // Only kinds without a case get here; the number and the size are kept so that the slot can
    // still be told from others.
    return "kind " + std::to_string(s.kindValue()) + " " + quoted(s.text()) + size;
}

BccFieldWords bccFieldWords(ConstBccView b) {
    BccFieldWords w;
    const std::optional<std::string_view> rule = bccRuleName(b.rule());
    const std::optional<std::string_view> type = bccDataTypeName(b.dataType());
    w.rule = rule ? std::string(*rule) : "rule " + std::to_string(b.rule());
    w.dataType = type ? std::string(*type) : "data type " + std::to_string(b.dataType());
    std::array<std::uint8_t, BccView::kRangeSize> range;
    std::ranges::copy(b.range(), range.begin());
    w.range = formatRange(range);
    // The text is parsed back as a test: if it does not give the same bytes, it has lost
    // something, and the raw bytes are added in hex.
    if (parseRange(w.range) != range) {
        w.range += " (bytes " + bytesToHex(range) + ")";
    }
    const std::optional<std::string> mask = formatMask(b.maskOp(), b.maskValue());
    w.mask = mask ? *mask
                  : "operation " + std::to_string(b.maskOp()) + " value " +
                        std::to_string(b.maskValue());
    if (b.complement() != 0) {
        w.extra = "complement " + std::to_string(b.complement());
    }
    if (b.ctrlFlags() != 0) {
        // The comma is needed only when a complement was written before: "complement 1, control
        // flags 2", but "control flags 2" alone.
        w.extra += (w.extra.empty() ? "" : ", ") + std::string("control flags ") +
                   std::to_string(b.ctrlFlags());
    }
    return w;
}

std::string bccWords(ConstBccView b) {
    const BccFieldWords w = bccFieldWords(b);
    return w.rule + ", " + w.dataType + ", range " + w.range + ", mask " + w.mask +
           (w.extra.empty() ? "" : ", " + w.extra);
}

}  // namespace tarn
