#pragma once

// The current frame file, remembered across runs in the history file.

#include <array>
#include <cstdint>
#include <string>

#include "document/byte_image.h"

namespace tarn {

inline constexpr std::size_t kHistoryPathSize = 80;
inline constexpr std::size_t kHistoryTitleSize = 14;
inline constexpr std::size_t kHistorySize = kHistoryPathSize + kHistoryTitleSize;

struct HistoryRecord {
    // The 94 bytes of the record as the history file holds them: path then title.
    std::array<std::uint8_t, kHistorySize> bytes{};

    std::span<std::uint8_t, kHistoryPathSize> pathBytes() {
        return std::span<std::uint8_t, kHistoryPathSize>(bytes.data(), kHistoryPathSize);
    }
    std::span<const std::uint8_t, kHistoryPathSize> pathBytes() const {
        return std::span<const std::uint8_t, kHistoryPathSize>(bytes.data(), kHistoryPathSize);
    }
    std::span<std::uint8_t, kHistoryTitleSize> titleBytes() {
        return std::span<std::uint8_t, kHistoryTitleSize>(bytes.data() + kHistoryPathSize,
                                                          kHistoryTitleSize);
    }
    std::span<const std::uint8_t, kHistoryTitleSize> titleBytes() const {
        return std::span<const std::uint8_t, kHistoryTitleSize>(bytes.data() + kHistoryPathSize,
                                                                kHistoryTitleSize);
    }

    std::string path() const { return readText(pathBytes()); }
    std::string title() const { return readText(titleBytes()); }
    void setPath(std::string_view p) { writeText(pathBytes(), p); }
    void setTitle(std::string_view t) { writeText(titleBytes(), t); }
    void clear() {
        bytes[0] = 0;
        bytes[kHistoryPathSize] = 0;
    }
};

}  // namespace tarn
