#pragma once

// Line settings as a plain record, built from the text form "COM1:19200,n,8,1".

#include <optional>
#include <string>
#include <string_view>

namespace tarn {

enum class Parity { None, Odd, Even, Mark, Space };

struct LineSettings {
    std::string portName;  // "COM1".."COM4"
    int baud = 19200;
    Parity parity = Parity::None;
    int dataBits = 8;
    int stopBits = 1;  // 1 or 2

    friend bool operator==(const LineSettings&, const LineSettings&) = default;
};

// The link always runs at this rate, whatever the text form says.
inline constexpr int kLinkBaud = 38400;

// Parses "COMn:baud,parity,data,stop"; nothing when the text is not a valid setting.
std::optional<LineSettings> buildLineSettings(std::string_view text);

// The text form the link builds its settings from: "COM1:19200,n,8,1" for comPort 0.
std::string linkSettingsText(int comPort);
// The link's line settings for comPort 0..3: its text form with the rate set to kLinkBaud
// (38400, 8 data bits, no parity, 1 stop bit); nothing when the text is not accepted.
std::optional<LineSettings> linkLineSettings(int comPort);

}  // namespace tarn
