#include "maintenance/mode_names.h"

#include <array>
#include <string_view>

#include "maintenance/operation_mode.h"

namespace tarn {

namespace {

constexpr std::array<std::string_view, 4> kModeNames = {"User Defined Mode", "Dedicated Mode",
                                                        "Library Mode", "Tolvan Mode"};

std::string modeName(std::uint8_t mode, std::size_t buttons) {
    return mode < buttons ? std::string(kModeNames[mode]) : "unknown mode " + std::to_string(mode);
}

}  // namespace

std::string rs232ModeName(std::uint8_t mode) {
    return modeName(mode, 4);
}

std::string rs422ModeName(std::uint8_t mode) {
    return modeName(mode, 3);  // the RS-422 side has no Tolvan Mode
}

std::string channelOperationName(std::uint8_t operation) {
    return operation == kInterlock ? "Interlock" : "Stand Alone";
}

}  // namespace tarn
