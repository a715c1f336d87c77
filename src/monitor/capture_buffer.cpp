#include "monitor/capture_buffer.h"

#include <algorithm>
#include <new>

namespace tarn {

CaptureBuffer::CaptureBuffer(std::uint32_t capacity)
    : bytes_(new (std::nothrow) std::uint8_t[capacity]()), capacity_(bytes_ ? capacity : 0) {}

CaptureBuffer CaptureBuffer::unobtained() {
    return CaptureBuffer(Unobtained{});
}

void CaptureBuffer::reset() {
    count_ = 0;
    chunks_.clear();
}

std::uint32_t CaptureBuffer::store(std::span<const std::uint8_t> bytes, std::uint64_t arrivalUs) {
    if (!ok() || bytes.empty()) {
        return 0;
    }
    const std::uint32_t room = capacity_ - count_;
    const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(bytes.size(), room));
    if (n == 0) {
        return 0;
    }
    std::copy_n(bytes.begin(), n, bytes_.get() + count_);
    chunks_.push_back({count_, n, arrivalUs});
    count_ += n;
    return n;
}

}  // namespace tarn
