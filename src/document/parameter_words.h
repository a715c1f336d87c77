#pragma once

// The words the basic parameters and frame records are shown with. The editor's pane fills
// its lists from these tables, `tarn-frame show` prints them and the JSON text form writes
// and reads them; no other copy exists.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "document/frame_document.h"

namespace tarn {

// Type list items as showDocument fills them: the RS-232C list for channel 232, the RS-422
// list for any other channel.
std::span<const std::string_view> lineTypeItems(std::uint16_t channel);
// The same lists as a click on a channel radio fills them: the second RS-232C item reads
// "Dial-up Modem" there.
std::span<const std::string_view> switchedLineTypeItems(std::uint16_t channel);

// Baud list items: "76800" (item kHighBaudItem) only on a channel other than 232.
std::span<const std::string_view> baudItems(std::uint16_t channel);
inline constexpr int kHighBaudItem = 8;
inline constexpr std::string_view kDataBitItems[] = {"7", "8"};
inline constexpr std::string_view kParityItems[] = {"None", "Odd", "Even"};
inline constexpr std::string_view kStopBitItems[] = {"1", "2"};
// `monitorEntry` 0 and 1 (any other value shows as the second).
inline constexpr std::string_view kMonitorEntryItems[] = {"4x32", "16x20"};

// Station list items "00" to "31".
inline constexpr int kStationCount = 32;
std::string stationItem(int station);

// The basic parameters in words; a value no list offers reads "none".
struct ParameterWords {
    std::string channel;
    std::string station;
    std::string type;
    std::string baud;
    std::string dataBits;
    std::string parity;
    std::string stopBits;
    std::string initCommand;
    std::string monitorEntry;
};
ParameterWords describeParameters(const FrameDocument& doc);

std::string_view channelName(std::uint16_t channel);  // "RS232 side", "RS422 side", "none"
std::string_view monitorEntryName(std::uint8_t monitorEntry);
std::string_view directionName(std::uint16_t txRx);  // "none", "Send", "Receive"
std::string_view segmentKindName(std::uint16_t kind);

}  // namespace tarn
