#pragma once

// Documents and images for the block receive and unpack tests.

#include <string>
#include <vector>

#include "document/document_passes.h"
#include "document/download_image.h"
#include "document/frame_document.h"

namespace tarn::test {

// A defined frame in `record` with non-null slots at the given positions; every other
// byte of the record holds a pattern so misplaced copies show.
inline void defineFrame(FrameDocument& doc, int record, std::vector<int> positions) {
    RecordView r = doc.record(record);
    for (std::size_t i = 0; i < kRecordSize; ++i) {
        r.bytes()[i] = static_cast<std::uint8_t>(record * 31 + i * 13 + 1);
    }
    r.setName("F" + std::to_string(record));
    r.setResponseName("");  // no immediate response: the check passes
    for (int j = 0; j < kSlotCount; ++j) {
        r.slot(j).setKind(SegmentKind::Null);
    }
    for (int j : positions) {
        r.slot(j).setKind(SegmentKind::ConstAscii);
        r.slot(j).setText("seg" + std::to_string(j));
        r.slot(j).setSize(static_cast<std::uint16_t>(j + 1));
    }
}

// The image of `doc` after the layout pass (which changes `doc`).
inline std::vector<std::uint8_t> imageOf(FrameDocument& doc) {
    layoutDocument(doc);
    return buildDownloadImage(doc);
}

// The 114-byte image: one frame in record 5 with one slot at position 3.
inline std::vector<std::uint8_t> smallImage(FrameDocument* source = nullptr) {
    FrameDocument doc;
    defineFrame(doc, 5, {3});
    auto image = imageOf(doc);
    if (source) {
        *source = doc;
    }
    return image;
}

// The largest image: 64 frames with 8 slots each.
inline std::vector<std::uint8_t> largestImage(FrameDocument* source = nullptr) {
    FrameDocument doc;
    for (int i = 0; i < kRecordCount; ++i) {
        defineFrame(doc, i, {0, 1, 2, 3, 4, 5, 6, 7});
    }
    auto image = imageOf(doc);
    if (source) {
        *source = doc;
    }
    return image;
}

// A document whose every byte differs from a fresh one, to see what a read changes.
inline FrameDocument filledDocument() {
    FrameDocument doc;
    for (std::size_t i = 0; i < kDocumentSize; ++i) {
        doc.image()[i] = static_cast<std::uint8_t>(i * 5 + 11);
    }
    return doc;
}

}  // namespace tarn::test
