/*
 * Fills a freshly reset document with fuzz input and lays it out. The choices come from one
 * provider in a fixed order, so the same input gives the same document, and once the input runs
 * out the remaining draws fall to their lowest value.
 */
#include "fuzz/random_document.h"

#include <algorithm>

#include "document/document_passes.h"

namespace tarn::fuzz {

std::string takeText(FuzzedDataProvider& in, std::size_t max) {
    std::string text = in.ConsumeBytesAsString(in.ConsumeIntegralInRange<std::size_t>(0, max));
    // Replaced rather than removed, so the length stays as drawn.
    std::replace(text.begin(), text.end(), '\0', 'x');
    return text;
}

namespace {

template <std::size_t N>
void fill(FuzzedDataProvider& in, std::span<std::uint8_t, N> field) {
    for (std::uint8_t& b : field) {
        b = in.ConsumeIntegral<std::uint8_t>();
    }
}

}  // namespace

FrameDocument randomDocument(FuzzedDataProvider& in) {
    Documents docs;
    resetDocument(docs);
    FrameDocument doc = docs.saved;
    fill(in, doc.basicBlock());
    const int frames = in.ConsumeIntegralInRange(0, kRecordCount);
    for (int f = 0; f < frames; ++f) {
        // The same record may be drawn more than once, so `frames` is an upper bound on the
        // records defined.
        RecordView r = doc.record(in.ConsumeIntegralInRange(0, kRecordCount - 1));
        std::string name = takeText(in, 15);
        r.setName(name.empty() ? std::string("F") : name);
        r.setTxRx(in.ConsumeIntegralInRange<std::uint16_t>(0, 3));
        fill(in, r.header());
        fill(in, r.tail());
        for (int j = 0; j < kSlotCount; ++j) {
            SlotView s = r.slot(j);
            if (!in.ConsumeBool()) {
                continue;
            }
            s.setKind(kStoredSegmentKinds[in.ConsumeIntegralInRange<std::size_t>(
                0, kStoredSegmentKinds.size() - 1)]);
            fill(in, s.textBytes());
            // Any 16-bit size, drawn independently of the text bytes above.
            s.setSize(in.ConsumeIntegral<std::uint16_t>());
        }
        fill(in, r.bcc().bytes());
        r.setResponseName(takeText(in, 15));
    }
    layoutDocument(doc);
    return doc;
}

}  // namespace tarn::fuzz
