/*
 * Checks the immediate-response names of all 64 records, and computes the fields that chain the
 * defined frames into one download image. The check only reads the document and stops at the first
 * failure, while the layout writes counts, slot indexes and offsets into the records themselves.
 * Both look at each slot's stored kind, so the check does not depend on counts from an earlier
 * layout.
 */
#include "document/document_passes.h"

#include <cstdio>

#include "document/download_image.h"

namespace tarn {

namespace {

bool hasArrayNone(ConstRecordView r) {
    for (int j = 0; j < kSlotCount; ++j) {
        if (r.slot(j).kind() == SegmentKind::ArrayNone) {
            return true;
        }
    }
    return false;
}

void reportCheck(Ui& ui, const char* text, int recordIndex) {
    char caption[48];
    std::snprintf(caption, sizeof caption, "Input Error:%dth Frame", recordIndex + 1);
    ui.showMessage(text, caption, Icon::Information, Buttons::Ok);
}

}  // namespace

bool checkResponseFrames(const FrameDocument& doc, Ui& ui) {
    for (int i = 0; i < kRecordCount; ++i) {
        ConstRecordView r = doc.record(i);
        // A response name counts even on a record that is not defined.
        if (r.responseNameBytes()[0] == 0) {
            continue;
        }
        // When names repeat, the first record wins. The name sought is not empty, so a match is
        // also a defined frame.
        int found = -1;
        for (int k = 0; k < kRecordCount; ++k) {
            if (textEquals(doc.record(k).nameBytes(), r.responseNameBytes())) {
                found = k;
                break;
            }
        }
        if (found < 0) {
            reportCheck(ui, "Frame for immediate reponse frame is not defined.", i);
            return false;
        }
        if (hasArrayNone(doc.record(found))) {
            reportCheck(ui, "Array Type could not be used in immediate response.", i);
            return false;
        }
    }
    return true;
}

void layoutDocument(FrameDocument& doc) {
    // The running offset into the download image: where the next entry begins.
    std::uint16_t offset = kImageHeadSize;
    std::uint16_t count = 0;
    int last = 0;
    for (int i = 0; i < kRecordCount; ++i) {
        RecordView r = doc.record(i);
        if (!r.isDefined()) {
            continue;
        }
        last = i;
        ++count;
        std::uint16_t segments = 0;
        std::uint16_t arrays = 0;
        for (int j = 0; j < kSlotCount; ++j) {
            SlotView s = r.slot(j);
            if (s.isNull()) {
                continue;
            }
            ++segments;
            if (s.isArray()) {
                ++arrays;
            }
            // The index is the slot's position, not its rank among the used ones: slots 0 and 3
            // get 0 and 3. Null slots keep their old index.
            s.setIndex(static_cast<std::uint16_t>(j));
        }
        r.setSegmentCount(segments);
        r.setArrayCount(arrays);
        // With two used slots the entry takes 72 + 2 * 38 = 148 bytes, so a first frame's next
        // offset becomes 4 + 148 = 152.
        offset = static_cast<std::uint16_t>(offset + entrySize(segments));
        r.setNextOffset(offset);
    }
    // Ends the chain, since the loop left the last defined frame pointing past the image. With no
    // defined frame this lands on record 0.
    doc.record(last).setNextOffset(0);
    // The length leaves out its own two-byte word: an image of 152 bytes stores 150.
    doc.setImageLength(static_cast<std::uint16_t>(offset - 2));
    doc.setFrameCount(count);
}

}  // namespace tarn
