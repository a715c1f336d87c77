#pragma once

// Times of characters on a real line: each takes 10 bit times (8N1), and a direction
// carries one character after the other. With no rate set, characters take no time.
// Also adds up the time the line stood idle: neither direction carrying a character,
// between the first character and the last.

#include <algorithm>
#include <cstdint>

namespace tarn::sim {

class LinePacer {
  public:
    explicit LinePacer(unsigned baud = 0) : charNs_(baud ? 10'000'000'000ull / baud : 0) {}

    bool paced() const { return charNs_ != 0; }
    std::uint64_t charNs() const { return charNs_; }

    // When a character the tool wrote at `writtenNs` has wholly arrived at the module.
    std::uint64_t arrive(std::uint64_t writtenNs) {
        countIdle(writtenNs);
        inFree_ = std::max(inFree_, writtenNs) + charNs_;
        return inFree_;
    }
    // When a character the module sends once `readyNs` has come has wholly reached the tool.
    std::uint64_t depart(std::uint64_t readyNs) {
        countIdle(readyNs);
        outFree_ = std::max(outFree_, readyNs) + charNs_;
        return outFree_;
    }

    // Idle time so far (only where paced), and how many times the line fell idle.
    std::uint64_t idleNs() const { return idleNs_; }
    std::uint64_t idleGaps() const { return idleGaps_; }

  private:
    // A character that starts after both directions fell quiet ends an idle stretch.
    void countIdle(std::uint64_t startNs) {
        const std::uint64_t busyUntil = std::max(inFree_, outFree_);
        if (paced() && busyUntil != 0 && startNs > busyUntil) {
            idleNs_ += startNs - busyUntil;
            ++idleGaps_;
        }
    }

    std::uint64_t charNs_;
    std::uint64_t inFree_ = 0;
    std::uint64_t outFree_ = 0;
    std::uint64_t idleNs_ = 0;
    std::uint64_t idleGaps_ = 0;
};

}  // namespace tarn::sim
