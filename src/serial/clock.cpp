/*
 * Reads the C++ library's clocks: the steady clock for ticks and stamps, the system clock for the
 * time of day, so setting the date does not disturb a measured wait.
 */
#include "serial/clock.h"

#include <chrono>
#include <thread>

namespace tarn {

std::uint32_t SteadyClock::now() {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    // Keeps the low 32 bits, so the count starts again at 0 after 2^32 ms, about 49.7 days.
    return static_cast<std::uint32_t>(ms.count());
}

std::uint64_t SteadyClock::nowMicros() {
    auto us = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<std::uint64_t>(us.count());
}

void SteadyClock::sleepMicros(std::uint64_t us) {
    std::this_thread::sleep_for(std::chrono::microseconds(us));
}

std::int64_t Clock::wallMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void Clock::sleep(std::uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace tarn
