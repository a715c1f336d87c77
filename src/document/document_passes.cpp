/*
 * Checks a frame document and computes the fields its download image needs. The check only reads:
 * it looks up each response name by a linear search over the records and stops at the first
 * failure. The layout walks the defined records in order and writes counts and offsets into them,
 * so it has to run before the image is built.
 */
#include "document/document_passes.h"

#include <cstdio>
#include <string>

#include "document/download_image.h"

namespace tarn {

namespace {

bool hasArrayNone(ConstRecordView r) {
    // Goes through all positions, since used slots may have null ones between them.
    for (int j = 0; j < kSlotCount; ++j) {
        if (r.slot(j).kind() == SegmentKind::ArrayNone) {
            return true;
        }
    }
    return false;
}

// How the frame list shows record `index`: its number, and its name in quotes.
std::string frameNamed(ConstRecordView r, int index) {
    const std::string name = r.name();
    return "frame " + std::to_string(index) +
           (name.empty() ? std::string(" (no name)") : " \"" + name + '"');
}

// The check's message, and below it which frame names which.
void reportCheck(Ui& ui, std::string_view text, int recordIndex, const std::string& reason) {
    char caption[48];
    std::snprintf(caption, sizeof caption, "Input Error:%dth Frame", recordIndex + 1);
    ui.showMessage(std::string(text) + '\n' + reason, caption, Icon::Information, Buttons::Ok);
}

}  // namespace

bool checkResponseFrames(const FrameDocument& doc, Ui& ui) {
    for (int i = 0; i < kRecordCount; ++i) {
        ConstRecordView r = doc.record(i);
        // A response name counts even on a record that is not defined.
        if (r.responseNameBytes()[0] == 0) {
            continue;
        }
        int found = -1;
        // With duplicate names the lowest record wins, and only that one is tested for arrays.
        for (int k = 0; k < kRecordCount; ++k) {
            if (textEquals(doc.record(k).nameBytes(), r.responseNameBytes())) {
                found = k;
                break;
            }
        }
        std::string names = frameNamed(r, i);
        names[0] = 'F';
        names += " names \"" + r.responseName() + "\" as its immediate response";
        if (found < 0) {
            reportCheck(ui, "Frame for immediate reponse frame is not defined.", i,
                        names + ", and no frame has that name.");
            return false;
        }
        if (hasArrayNone(doc.record(found))) {
            reportCheck(ui, "Array Type could not be used in immediate response.", i,
                        names + ", and " + frameNamed(doc.record(found), found) +
                            " has an array of data type None; a response's arrays must be "
                            "Convert.");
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
            // Null slots are left out of the image, so a block has to carry its position: slots 0
            // and 3 become blocks 0 and 1 with indexes 0 and 3.
            s.setIndex(static_cast<std::uint16_t>(j));
        }
        r.setSegmentCount(segments);
        r.setArrayCount(arrays);
        // A first frame with 2 segments takes 72 + 2 * 38 = 148 bytes, so the next entry begins at
        // 4 + 148 = 152.
        offset = static_cast<std::uint16_t>(offset + entrySize(segments));
        r.setNextOffset(offset);
    }
    // Ends the chain: the loop gave the last defined record an offset just past the image. With no
    // frame defined, this touches record 0.
    doc.record(last).setNextOffset(0);
    // Two less than the whole size, 150 for an image of 152 bytes; loadDownloadImage adds the 2
    // back.
    doc.setImageLength(static_cast<std::uint16_t>(offset - 2));
    doc.setFrameCount(count);
}

}  // namespace tarn
