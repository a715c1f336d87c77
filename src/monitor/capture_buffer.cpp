#include "monitor/capture_buffer.h"

#include <algorithm>
#include <new>
#include <utility>

namespace tarn {

// A failed allocation gives null instead of throwing, and capacity then becomes 0. This relies on
// bytes_ being declared, and so initialized, before capacity_.
CaptureBuffer::CaptureBuffer(std::uint32_t capacity)
    : bytes_(new (std::nothrow) std::uint8_t[capacity]()), capacity_(bytes_ ? capacity : 0) {}

CaptureBuffer CaptureBuffer::unobtained() {
    return CaptureBuffer(Unobtained{});
}

CaptureBuffer::CaptureBuffer(CaptureBuffer&& other) noexcept
    : bytes_(std::move(other.bytes_)),
      capacity_(std::exchange(other.capacity_, 0)),
      count_(other.count_.exchange(0)),
      chunks_(std::move(other.chunks_)),
      wallOffsetUs_(other.wallOffsetUs_) {}

CaptureBuffer& CaptureBuffer::operator=(CaptureBuffer&& other) noexcept {
    bytes_ = std::move(other.bytes_);
    capacity_ = std::exchange(other.capacity_, 0);
    count_ = other.count_.exchange(0);
    chunks_ = std::move(other.chunks_);
    wallOffsetUs_ = other.wallOffsetUs_;
    return *this;
}

void CaptureBuffer::reset() {
    count_ = 0;
    chunks_.clear();
    wallOffsetUs_.reset();
}

std::uint32_t CaptureBuffer::store(std::span<const std::uint8_t> bytes, std::uint64_t arrivalUs) {
    if (!ok() || bytes.empty()) {
        return 0;
    }
    const std::uint32_t count = count_.load(std::memory_order_relaxed);
    const std::uint32_t room = capacity_ - count;
    // With 10 bytes offered and room for 4, the first 4 are stored.
    const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(bytes.size(), room));
    if (n == 0) {
        return 0;
    }
    std::copy_n(bytes.begin(), n, bytes_.get() + count);
    chunks_.push_back({count, n, arrivalUs});
    // Release pairs with the acquire in count(): a reader that sees the new count also sees the
    // bytes copied above.
    count_.store(count + n, std::memory_order_release);
    return n;
}

}  // namespace tarn
