#pragma once

// The download image: the defined frames of the working copy, each with only its non-null
// slots, chained by offsets so the module can walk from frame to frame. It is built from the
// document, written to "frame.dwn" (download_image_file.h), read back and sent to the module;
// a read of frame data gives one back, which frame_unpack puts into the document. The layout
// pass computes the offsets and counts from the same entry sizes.
//
// Image: imageLength and frameCount (two words), then one entry per defined frame, in record
// order. Entry: its head (the record's first 32 bytes: txRx, nextOffset, name, header,
// segmentCount, arrayCount), segmentCount slot blocks (whole 38-byte slots), its trailer (the
// record's last 40 bytes: tail, bcc, responseName). Every byte is the record's own.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "document/frame_document.h"

namespace tarn {

// imageLength and frameCount.
inline constexpr std::size_t kImageHeadSize = 4;
// The record's bytes up to its slots, and from its tail on.
inline constexpr std::size_t kEntryHeadSize = RecordView::kSlotsOffset;
inline constexpr std::size_t kEntryTrailerSize = kRecordSize - RecordView::kTailOffset;

// Bytes of an entry that carries `segments` slot blocks: 72 plus 38 per block.
constexpr std::size_t entrySize(std::size_t segments) {
    return kEntryHeadSize + kSlotSize * segments + kEntryTrailerSize;
}

// A record's head and trailer, as an entry carries them.
std::span<const std::uint8_t, kEntryHeadSize> entryHead(ConstRecordView record);
std::span<const std::uint8_t, kEntryTrailerSize> entryTrailer(ConstRecordView record);

// One frame entry inside the bytes of an image.
class ImageEntryView {
  public:
    // The entry at `offset` of `image` when the bytes from there hold a whole one (its head,
    // at most eight slot blocks, its trailer); nothing otherwise.
    static std::optional<ImageEntryView> at(std::span<const std::uint8_t> image,
                                            std::size_t offset);

    std::span<const std::uint8_t, kEntryHeadSize> head() const {
        return std::span<const std::uint8_t, kEntryHeadSize>(p_, kEntryHeadSize);
    }
    // The head's fields lie where the record has them.
    std::uint16_t segmentCount() const { return ConstRecordView(p_).segmentCount(); }
    // Slot block k (0..segmentCount - 1) and the slot position its `index` word names.
    std::span<const std::uint8_t, kSlotSize> slotBlock(int k) const {
        return std::span<const std::uint8_t, kSlotSize>(p_ + blockOffset(k), kSlotSize);
    }
    std::uint16_t slotIndex(int k) const { return ConstSlotView(p_ + blockOffset(k)).index(); }
    std::span<const std::uint8_t, kEntryTrailerSize> trailer() const {
        return std::span<const std::uint8_t, kEntryTrailerSize>(p_ + blockOffset(segmentCount()),
                                                                kEntryTrailerSize);
    }
    std::size_t size() const { return entrySize(segmentCount()); }

  private:
    explicit ImageEntryView(const std::uint8_t* p) : p_(p) {}
    static std::size_t blockOffset(int k) {
        return kEntryHeadSize + kSlotSize * static_cast<std::size_t>(k);
    }

    const std::uint8_t* p_;
};

// The image bytes of `doc` as its computed fields stand; run the layout pass first.
std::vector<std::uint8_t> buildDownloadImage(const FrameDocument& doc);

}  // namespace tarn
