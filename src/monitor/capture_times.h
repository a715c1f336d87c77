#pragma once

// When each captured byte arrived. A capture knows the time of every chunk it stored (one
// read of the line, or one data response of the receive monitor) and, on a line with a known
// rate, the time one character takes; from them follows the estimated start of every byte.
// The exports, the decoder and the dissector's packets all take their times from here.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "monitor/capture_buffer.h"

namespace tarn {

// The time a character takes on the line: start bit, data bits, parity bit, stop bits.
struct LineTiming {
    int baud = 0;  // 0: no line timing (the receive monitor's polls): no silence is judged
    int charBits = 10;

    double charMicros() const { return baud > 0 ? charBits * 1e6 / baud : 0.0; }
    friend bool operator==(const LineTiming&, const LineTiming&) = default;
};
class CaptureTimes {
  public:
    // `chunks` in offset order, covering the bytes; they must outlive this object.
    CaptureTimes(std::span<const CaptureChunk> chunks, LineTiming line,
                 std::optional<std::int64_t> wallOffsetUs = std::nullopt);
    // The times of a capture buffer.
    explicit CaptureTimes(const CaptureBuffer& buffer, LineTiming line = {});

    // Estimated arrival of the first bit of byte `index`, in the chunks' clock: the bytes of a
    // chunk came one after the other and the last of them had arrived when the chunk was
    // read. Without line timing every byte of a chunk has the chunk's time. 0 without chunks.
    double byteStartUs(std::uint32_t index) const;
    // The same as microseconds since 1970-01-01 00:00 UTC when the capture knows its wall
    // time; otherwise in the chunks' clock.
    std::int64_t wallUs(std::uint32_t index) const;
    bool knowsWallTime() const { return wallOffsetUs_.has_value(); }

    // The chunk holding byte `index`; null when none does.
    const CaptureChunk* chunkOf(std::uint32_t index) const;
    std::span<const CaptureChunk> chunks() const { return chunks_; }
    const LineTiming& line() const { return line_; }

  private:
    std::span<const CaptureChunk> chunks_;
    LineTiming line_;
    std::optional<std::int64_t> wallOffsetUs_;
};

// A time of day (microseconds since 1970-01-01 00:00 UTC) in local time: `format` for
// strftime, then the fraction of the second in `digits` digits (1..6, cut, not rounded):
// ("%H:%M:%S", 6) gives "14:03:27.250999".
std::string localTimeText(std::int64_t wallUs, const char* format, int digits);
// The local date and time to the millisecond, "2027-01-02 14:03:27.250".
std::string timeOfDayText(std::int64_t wallUs);

}  // namespace tarn
