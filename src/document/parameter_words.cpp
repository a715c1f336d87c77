/*
 * Turns the numbers of a frame document into the words shown to the user. The lists depend on the
 * channel, so type and baud rate are looked up in the list for the document's own channel. The
 * serial settings word is first split into list positions, and those are then looked up like the
 * other items.
 */
#include "document/parameter_words.h"

#include <cstdio>

namespace tarn {

namespace {

constexpr std::string_view kNone = "none";

constexpr std::string_view kRs232Types[] = {"Null Modem", "Dial-Up Modem", "Dedicated Modem"};
constexpr std::string_view kRs422Types[] = {"RS 422", "RS 485"};
constexpr std::string_view kBauds[] = {"300",  "600",   "1200",  "2400", "4800",
                                       "9600", "19200", "38400", "76800"};

// Takes a signed index so that -1, no selection, can be passed straight in; it reads "none", as
// does an index past the end.
template <typename List>
std::string item(const List& list, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= std::size(list)) {
        return std::string(kNone);
    }
    return std::string(list[static_cast<std::size_t>(index)]);
}

}  // namespace

// The views point at string literals, so they stay valid after the vector is gone.
std::vector<std::string_view> lineTypeItems(std::uint16_t channel) {
    if (channel == kChannel232) {
        return {std::begin(kRs232Types), std::end(kRs232Types)};
    }
    return {std::begin(kRs422Types), std::end(kRs422Types)};
}

std::vector<std::string_view> baudItems(std::uint16_t channel) {
    // The ninth rate, 76800, is left out for channel 232, so baud item 8 reads "none" there and
    // "76800" elsewhere.
    std::size_t n = channel == kChannel232 ? 8 : 9;
    return {kBauds, kBauds + n};
}

std::optional<SerialChoice> decodeSerialSettings(std::uint16_t s) {
    if (s == kSerialNotSet) {
        return std::nullopt;
    }
    // Bit 0x20 switches parity on and 0x40 then picks even; 0x40 alone still means no parity. For
    // example, 0x35 gives baud item 5 (9600), 8 data bits, odd parity and 1 stop bit.
    int parity = 0;
    if (s & 0x20) {
        parity = (s & 0x40) ? 2 : 1;
    }
    return SerialChoice{s & 0x0F, (s & 0x10) ? 1 : 0, parity, (s & 0x80) ? 1 : 0};
}

ParameterWords describeParameters(const FrameDocument& doc) {
    ParameterWords w;
    w.channel = std::string(channelName(doc.channel()));
    // The limit also keeps the text at two digits, well within the buffer.
    if (doc.station() < kStationCount) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%02d", doc.station());
        w.station = buf;
    } else {
        w.station = std::string(kNone);
    }
    // Line types count from 1 and list positions from 0, so a line type of 0 becomes -1 and reads
    // "none".
    w.type = item(lineTypeItems(doc.channel()), doc.lineType() - 1);
    if (std::optional<SerialChoice> c = decodeSerialSettings(doc.serialSettings())) {
        w.baud = item(baudItems(doc.channel()), c->baud);
        w.dataBits = item(kDataBitItems, c->dataBits);
        w.parity = item(kParityItems, c->parity);
        w.stopBits = item(kStopBitItems, c->stopBits);
    } else {
        // An unset word has no positions to look up, so all four read "none" together.
        w.baud = w.dataBits = w.parity = w.stopBits = std::string(kNone);
    }
    w.initCommand = doc.initCommand();
    w.monitorEntry = std::string(monitorEntryName(doc.monitorEntry()));
    return w;
}

std::string_view comPortName(int comPort) {
    constexpr std::string_view kPorts[] = {"COM1", "COM2", "COM3", "COM4"};
    if (comPort < 0 || comPort > 3) {
        return kNone;
    }
    return kPorts[comPort];
}

std::string_view channelName(std::uint16_t channel) {
    switch (channel) {
        case kChannel232:
            return "RS232 side";
        case kChannel422:
            return "RS422 side";
        default:
            return kNone;
    }
}

std::string_view monitorEntryName(std::uint8_t monitorEntry) {
    // Any value other than 0 counts as the second kind.
    return monitorEntry == 0 ? "4x32" : "16x20";
}

std::string_view directionName(std::uint16_t txRx) {
    switch (txRx) {
        case 0:
            return "none";
        case 1:
            return "Send";
        case 2:
            return "Receive";
        default:
            return "unknown";
    }
}

std::string_view segmentKindName(std::uint16_t kind) {
    // The cast accepts any stored number; one that matches no case leaves the switch and reads
    // "unknown".
    switch (static_cast<SegmentKind>(kind)) {
        case SegmentKind::Null:
            return "null";
        case SegmentKind::ConstAscii:
            return "constant (ASCII)";
        case SegmentKind::ConstHex:
            return "constant (hex)";
        case SegmentKind::ArrayConvert:
            return "array (Convert)";
        case SegmentKind::ArrayNone:
            return "array (None)";
    }
    return "unknown";
}

}  // namespace tarn
