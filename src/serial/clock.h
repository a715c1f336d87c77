#pragma once

// Millisecond time for the link's time limits. The tick counter is unsigned 32-bit and
// wraps; every limit is measured as an unsigned difference so a wrap never fires early.

#include <cstdint>

namespace tarn {

class Clock {
  public:
    virtual ~Clock() = default;
    virtual std::uint32_t now() = 0;
};

// Milliseconds from `start` to `now`, correct across one wrap of the counter.
inline std::uint32_t elapsedSince(std::uint32_t start, std::uint32_t now) {
    return static_cast<std::uint32_t>(now - start);
}

// A wait has run out when more than `limit` ms have passed; exactly `limit` has not.
inline bool hasRunOut(std::uint32_t start, std::uint32_t now, std::uint32_t limit) {
    return elapsedSince(start, now) > limit;
}

// The machine's monotonic clock, truncated to 32 bits.
class SteadyClock : public Clock {
  public:
    std::uint32_t now() override;
};

}  // namespace tarn
