#pragma once

// What a capture's times are told by, set when a monitor starts: the line's timing from its
// settings (for the time each character takes) and the time of day the chunks' clock stands for.

#include "monitor/capture_times.h"

namespace tarn {

class CaptureBuffer;
class Clock;
struct LineSettings;

LineTiming lineTimingOf(const LineSettings& settings);

// A capture starts: its chunks' times (clock.nowMicros()) can be told as times of day.
void startWallClock(CaptureBuffer& buffer, Clock& clock);

}  // namespace tarn
