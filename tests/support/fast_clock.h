#pragma once

// The machine's monotonic clock running `factor` times as fast, for a time-out over a real
// line without its real wait: the 10000 ms limit passes in 10000 / factor ms. Everything that
// must come in time (the module's answers before the one it withholds) has to come within the
// limit divided by the factor.

#include <chrono>
#include <cstdint>
#include <thread>

#include "serial/clock.h"

namespace tarn::test {

// How much faster the fixtures' fast time runs: the 10000 ms limit in half a second, so the
// answers before the withheld one have to come within 500 ms.
inline constexpr std::uint32_t kFastTimeFactor = 20;

class FastClock : public Clock {
  public:
    explicit FastClock(std::uint32_t factor) : factor_(factor) {}
    std::uint32_t now() override { return static_cast<std::uint32_t>(nowMicros() / 1000); }
    std::uint64_t nowMicros() override {
        const auto real = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - start_);
        return static_cast<std::uint64_t>(real.count()) * factor_;
    }
    void sleep(std::uint32_t ms) override { sleepMicros(std::uint64_t{ms} * 1000); }
    void sleepMicros(std::uint64_t us) override {
        std::this_thread::sleep_for(std::chrono::microseconds(us / factor_));
    }

  private:
    std::uint32_t factor_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace tarn::test
