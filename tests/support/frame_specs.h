#pragma once

// Frames written compactly for the capture tests: header and tail as bracket text, each
// segment by kind and text (hex digits for a hex constant). Needs tarn_editing.

#include <algorithm>
#include <string>
#include <vector>

#include "document/frame_document.h"
#include "editing/control_names.h"

namespace tarn::test {

struct SegmentSpec {
    SegmentKind kind = SegmentKind::Null;
    std::string text = {};   // ConstHex: hex digits
    std::uint16_t size = 0;  // arrays
};

struct FrameSpec {
    std::string name;
    std::uint16_t txRx = 1;
    std::string header;  // bracket text
    std::vector<SegmentSpec> segments;
    std::string tail;              // bracket text, [BCC] for the BCC place
    std::uint8_t bccDataType = 1;  // 1 ASCII, 2 Hex
    std::uint8_t bccRule = 1;
    std::string response = {};
};

// Writes `f` into record `index` of `doc`, over whatever the record held.
inline void putFrame(FrameDocument& doc, int index, const FrameSpec& f) {
    RecordView r = doc.record(index);
    clearRecord(r, f.txRx);
    r.setName(f.name);
    const auto header = parseHeader(f.header).bytes;
    const auto tail = parseTail(f.tail).bytes;
    std::ranges::copy(header, r.header().begin());
    std::ranges::copy(tail, r.tail().begin());
    for (std::size_t k = 0; k < f.segments.size(); ++k) {
        const SegmentSpec& s = f.segments[k];
        SlotView slot = r.slot(static_cast<int>(k));
        slot.setKind(s.kind);
        if (s.kind == SegmentKind::ConstHex) {
            const std::vector<std::uint8_t> bytes = hexToBytes(s.text);
            std::ranges::fill(slot.textBytes(), 0);
            std::ranges::copy(bytes, slot.textBytes().begin());
            slot.setSize(static_cast<std::uint16_t>(bytes.size()));
        } else {
            slot.setText(s.text);
            slot.setSize(s.kind == SegmentKind::ConstAscii
                             ? static_cast<std::uint16_t>(s.text.size())
                             : s.size);
        }
    }
    r.bcc().setRule(f.bccRule);
    r.bcc().setDataType(f.bccDataType);
    r.setResponseName(f.response);
}

inline std::vector<std::uint8_t> bytesOf(std::string_view s) {
    return {s.begin(), s.end()};
}

}  // namespace tarn::test
