#pragma once

// The module's operation mode: the 4-byte record the tool writes, the reply it reads back,
// the fixed modes of the mode switch positions and the status text of a read.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tarn {

inline constexpr std::uint8_t kLocationLocal = 0;
inline constexpr std::uint8_t kLocationRemote = 1;

// Side modes; Tolvan exists on the RS-232C side only.
inline constexpr std::uint8_t kModeUserDefined = 0;
inline constexpr std::uint8_t kModeDedicated = 1;
inline constexpr std::uint8_t kModeLibrary = 2;
inline constexpr std::uint8_t kModeTolvan = 3;

// Channel operation: note that Interlock is 0.
inline constexpr std::uint8_t kInterlock = 0;
inline constexpr std::uint8_t kStandAlone = 1;

inline constexpr std::uint8_t kOnlineModeSwitch = 9;
inline constexpr std::size_t kModeReplySize = 4;

// Operation mode record, in its byte order: location, RS-232C mode, RS-422 mode, operation.
struct OperationModeRecord {
    std::uint8_t location = kLocationLocal;
    std::uint8_t rs232Mode = kModeUserDefined;
    std::uint8_t rs422Mode = kModeUserDefined;
    std::uint8_t channelOperation = kStandAlone;

    std::array<std::uint8_t, 4> bytes() const {
        return {location, rs232Mode, rs422Mode, channelOperation};
    }
    friend bool operator==(const OperationModeRecord&, const OperationModeRecord&) = default;
};

// The modes a mode switch position fixes.
struct ModeSwitchRow {
    std::uint8_t rs232Mode;
    std::uint8_t rs422Mode;
    std::uint8_t channelOperation;
};

// The row of positions 0..7; nothing for any other position.
std::optional<ModeSwitchRow> modeSwitchRow(std::uint8_t modeSwitch);

// The record to show after a read: the reply's modes (bytes 0..2), replaced by the mode
// switch row when the switch (byte 3) stands at 0..7; the location is the one that was sent.
OperationModeRecord recordFromModeReply(std::uint8_t location,
                                        std::span<const std::uint8_t, kModeReplySize> reply);

// "Mode switch number : N [Online Mode]" for 9, "... [Offline Mode]" for 0..7, else empty.
std::string modeSwitchStatus(std::uint8_t modeSwitch);

}  // namespace tarn
