#include "monitor/capture_times.h"

#include <algorithm>
#include <cmath>

namespace tarn {

CaptureTimes::CaptureTimes(std::span<const CaptureChunk> chunks, LineTiming line,
                           std::optional<std::int64_t> wallOffsetUs)
    : chunks_(chunks), line_(line), wallOffsetUs_(wallOffsetUs) {}

CaptureTimes::CaptureTimes(const CaptureBuffer& buffer, LineTiming line)
    : CaptureTimes(buffer.chunks(), line, buffer.wallOffsetUs()) {}

const CaptureChunk* CaptureTimes::chunkOf(std::uint32_t index) const {
    auto it = std::upper_bound(chunks_.begin(), chunks_.end(), index,
                               [](std::uint32_t i, const CaptureChunk& c) { return i < c.offset; });
    if (it == chunks_.begin()) {
        return nullptr;
    }
    return &*std::prev(it);
}

double CaptureTimes::byteStartUs(std::uint32_t index) const {
    const CaptureChunk* c = chunkOf(index);
    if (c == nullptr) {
        return 0.0;
    }
    const double charUs = line_.charMicros();
    if (charUs <= 0) {
        return static_cast<double>(c->arrivalUs);
    }
    const std::uint32_t after = c->offset + c->length - index;
    return static_cast<double>(c->arrivalUs) - after * charUs;
}

std::int64_t CaptureTimes::wallUs(std::uint32_t index) const {
    return std::llround(byteStartUs(index)) + wallOffsetUs_.value_or(0);
}

}  // namespace tarn
