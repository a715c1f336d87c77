#pragma once

// The monitor's capture buffer: 1,000,000 zeroed bytes obtained when a monitor window opens,
// each captured byte at its own index, and beside them the arrival time of every chunk that
// was stored (the buffer keeps its full size; the times live in a list of their own).
//
// One thread may store while another shows: the count is published after the bytes it
// covers, so every byte below count() is complete. The chunk list belongs to the storing
// thread until the capture ends.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace tarn {

inline constexpr std::uint32_t kCaptureSize = 1'000'000;

// One stored chunk: where its bytes start, how many there are and when they arrived
// (monotonic microseconds).
struct CaptureChunk {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    std::uint64_t arrivalUs = 0;

    friend bool operator==(const CaptureChunk&, const CaptureChunk&) = default;
};

class CaptureBuffer {
  public:
    // Obtains `capacity` zeroed bytes; ok() tells whether they could be had.
    explicit CaptureBuffer(std::uint32_t capacity = kCaptureSize);
    // What a buffer that could not be had looks like.
    static CaptureBuffer unobtained();
    CaptureBuffer(CaptureBuffer&& other) noexcept;
    CaptureBuffer& operator=(CaptureBuffer&& other) noexcept;

    bool ok() const { return bytes_ != nullptr; }
    std::uint32_t capacity() const { return capacity_; }
    // The capture count: bytes stored since the last reset.
    std::uint32_t count() const { return count_.load(std::memory_order_acquire); }
    bool full() const { return count() >= capacity_; }

    // Reset capture: the count (and the chunk list) back to 0; the wall time forgotten.
    void reset();
    // The time of day at which the chunks' clock stood at 0 (microseconds since 1970), so
    // that their times can be told as times of day. Set when a capture starts.
    void setWallOffset(std::int64_t wallMinusClockUs) { wallOffsetUs_ = wallMinusClockUs; }
    std::optional<std::int64_t> wallOffsetUs() const { return wallOffsetUs_; }
    // Stores `bytes` from index count() on; bytes past the end are dropped. Gives the number
    // stored. A chunk that stores anything is noted with its arrival time.
    std::uint32_t store(std::span<const std::uint8_t> bytes, std::uint64_t arrivalUs);

    std::uint8_t at(std::uint32_t index) const { return bytes_[index]; }
    // The stored bytes, [0, count()).
    std::span<const std::uint8_t> bytes() const { return {bytes_.get(), ok() ? count() : 0u}; }
    const std::vector<CaptureChunk>& chunks() const { return chunks_; }

  private:
    struct Unobtained {};
    explicit CaptureBuffer(Unobtained) {}

    std::unique_ptr<std::uint8_t[]> bytes_;
    std::uint32_t capacity_ = 0;
    std::atomic<std::uint32_t> count_ = 0;
    std::vector<CaptureChunk> chunks_;
    std::optional<std::int64_t> wallOffsetUs_;
};

}  // namespace tarn
