#pragma once

// A clock that moves only when told to (or when a scripted port waits), so time limits are
// tested exactly and without waiting.

#include <cstdint>

#include "serial/clock.h"

namespace tarn::test {

class VirtualClock : public Clock {
  public:
    explicit VirtualClock(std::uint32_t start = 0) : time(start) {}
    std::uint32_t now() override { return time; }
    void advance(std::uint32_t ms) { time += ms; }
    // Sleeping moves the clock instead of waiting.
    void sleep(std::uint32_t ms) override {
        ++sleeps;
        advance(ms);
    }

    // The time of day moves with the clock from `wallStart` (microseconds since 1970); the
    // system's while it is negative.
    std::int64_t wallMicros() override {
        return wallStart < 0 ? Clock::wallMicros() : wallStart + std::int64_t{time} * 1000;
    }

    std::uint32_t time;
    int sleeps = 0;
    std::int64_t wallStart = -1;
};

}  // namespace tarn::test
