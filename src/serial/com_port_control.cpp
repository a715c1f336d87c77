/*
 * Turns line settings into RFC 2217 requests and puts requests, answers and line-state bytes into
 * readable form. Requests and answers share one message type and differ only by the server offset,
 * so a confirmation is the request with its command shifted, and the description undoes that shift
 * before it chooses the words.
 */
#include "serial/com_port_control.h"

#include "serial/link_port.h"

namespace tarn::rfc2217 {

namespace {

std::uint8_t parityCode(Parity p) {
    switch (p) {
        case Parity::None:
            return 1;
        case Parity::Odd:
            return 2;
        case Parity::Even:
            return 3;
        case Parity::Mark:
            return 4;
        case Parity::Space:
            return 5;
    }
    // Reached only by a value outside the enumerators, which is then sent as no parity.
    return 1;
}

constexpr const char* kParityWords[] = {"none", "odd", "even", "mark", "space"};

}  // namespace

std::vector<ComPortMessage> settingsRequests(const LineSettings& s) {
    // The shifts work on an unsigned value and send the highest byte first: 38400 is 0x9600 and
    // goes out as 00 00 96 00.
    const auto baud = static_cast<std::uint32_t>(s.baud);
    return {
        {kSetBaudRate,
         {static_cast<std::uint8_t>(baud >> 24), static_cast<std::uint8_t>(baud >> 16),
          static_cast<std::uint8_t>(baud >> 8), static_cast<std::uint8_t>(baud)}},
        {kSetDataSize, {static_cast<std::uint8_t>(s.dataBits)}},
        {kSetParity, {parityCode(s.parity)}},
        {kSetStopSize, {static_cast<std::uint8_t>(s.stopBits == 2 ? 2 : 1)}},
        {kSetControl, {kControlNoFlow}},
    };
}

ComPortMessage confirmation(const ComPortMessage& request) {
    return {static_cast<std::uint8_t>(request.command + kServerOffset), request.value};
}

std::string describe(const ComPortMessage& m) {
    // Folds an answer onto its request, so 101 and 1 are both worded as a baud rate.
    const std::uint8_t command = m.command >= kServerOffset
                                     ? static_cast<std::uint8_t>(m.command - kServerOffset)
                                     : m.command;
    // An empty value reads as -1, which keeps the index in bounds and matches none of the known
    // codes.
    const int v = m.value.empty() ? -1 : m.value[0];
    switch (command) {
        case kSetBaudRate:
            if (m.value.size() == 4) {
                const std::uint32_t baud = (std::uint32_t{m.value[0]} << 24) |
                                           (std::uint32_t{m.value[1]} << 16) |
                                           (std::uint32_t{m.value[2]} << 8) | m.value[3];
                return std::to_string(baud) + " baud";
            }
            // A rate that is not exactly four bytes long falls through to the plain command
            // number.
            break;
        case kSetDataSize:
            return std::to_string(v) + " data bits";
        case kSetParity:
            if (v >= 1 && v <= 5) {
                return std::string("parity ") + kParityWords[v - 1];
            }
            return "parity code " + std::to_string(v);
        case kSetStopSize:
            return v == 3 ? std::string("1.5 stop bits")
                          : std::to_string(v) + (v == 1 ? " stop bit" : " stop bits");
        case kSetControl:
            if (v == kControlNoFlow) {
                return "no flow control";
            }
            return "control code " + std::to_string(v);
        default:
            break;
    }
    // Gives the command as it came, with the server offset still in it.
    return "command " + std::to_string(m.command);
}

// Tests each flag by itself, so several errors can be reported together: 0x0A gives overrun and
// framing. Other bits are dropped, and 0x01 alone gives 0.
int lineErrorBits(std::uint8_t lineState) {
    int bits = 0;
    if ((lineState & 0x02) != 0) {
        bits |= kLineErrorOverrun;
    }
    if ((lineState & 0x04) != 0) {
        bits |= kLineErrorParity;
    }
    if ((lineState & 0x08) != 0) {
        bits |= kLineErrorFrame;
    }
    return bits;
}

}  // namespace tarn::rfc2217
