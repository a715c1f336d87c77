#pragma once

// The area codes of the block frames: which part of a slot's module a block write or a block
// read addresses. No other file spells them.

#include <string_view>

#include "document/frame_document.h"

namespace tarn {

// Basic parameters and frame data of the RS-232C side and of the RS-422 side.
inline constexpr std::string_view kBasicArea232 = "11";
inline constexpr std::string_view kFrameArea232 = "22";
inline constexpr std::string_view kBasicArea422 = "33";
inline constexpr std::string_view kFrameArea422 = "44";
// What each side has received on its own line, polled by the receive monitor.
inline constexpr std::string_view kReceivedArea232 = "55";
inline constexpr std::string_view kReceivedArea422 = "66";
// The maintenance exchange writes its requests under "11" and carries its data under "22".
inline constexpr std::string_view kMaintenanceRequestArea = kBasicArea232;
inline constexpr std::string_view kMaintenanceDataArea = kFrameArea232;

// The areas of a side: channel 422 the RS-422 side, any other value the RS-232C side.
constexpr std::string_view basicArea(int channel) {
    return channel == kChannel422 ? kBasicArea422 : kBasicArea232;
}
constexpr std::string_view frameArea(int channel) {
    return channel == kChannel422 ? kFrameArea422 : kFrameArea232;
}

// The side in words: "RS-422" for channel 422, "RS-232C" for any other value.
constexpr std::string_view sideName(int channel) {
    return channel == kChannel422 ? "RS-422" : "RS-232C";
}

// True for the basic-parameter areas "11" and "33" (a fixed total of 30 bytes, and the
// transfer cancel code ')').
constexpr bool isBasicArea(std::string_view area) {
    return area == kBasicArea232 || area == kBasicArea422;
}

}  // namespace tarn
