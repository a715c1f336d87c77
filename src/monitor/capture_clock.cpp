#include "monitor/capture_clock.h"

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

}  // namespace tarn
