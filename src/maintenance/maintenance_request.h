#pragma once

// The maintenance request: a block of up to 38 bytes, zero up to the code at byte 32,
// written as block data under area "11". Each builder gives the bytes its code sends.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "maintenance/operation_mode.h"

namespace tarn {

inline constexpr std::size_t kMaintenanceRequestSize = 38;
inline constexpr std::size_t kMaintenanceCodeOffset = 32;

enum class MaintenanceCode : std::uint8_t {
    WriteMode = 0xF1,
    ReadMode = 0xF2,
    LibraryHeader = 0xF3,
    SystemInfo = 0xF4,
};

// What a system information request asks for (byte 33).
enum class SystemInfoKind : std::uint8_t { Library = 1, Os = 2 };

class MaintenanceRequest {
  public:
    MaintenanceRequest(MaintenanceCode code, std::size_t count);

    std::span<const std::uint8_t> bytes() const { return {block_.data(), count_}; }
    std::size_t count() const { return count_; }
    // Parameter byte i (33..37).
    void setParameter(std::size_t i, std::uint8_t value) { block_[i] = value; }

  private:
    std::array<std::uint8_t, kMaintenanceRequestSize> block_{};
    std::size_t count_;
};

// 0xF1, 38 bytes: the record in bytes 33..36, byte 37 zero.
MaintenanceRequest writeModeRequest(const OperationModeRecord& record);
// 0xF2, 34 bytes: the location in byte 33.
MaintenanceRequest readModeRequest(std::uint8_t location);
// 0xF3, 36 bytes: the low 8 bits of the library type, then the image length low byte first.
MaintenanceRequest libraryHeaderRequest(int libraryType, std::uint16_t imageLength);
// 0xF4, 34 bytes: 1 library, 2 OS in byte 33.
MaintenanceRequest systemInfoRequest(SystemInfoKind kind);

}  // namespace tarn
