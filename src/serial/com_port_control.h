#pragma once

// The Telnet COM port control option (RFC 2217): its command numbers, how line settings
// become requests, and how the server's answers and line-state reports are read. A server
// answers each request with the command plus 100 and the value it actually set.

#include <cstdint>
#include <string>
#include <vector>

#include "serial/line_settings.h"
#include "serial/telnet_codec.h"

namespace tarn::rfc2217 {

inline constexpr std::uint8_t kComPortOption = 44;
// A server's answer carries the request's command plus this.
inline constexpr std::uint8_t kServerOffset = 100;

enum Command : std::uint8_t {
    kSetBaudRate = 1,
    kSetDataSize = 2,
    kSetParity = 3,
    kSetStopSize = 4,
    kSetControl = 5,
    kNotifyLineState = 6,
    kNotifyModemState = 7,
    kPurgeData = 12,
};

// SET-CONTROL values.
inline constexpr std::uint8_t kControlNoFlow = 1;
inline constexpr std::uint8_t kControlDtrOn = 8;
inline constexpr std::uint8_t kControlDtrOff = 9;
// PURGE-DATA values: the server's buffer of what came from the line, of what goes to it.
inline constexpr std::uint8_t kPurgeFromLine = 1;
inline constexpr std::uint8_t kPurgeToLine = 2;

// The requests that set the server's port to `settings`: baud rate (32 bits, network
// order), data bits, parity, stop bits, and no flow control. Each is answered.
std::vector<ComPortMessage> settingsRequests(const LineSettings& settings);

// The answer that confirms `request` unchanged.
ComPortMessage confirmation(const ComPortMessage& request);

// What a request or answer sets, in words: "38400 baud", "7 data bits", "parity even",
// "2 stop bits", "no flow control"; the command number for anything else.
std::string describe(const ComPortMessage& message);

// The kLineError bits of a NOTIFY-LINESTATE value (overrun, parity, framing).
int lineErrorBits(std::uint8_t lineState);

}  // namespace tarn::rfc2217
