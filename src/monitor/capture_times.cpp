/*
 * Turns chunk arrival times into a time for each byte and formats such times as local text.
 * byteStartUs() finds the byte's chunk through chunkOf() and counts back from its arrival;
 * wallUs() adds the wall offset to that, giving the value the text functions expect.
 */
#include "monitor/capture_times.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace tarn {

CaptureTimes::CaptureTimes(std::span<const CaptureChunk> chunks, LineTiming line,
                           std::optional<std::int64_t> wallOffsetUs)
    : chunks_(chunks), line_(line), wallOffsetUs_(wallOffsetUs) {}

CaptureTimes::CaptureTimes(const CaptureBuffer& buffer, LineTiming line)
    : CaptureTimes(buffer.chunks(), line, buffer.wallOffsetUs()) {}

const CaptureChunk* CaptureTimes::chunkOf(std::uint32_t index) const {
    // Finds the first chunk that starts after `index`; the one before it is the candidate. This
    // relies on the chunks being sorted by offset.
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
    // Counts this byte and those after it in the chunk. For offset 4, length 3, arrival 9000 and
    // 1000 us per character, byte 5 has 2 and starts at 7000.
    const std::uint32_t after = c->offset + c->length - index;
    return static_cast<double>(c->arrivalUs) - after * charUs;
}

std::int64_t CaptureTimes::wallUs(std::uint32_t index) const {
    return std::llround(byteStartUs(index)) + wallOffsetUs_.value_or(0);
}

std::string localTimeText(std::int64_t wallUs, const char* format, int digits) {
    // Whole seconds rounded down, also before 1970, so the fraction is never negative.
    const std::int64_t seconds = wallUs >= 0 ? wallUs / 1'000'000 : (wallUs - 999'999) / 1'000'000;
    // For -1 us the seconds are -1 and the fraction is 999999.
    std::int64_t fraction = wallUs - seconds * 1'000'000;
    for (int d = 6; d > digits; --d) {
        fraction /= 10;
    }
    const auto t = static_cast<std::time_t>(seconds);
    std::tm parts{};
    localtime_r(&t, &parts);
    char text[64];
    const std::size_t n = std::strftime(text, sizeof text, format, &parts);
    std::snprintf(text + n, sizeof text - n, ".%0*lld", digits, static_cast<long long>(fraction));
    return text;
}

std::string timeOfDayText(std::int64_t wallUs) {
    return localTimeText(wallUs, "%Y-%m-%d %H:%M:%S", 3);
}

}  // namespace tarn
