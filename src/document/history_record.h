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

// The record holds a path of at most 79 bytes. A longer one is kept beside the bytes, which
// then hold an empty path: a cut path would name another file.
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

    // The current file's full path, also one the bytes cannot hold.
    std::string path() const { return longPath_.empty() ? readText(pathBytes()) : longPath_; }
    std::string title() const { return readText(titleBytes()); }
    void setPath(std::string_view p) {
        if (p.size() < kHistoryPathSize) {
            writeText(pathBytes(), p);
            longPath_.clear();
        } else {
            writeText(pathBytes(), {});
            longPath_ = p;
        }
    }
    void setTitle(std::string_view t) { writeText(titleBytes(), t); }
    // Whether the bytes hold the whole path (an empty one too).
    bool holdsPath() const { return longPath_.empty(); }
    void clear() {
        bytes[0] = 0;
        bytes[kHistoryPathSize] = 0;
        longPath_.clear();
    }

  private:
    std::string longPath_;  // a path longer than the bytes hold; empty otherwise
};

}  // namespace tarn
