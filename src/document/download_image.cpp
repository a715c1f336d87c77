/*
 * Turns a laid-out document into the bytes of the download image, and finds single entries inside
 * such bytes with bounds checks. Building copies the stored counts and offsets without recomputing
 * them, so they agree with the bytes only when the layout pass ran after the last edit.
 */
#include "document/download_image.h"

namespace tarn {

namespace {

template <typename Span>
void append(std::vector<std::uint8_t>& out, const Span& bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

void appendEntry(std::vector<std::uint8_t>& out, ConstRecordView r) {
    append(out, entryHead(r));
    for (int j = 0; j < kSlotCount; ++j) {
        ConstSlotView s = r.slot(j);
        // The layout pass counts segments by this same test, so the number of blocks matches the
        // head's segmentCount.
        if (!s.isNull()) {
            append(out, s.bytes());
        }
    }
    append(out, entryTrailer(r));
}

}  // namespace

std::span<const std::uint8_t, kEntryHeadSize> entryHead(ConstRecordView record) {
    return record.bytes().first<kEntryHeadSize>();
}

std::span<const std::uint8_t, kEntryTrailerSize> entryTrailer(ConstRecordView record) {
    return record.bytes().last<kEntryTrailerSize>();
}

std::optional<ImageEntryView> ImageEntryView::at(std::span<const std::uint8_t> image,
                                                 std::size_t offset) {
    // The offset is compared first because the unsigned subtraction would wrap for one past the
    // end. The head must fit before its segment count may be read.
    if (offset > image.size() || image.size() - offset < kEntryHeadSize) {
        return std::nullopt;
    }
    const ImageEntryView entry(image.data() + offset);
    if (entry.segmentCount() > kSlotCount || image.size() - offset < entry.size()) {
        return std::nullopt;
    }
    // The view points into `image` and must not outlive those bytes.
    return entry;
}

std::vector<std::uint8_t> buildDownloadImage(const FrameDocument& doc) {
    std::vector<std::uint8_t> out;
    // Room for 64 records with every slot used, 4 + 64 * 376 = 24068 bytes, so appending does not
    // reallocate.
    out.reserve(kImageHeadSize + kRecordCount * kRecordSize);
    std::uint8_t head[kImageHeadSize];
    writeU16le(head, doc.imageLength());
    writeU16le(head + 2, doc.frameCount());
    out.insert(out.end(), head, head + kImageHeadSize);
    for (int i = 0; i < kRecordCount; ++i) {
        ConstRecordView r = doc.record(i);
        if (r.isDefined()) {
            appendEntry(out, r);
        }
    }
    return out;
}

}  // namespace tarn
