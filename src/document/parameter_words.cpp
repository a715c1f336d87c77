#include "document/parameter_words.h"

#include <cstdio>
#include <optional>

#include "document/serial_settings.h"

namespace tarn {

namespace {

constexpr std::string_view kNone = "none";

constexpr std::string_view kRs232Types[] = {"Null Modem", "Dial-Up Modem", "Dedicated Modem"};
constexpr std::string_view kRs232TypesSwitched[] = {"Null Modem", "Dial-up Modem",
                                                    "Dedicated Modem"};
constexpr std::string_view kRs422Types[] = {"RS 422", "RS 485"};
constexpr std::string_view kBauds[] = {"300",  "600",   "1200",  "2400", "4800",
                                       "9600", "19200", "38400", "76800"};

std::string item(std::span<const std::string_view> list, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) {
        return std::string(kNone);
    }
    return std::string(list[static_cast<std::size_t>(index)]);
}

}  // namespace

std::span<const std::string_view> lineTypeItems(std::uint16_t channel) {
    if (channel == kChannel232) {
        return kRs232Types;
    }
    return kRs422Types;
}

std::span<const std::string_view> switchedLineTypeItems(std::uint16_t channel) {
    if (channel == kChannel232) {
        return kRs232TypesSwitched;
    }
    return kRs422Types;
}

std::span<const std::string_view> baudItems(std::uint16_t channel) {
    return std::span<const std::string_view>(kBauds).first(
        channel == kChannel232 ? kHighBaudItem : kHighBaudItem + 1);
}

std::string stationItem(int station) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", station);
    return buf;
}

ParameterWords describeParameters(const FrameDocument& doc) {
    ParameterWords w;
    w.channel = std::string(channelName(doc.channel()));
    w.station = doc.station() < kStationCount ? stationItem(doc.station()) : std::string(kNone);
    w.type = item(lineTypeItems(doc.channel()), doc.lineType() - 1);
    if (std::optional<SerialChoice> c = decodeSerialSettings(doc.serialSettings())) {
        w.baud = item(baudItems(doc.channel()), c->baud);
        w.dataBits = item(kDataBitItems, c->dataBits);
        w.parity = item(kParityItems, c->parity);
        w.stopBits = item(kStopBitItems, c->stopBits);
    } else {
        w.baud = w.dataBits = w.parity = w.stopBits = std::string(kNone);
    }
    w.initCommand = doc.initCommand();
    w.monitorEntry = std::string(monitorEntryName(doc.monitorEntry()));
    return w;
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
    return kMonitorEntryItems[monitorEntry == 0 ? 0 : 1];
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
