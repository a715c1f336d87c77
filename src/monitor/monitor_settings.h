#pragma once

// The two monitor settings records (program-wide, changed only by the OK buttons of the setup
// dialogs) and what they turn into: the receive monitor's area code and the send monitor's
// line settings.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "document/frame_document.h"

namespace tarn {

struct LineSettings;

// "Slot No/Channel Setting": slot 0..55 and channel 232 or 422.
struct ReceiveMonitorSettings {
    std::uint16_t slot = 0;
    std::uint16_t channel = kChannel232;

    friend bool operator==(const ReceiveMonitorSettings&, const ReceiveMonitorSettings&) = default;
};

// "Parameter Setting": four bytes, each the index of the entry chosen in its list.
struct SendMonitorSettings {
    std::uint8_t baud = 2;      // 0: 9600, 1: 19200, 2: 38400
    std::uint8_t stopBits = 0;  // 0: 1, 1: 2
    std::uint8_t parity = 0;    // 0: none, 1: even, 2: odd
    std::uint8_t dataBits = 1;  // 0: 7, 1: 8

    friend bool operator==(const SendMonitorSettings&, const SendMonitorSettings&) = default;
};

// The entries of the dialogs' lists, in index order.
inline constexpr std::array<std::string_view, 3> kSendBaudEntries = {"9600", "19200", "38400"};
inline constexpr std::array<std::string_view, 2> kSendDataBitEntries = {"7", "8"};
inline constexpr std::array<std::string_view, 3> kSendParityEntries = {"None", "Even", "Odd"};
inline constexpr std::array<std::string_view, 2> kSendStopBitEntries = {"1", "2"};

// The values behind the indexes (an index out of range reads as entry 0).
int sendBaud(const SendMonitorSettings& s);
char sendParityLetter(const SendMonitorSettings& s);
int sendDataBits(const SendMonitorSettings& s);
int sendStopBits(const SendMonitorSettings& s);

// The received-data area of the receive monitor's side: "66" for channel 422, else "55".
std::string_view receiveArea(const ReceiveMonitorSettings& s);

// The send monitor's settings text for `comPort` 0..3, "COM2:19200,e,7,2": baud rate, parity
// letter, data bits and stop bits. The 38400 choice carries 4800 in the text; the rate is set
// to 38400 after the text has been turned into settings.
std::string sendSettingsText(int comPort, const SendMonitorSettings& s);
// The line settings of the text, with the 38400 patch; nothing when the text is not accepted.
std::optional<LineSettings> sendLineSettings(int comPort, const SendMonitorSettings& s);

}  // namespace tarn
