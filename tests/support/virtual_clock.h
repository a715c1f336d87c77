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

    std::uint32_t time;
    int sleeps = 0;
};

}  // namespace tarn::test
