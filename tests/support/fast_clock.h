#pragma once

// The machine's monotonic clock running `factor` times as fast, for a time-out over a real
// line without its real wait: the 10000 ms limit passes in 10000 / factor ms. Everything that
// must come in time (the module's answers before the one it withholds) has to come within the
// limit divided by the factor.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "serial/clock.h"

namespace tarn::test {

// How much faster the fixtures' fast time runs: the 10000 ms limit in half a second, so the
// answers before the withheld one have to come within 500 ms.
inline constexpr std::uint32_t kFastTimeFactor = 20;

// How much faster time runs once the module withholds an answer (FastClock::speedUp): every
// answer before it came in real time, and nothing comes after it.
inline constexpr std::uint32_t kWithheldTimeFactor = 100;

class FastClock : public Clock {
  public:
    explicit FastClock(std::uint32_t factor) : factor_(factor) {}
    // `fromStart` false: the machine's time until speedUp(), then `factor` times as fast.
    FastClock(std::uint32_t factor, bool fromStart)
        : factor_(factor), fastFromUs_(fromStart ? 0 : kNotYet) {}

    std::uint32_t now() override { return static_cast<std::uint32_t>(nowMicros() / 1000); }
    std::uint64_t nowMicros() override {
        const std::int64_t real = realMicros();
        const std::int64_t from = fastFromUs_.load();
        if (from == kNotYet || real < from) {
            return static_cast<std::uint64_t>(real);
        }
        return static_cast<std::uint64_t>(from + (real - from) * factor_);
    }
    void sleep(std::uint32_t ms) override { sleepMicros(std::uint64_t{ms} * 1000); }
    void sleepMicros(std::uint64_t us) override {
        const bool fast = fastFromUs_.load() != kNotYet;
        std::this_thread::sleep_for(std::chrono::microseconds(fast ? us / factor_ : us));
    }
    // From now on time runs `factor` times as fast (from any thread; once).
    void speedUp() {
        std::int64_t notYet = kNotYet;
        fastFromUs_.compare_exchange_strong(notYet, realMicros());
    }

  private:
    static constexpr std::int64_t kNotYet = -1;
    std::int64_t realMicros() const {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now() - start_)
            .count();
    }

    std::uint32_t factor_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::atomic<std::int64_t> fastFromUs_{0};
};

}  // namespace tarn::test
