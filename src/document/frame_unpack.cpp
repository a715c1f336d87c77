#include "document/frame_unpack.h"

#include <algorithm>

#include "document/download_image.h"
#include "document/frame_document.h"

namespace tarn {

namespace {

void clearFrames(FrameDocument& doc) {
    doc.setImageLength(0);
    doc.setFrameCount(0);
    for (int i = 0; i < kRecordCount; ++i) {
        clearRecord(doc.record(i), 0);
    }
}

template <typename From, typename To>
void copyInto(const From& from, const To& to) {
    std::ranges::copy(from, to.begin());
}

}  // namespace

bool unpackBasicParameters(FrameDocument& working, std::span<const std::uint8_t> received) {
    if (received.size() < kBasicBlockSize) {
        return false;
    }
    std::copy_n(received.begin(), kBasicBlockSize, working.basicBlock().begin());
    return true;
}

bool unpackFrameData(FrameDocument& working, std::span<const std::uint8_t> received) {
    if (received.size() < kImageHeadSize) {
        return false;
    }
    const std::uint16_t frameCount = readU16le(received.data() + 2);
    if (frameCount > kRecordCount) {
        return false;
    }
    // Worked on a copy, so a bad entry halfway through changes nothing.
    FrameDocument doc = working;
    clearFrames(doc);
    doc.setImageLength(readU16le(received.data()));
    doc.setFrameCount(frameCount);
    // The entries lie back to back; their nextOffset values are copied, not followed.
    std::size_t pos = kImageHeadSize;
    for (int j = 0; j < frameCount; ++j) {
        const std::optional<ImageEntryView> entry = ImageEntryView::at(received, pos);
        if (!entry) {
            return false;
        }
        RecordView rec = doc.record(j);
        copyInto(entry->head(), rec.bytes().first<kEntryHeadSize>());
        for (int k = 0; k < entry->segmentCount(); ++k) {
            // Each slot block goes to the slot its own index names.
            const std::uint16_t index = entry->slotIndex(k);
            if (index >= kSlotCount) {
                return false;
            }
            copyInto(entry->slotBlock(k), rec.slot(index).bytes());
        }
        copyInto(entry->trailer(), rec.bytes().last<kEntryTrailerSize>());
        pos += entry->size();
    }
    working = doc;
    return true;
}

}  // namespace tarn
