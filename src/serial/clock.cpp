#include "serial/clock.h"

#include <chrono>

namespace tarn {

std::uint32_t SteadyClock::now() {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<std::uint32_t>(ms.count());
}

}  // namespace tarn
