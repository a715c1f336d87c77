/*
 * Both the record and the status text come from one lookup by switch position. A position with a
 * row overrides the modes the module replied; one without leaves them as received.
 */
#include "maintenance/operation_mode.h"

#include <cstdio>

namespace tarn {

namespace {

// The index is the switch position, so the order of rows is part of the meaning: position 4 gives
// user defined on RS-232C, dedicated on RS-422, stand alone.
constexpr std::array<ModeSwitchRow, 8> kModeSwitchTable{{
    {kModeUserDefined, kModeUserDefined, kInterlock},
    {kModeDedicated, kModeDedicated, kInterlock},
    {kModeUserDefined, kModeUserDefined, kStandAlone},
    {kModeDedicated, kModeDedicated, kStandAlone},
    {kModeUserDefined, kModeDedicated, kStandAlone},
    {kModeDedicated, kModeUserDefined, kStandAlone},
    {kModeTolvan, kModeUserDefined, kStandAlone},
    {kModeTolvan, kModeDedicated, kStandAlone},
}};

}  // namespace

std::optional<ModeSwitchRow> modeSwitchRow(std::uint8_t modeSwitch) {
    if (modeSwitch < kModeSwitchTable.size()) {
        return kModeSwitchTable[modeSwitch];
    }
    return std::nullopt;
}

OperationModeRecord recordFromModeReply(std::uint8_t location,
                                        std::span<const std::uint8_t, kModeReplySize> reply) {
    OperationModeRecord record{location, reply[0], reply[1], reply[2]};
    // A reply of 1, 0, 1 with the switch at 2 ends as 0, 0, 1, since row 2 wins. At 9 there is no
    // row and 1, 0, 1 stays.
    if (auto row = modeSwitchRow(reply[3])) {
        record.rs232Mode = row->rs232Mode;
        record.rs422Mode = row->rs422Mode;
        record.channelOperation = row->channelOperation;
    }
    return record;
}

std::string modeSwitchStatus(std::uint8_t modeSwitch) {
    const char* format = nullptr;
    if (modeSwitch == kOnlineModeSwitch) {
        format = "Mode switch number : %d [Online Mode]";
    } else if (modeSwitchRow(modeSwitch)) {
        format = "Mode switch number : %d [Offline Mode]";
    } else {
        return {};
    }
    char text[64];
    std::snprintf(text, sizeof text, format, static_cast<int>(modeSwitch));
    return text;
}

}  // namespace tarn
