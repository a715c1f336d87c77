#pragma once

// The machine's monotonic clock running `factor` times as fast, for a time-out over a real
// line without its real wait: the 10000 ms limit passes in 10000 / factor ms. Everything that
// must come in time (the module's answers before the one it withholds) has to come within the
// limit divided by the factor; unless the clock runs fast only while an answer is withheld.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>

#include "serial/clock.h"

namespace tarn::test {

// How much faster the fixtures' fast time runs: the 10000 ms limit in half a second, so the
// answers before the withheld one have to come within 500 ms.
inline constexpr std::uint32_t kFastTimeFactor = 20;

// How much faster time runs while the module withholds an answer (FastClock::speedUp until
// slowDown): the answers before it and after it (the next request's) come in the machine's time.
inline constexpr std::uint32_t kWithheldTimeFactor = 100;

class FastClock : public Clock {
  public:
    explicit FastClock(std::uint32_t factor) : factor_(factor) {}
    // `fromStart` false: the machine's time but between speedUp() and slowDown().
    FastClock(std::uint32_t factor, bool fromStart)
        : factor_(factor), fastSinceUs_(fromStart ? 0 : kSlow) {}

    std::uint32_t now() override { return static_cast<std::uint32_t>(nowMicros() / 1000); }
    std::uint64_t nowMicros() override {
        std::lock_guard lock(mutex_);
        const std::int64_t real = realMicros();
        return static_cast<std::uint64_t>(real + gainedUs_ + fastGainUs(real));
    }
    void sleep(std::uint32_t ms) override { sleepMicros(std::uint64_t{ms} * 1000); }
    void sleepMicros(std::uint64_t us) override {
        bool fast = false;
        {
            std::lock_guard lock(mutex_);
            fast = fastSinceUs_ != kSlow;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(fast ? us / factor_ : us));
    }
    // From now on time runs `factor` times as fast, until slowDown() (from any thread).
    void speedUp() {
        std::lock_guard lock(mutex_);
        if (fastSinceUs_ == kSlow) {
            fastSinceUs_ = realMicros();
        }
    }
    void slowDown() {
        std::lock_guard lock(mutex_);
        const std::int64_t real = realMicros();
        gainedUs_ += fastGainUs(real);
        fastSinceUs_ = kSlow;
    }

  private:
    static constexpr std::int64_t kSlow = -1;
    std::int64_t realMicros() const {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now() - start_)
            .count();
    }
    // What the time run fast since fastSinceUs_ adds to the machine's.
    std::int64_t fastGainUs(std::int64_t real) const {
        return fastSinceUs_ == kSlow ? 0 : (real - fastSinceUs_) * (factor_ - 1);
    }

    std::uint32_t factor_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::mutex mutex_;
    std::int64_t fastSinceUs_ = 0;
    std::int64_t gainedUs_ = 0;
};

}  // namespace tarn::test
