#include "monitor/capture_times.h"

#include <algorithm>
#include <cmath>

#include "serial/clock.h"
#include "serial/line_settings.h"

namespace tarn {

LineTiming lineTimingOf(const LineSettings& s) {
    const int parityBit = s.parity == Parity::None ? 0 : 1;
    return {s.baud, 1 + s.dataBits + parityBit + s.stopBits};
}

void startWallClock(CaptureBuffer& buffer, Clock& clock) {
    buffer.setWallOffset(clock.wallMicros() - static_cast<std::int64_t>(clock.nowMicros()));
}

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
