#pragma once

// What a capture's times are told by, set when a monitor starts: the line's timing from its
// settings (for the time each character takes) and the time of day the chunks' clock stands for.

#include <cstdint>
#include <string>

#include "monitor/capture_times.h"

namespace tarn {

class CaptureBuffer;
class Clock;
struct LineSettings;

LineTiming lineTimingOf(const LineSettings& settings);

// A capture starts: its chunks' times (clock.nowMicros()) can be told as times of day.
void startWallClock(CaptureBuffer& buffer, Clock& clock);

// A time of day (microseconds since 1970-01-01 00:00 UTC) as the local date and time to the
// millisecond, "2027-01-02 14:03:27.250".
std::string timeOfDayText(std::int64_t wallUs);

}  // namespace tarn
