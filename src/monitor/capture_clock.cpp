#include "monitor/capture_clock.h"

#include <cstdio>
#include <ctime>

#include "monitor/capture_buffer.h"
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

std::string timeOfDayText(std::int64_t wallUs) {
    // Whole seconds rounded down, also before 1970, so the milliseconds are never negative.
    const std::int64_t seconds =
        wallUs >= 0 ? wallUs / 1'000'000 : -((-wallUs - 1) / 1'000'000) - 1;
    const auto millis = static_cast<int>((wallUs - seconds * 1'000'000) / 1000);
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&t, &local);
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  millis);
    return text;
}

}  // namespace tarn
