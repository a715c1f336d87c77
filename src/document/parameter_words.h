#pragma once

// The words the basic parameters and frame records are shown with: the lists of the
// editor's pane and the lines of `tarn-frame show` come from the same tables.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/frame_document.h"

namespace tarn {

// The station list: "00" to "31".
inline constexpr int kStationCount = 32;

// Type list items as the document shows them: the RS-232C list for channel 232, the
// RS-422 list for any other channel.
std::vector<std::string_view> lineTypeItems(std::uint16_t channel);
// Baud list items: "76800" only on a channel other than 232.
std::vector<std::string_view> baudItems(std::uint16_t channel);
inline constexpr std::string_view kDataBitItems[] = {"7", "8"};
inline constexpr std::string_view kParityItems[] = {"None", "Odd", "Even"};
inline constexpr std::string_view kStopBitItems[] = {"1", "2"};

// List positions that `serialSettings` selects; nothing when it is 0xFFFF.
struct SerialChoice {
    int baud;
    int dataBits;
    int parity;
    int stopBits;
};
std::optional<SerialChoice> decodeSerialSettings(std::uint16_t serialSettings);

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

std::string_view comPortName(int comPort);            // "COM1".."COM4"
std::string_view channelName(std::uint16_t channel);  // "RS232 side", "RS422 side", "none"
std::string_view monitorEntryName(std::uint8_t monitorEntry);
std::string_view directionName(std::uint16_t txRx);  // "none", "Send", "Receive"
std::string_view segmentKindName(std::uint16_t kind);

}  // namespace tarn
