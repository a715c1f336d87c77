#include "monitor/monitor_settings.h"

#include <cstdio>

#include "link/area_codes.h"
#include "serial/com_port.h"
#include "serial/line_settings.h"

namespace tarn {

namespace {

constexpr int kBauds[] = {9600, 19200, 38400};
constexpr char kParityLetters[] = {'n', 'e', 'o'};
constexpr int kDataBits[] = {7, 8};
constexpr int kStopBits[] = {1, 2};
constexpr std::uint8_t k38400Choice = 2;
// The driver's settings text cannot carry 38400: it carries this and the rate is patched.
constexpr int kTextBaudFor38400 = 4800;

// The size N comes from the array itself, so each table carries its own bound. Baud index 1 gives
// 19200, while 7 falls back to 9600.
template <typename T, std::size_t N>
T pick(const T (&values)[N], std::uint8_t index) {
    return index < N ? values[index] : values[0];
}

}  // namespace

int sendBaud(const SendMonitorSettings& s) {
    return pick(kBauds, s.baud);
}

char sendParityLetter(const SendMonitorSettings& s) {
    return pick(kParityLetters, s.parity);
}

int sendDataBits(const SendMonitorSettings& s) {
    return pick(kDataBits, s.dataBits);
}

int sendStopBits(const SendMonitorSettings& s) {
    return pick(kStopBits, s.stopBits);
}

std::string_view receiveArea(const ReceiveMonitorSettings& s) {
    return s.channel == kChannel422 ? kReceivedArea422 : kReceivedArea232;
}

std::string sendSettingsText(int comPort, const SendMonitorSettings& s) {
    const int textBaud = s.baud == k38400Choice ? kTextBaudFor38400 : sendBaud(s);
    char tail[32];
    std::snprintf(tail, sizeof tail, ":%d,%c,%d,%d", textBaud, sendParityLetter(s), sendDataBits(s),
                  sendStopBits(s));
    return std::string(comPortName(comPort)) + tail;
}

std::optional<LineSettings> sendLineSettings(int comPort, const SendMonitorSettings& s) {
    std::optional<LineSettings> settings = buildLineSettings(sendSettingsText(comPort, s));
    // The patch must follow parsing, and is skipped when parsing gave nothing. It tests the index,
    // so an out-of-range baud stays at 9600.
    if (settings && s.baud == k38400Choice) {
        settings->baud = kLinkBaud;
    }
    return settings;
}

}  // namespace tarn
