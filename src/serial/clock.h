#pragma once

// Millisecond time for the link's time limits. The tick counter is unsigned 32-bit and
// wraps; every limit is measured as an unsigned difference so a wrap never fires early.

#include <cstdint>

namespace tarn {

class Clock {
  public:
    virtual ~Clock() = default;
    virtual std::uint32_t now() = 0;
    // Monotonic microseconds for time stamps (the line monitors); never wraps in practice.
    virtual std::uint64_t nowMicros() { return static_cast<std::uint64_t>(now()) * 1000u; }
    // The time of day as microseconds since 1970-01-01 00:00 UTC (a capture's time stamps
    // are told by it); by default the system's clock.
    virtual std::int64_t wallMicros();
    // Lets `ms` milliseconds pass without using the processor (a capture loop's pause).
    virtual void sleep(std::uint32_t ms);
    // The same to the microsecond where the clock can; by default whole milliseconds, rounded up.
    virtual void sleepMicros(std::uint64_t us) {
        sleep(static_cast<std::uint32_t>((us + 999) / 1000));
    }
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
    std::uint64_t nowMicros() override;
    void sleepMicros(std::uint64_t us) override;
};

}  // namespace tarn
