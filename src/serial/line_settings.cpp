/*
 * Parses text such as "COM1:19200,n,8,1" into line settings, and builds the link's own settings
 * through the same parser. The text is cut at the first colon, the rest at its commas, and each
 * field is checked before anything is returned, so a caller gets complete settings or none.
 */
#include "serial/line_settings.h"

#include <charconv>
#include <vector>

#include "serial/com_port.h"

namespace tarn {

namespace {

// Keeps empty parts: "a,,b" gives three, and an empty text gives one. A missing or extra field
// therefore shows in the count. The parts are views into `s` and must not outlive its characters.
std::vector<std::string_view> splitCommas(std::string_view s) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t comma = s.find(',', start);
        parts.push_back(s.substr(start, comma == std::string_view::npos ? s.npos : comma - start));
        if (comma == std::string_view::npos) {
            return parts;
        }
        start = comma + 1;
    }
}

std::optional<int> parseNumber(std::string_view s) {
    int v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The end pointer must reach the end of the text, so "8x" is refused; so are a leading space
    // or plus sign and a number too large for int.
    if (ec != std::errc() || ptr != s.data() + s.size() || s.empty()) {
        return std::nullopt;
    }
    return v;
}

}  // namespace

std::optional<LineSettings> buildLineSettings(std::string_view text) {
    std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0) {
        return std::nullopt;
    }
    LineSettings settings;
    settings.portName = std::string(text.substr(0, colon));
    std::vector<std::string_view> parts = splitCommas(text.substr(colon + 1));
    if (parts.size() != 4) {
        return std::nullopt;
    }
    auto baud = parseNumber(parts[0]);
    auto data = parseNumber(parts[2]);
    auto stop = parseNumber(parts[3]);
    // The order matters: each number is tested for presence before it is read, and the
    // one-character check makes parts[1][0] below valid.
    if (!baud || *baud <= 0 || !data || *data < 5 || *data > 8 || !stop ||
        (*stop != 1 && *stop != 2) || parts[1].size() != 1) {
        return std::nullopt;
    }
    switch (parts[1][0]) {
        case 'n':
        case 'N':
            settings.parity = Parity::None;
            break;
        case 'o':
        case 'O':
            settings.parity = Parity::Odd;
            break;
        case 'e':
        case 'E':
            settings.parity = Parity::Even;
            break;
        case 'm':
        case 'M':
            settings.parity = Parity::Mark;
            break;
        case 's':
        case 'S':
            settings.parity = Parity::Space;
            break;
        default:
            return std::nullopt;
    }
    settings.baud = *baud;
    settings.dataBits = *data;
    settings.stopBits = *stop;
    return settings;
}

std::string linkSettingsText(int comPort) {
    return std::string(comPortName(comPort)) + ":19200,n,8,1";
}

std::optional<LineSettings> linkLineSettings(int comPort) {
    // A port outside 0..3 has an empty name, so the text begins with the colon and the parser
    // returns nothing.
    std::optional<LineSettings> settings = buildLineSettings(linkSettingsText(comPort));
    if (settings) {
        // Replaces the 19200 of the text, so the rate used is kLinkBaud whatever the text says.
        settings->baud = kLinkBaud;
    }
    return settings;
}

}  // namespace tarn
