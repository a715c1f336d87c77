#include "editing/frame_json_parameters.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "document/parameter_words.h"
#include "serial/com_port.h"

namespace tarn {

namespace {

constexpr std::string_view kNotSet = "not set";
constexpr std::string_view kNoLineType = "none";

constexpr std::array<int, 9> kBaudRates = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 76800};
constexpr std::array<int, 2> kDataBits = {7, 8};
constexpr std::array<int, 2> kStopBits = {1, 2};
constexpr std::array<std::string_view, 2> kMonitorEntries = {"4x32", "16x20"};

// List positions of the four serial lists; -1 "not set".
struct SerialKeys {
    int baud = -1;
    int dataBits = -1;
    int parity = -1;
    int stopBits = -1;
};

// The word the pane's lists give for these positions: a missing baud rate makes the whole
// word "not set", a missing data bits or stop bits list counts as 8 or 2, a missing parity
// as none.
std::uint16_t encodeSerial(const SerialKeys& k) {
    if (k.baud < 0) {
        return kSerialNotSet;
    }
    int word = k.baud;
    if (k.dataBits != 0) {
        word |= 0x10;
    }
    if (k.parity == 1) {
        word |= 0x20;
    } else if (k.parity == 2) {
        word |= 0x60;
    }
    if (k.stopBits != 0) {
        word |= 0x80;
    }
    return static_cast<std::uint16_t>(word);
}

SerialKeys decodeSerial(std::uint16_t word) {
    SerialKeys k;
    if (word == kSerialNotSet) {
        return k;
    }
    int baud = word & 0x0F;
    k.baud = baud < static_cast<int>(kBaudRates.size()) ? baud : -1;
    k.dataBits = (word & 0x10) ? 1 : 0;
    k.parity = (word & 0x60) == 0x20 ? 1 : (word & 0x60) == 0x60 ? 2 : 0;
    k.stopBits = (word & 0x80) ? 1 : 0;
    return k;
}

// Line types have names on the two sides only; elsewhere the number stands.
std::optional<std::vector<std::string_view>> lineTypeNames(std::uint16_t channel) {
    if (channel == kChannel232 || channel == kChannel422) {
        return lineTypeItems(channel);
    }
    return std::nullopt;
}

Json lineTypeJson(const FrameDocument& doc) {
    if (doc.lineType() == 0) {
        return kNoLineType;
    }
    auto names = lineTypeNames(doc.channel());
    if (names && doc.lineType() <= names->size()) {
        return std::string((*names)[doc.lineType() - 1]);
    }
    return doc.lineType();
}

template <typename T>
Json listValue(int position, std::span<const T> values) {
    return position < 0 ? Json(kNotSet) : Json(values[static_cast<std::size_t>(position)]);
}

// One of the four serial keys: "not set" or a value the list offers.
template <typename T>
bool readSerialKey(JsonReader& rd, const Json& root, std::string_view key,
                   std::span<const T> values, int& position) {
    const Json& v = root.at(key);
    if (v.is_string() && v.get_ref<const std::string&>() == kNotSet) {
        position = -1;
        return true;
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (v == Json(values[i])) {
            position = static_cast<int>(i);
            return true;
        }
    }
    return rd.fail(std::string(key), "not a value the list offers");
}

}  // namespace

Json exportParameters(const FrameDocument& doc, int comPort) {
    Json j;
    j["version"] = kTextFormVersion;
    j["channel"] = doc.channel();
    j["comPort"] = std::string(comPortName(comPort));
    j["station"] = doc.station();
    j["lineType"] = lineTypeJson(doc);
    SerialKeys k = decodeSerial(doc.serialSettings());
    j["baud"] = listValue<int>(k.baud, kBaudRates);
    j["dataBits"] = listValue<int>(k.dataBits, kDataBits);
    j["parity"] = listValue<std::string_view>(k.parity, kParityItems);
    j["stopBits"] = listValue<int>(k.stopBits, kStopBits);
    if (encodeSerial(k) != doc.serialSettings()) {
        j["serialSettings"] = doc.serialSettings();  // a word the four lists cannot give
    }
    j["initCommand"] = latin1ToUtf8(doc.initCommand());
    if (doc.monitorEntry() < kMonitorEntries.size()) {
        j["monitorEntry"] = kMonitorEntries[doc.monitorEntry()];
    } else {
        j["monitorEntry"] = doc.monitorEntry();
    }
    return j;
}

bool importParameters(const Json& root, FrameDocument& doc, int& comPort, JsonReader& rd) {
    long version = 0;
    if (!rd.integer(root, "version", "", kTextFormVersion, kTextFormVersion, version)) {
        return false;
    }
    if (!rd.keep(root, "", std::span<std::uint8_t>(doc.data(), kHeaderSize))) {
        return false;
    }
    long channel = 0;
    if (!rd.integer(root, "channel", "", 0, 0xFFFF, channel)) {
        return false;
    }
    doc.setChannel(static_cast<std::uint16_t>(channel));

    const Json& port = root.at("comPort");
    const int newComPort = port.is_string() ? comPortIndex(port.get_ref<const std::string&>()) : -1;
    if (newComPort < 0) {
        return rd.fail("comPort", "must be \"COM1\" to \"COM4\"");
    }

    long station = 0;
    if (!rd.integer(root, "station", "", 0, 255, station)) {
        return false;
    }
    doc.setStation(static_cast<std::uint8_t>(station));

    long lineType = 0;
    const Json& lt = root.at("lineType");
    auto names = lineTypeNames(doc.channel());
    if (lt.is_string() && lt.get_ref<const std::string&>() == kNoLineType) {
        lineType = 0;
    } else if (names ? !rd.named(root, "lineType", "", *names, 0xFFFF, lineType)
                     : !rd.integer(root, "lineType", "", 0, 0xFFFF, lineType)) {
        return false;
    }
    doc.setLineType(static_cast<std::uint16_t>(lineType));

    SerialKeys k;
    if (!readSerialKey<int>(rd, root, "baud", kBaudRates, k.baud) ||
        !readSerialKey<int>(rd, root, "dataBits", kDataBits, k.dataBits) ||
        !readSerialKey<std::string_view>(rd, root, "parity", kParityItems, k.parity) ||
        !readSerialKey<int>(rd, root, "stopBits", kStopBits, k.stopBits)) {
        return false;
    }
    std::uint16_t serial = encodeSerial(k);
    if (root.contains("serialSettings")) {
        long word = 0;
        if (!rd.integer(root, "serialSettings", "", 0, 0xFFFF, word)) {
            return false;
        }
        serial = static_cast<std::uint16_t>(word);
    }
    doc.setSerialSettings(serial);

    std::string init;
    if (!rd.text(root, "initCommand", "", FrameDocument::kInitCommandSize - 1, init)) {
        return false;
    }
    doc.setInitCommand(init);

    long monitor = 0;
    if (!rd.named(root, "monitorEntry", "", kMonitorEntries, 255, monitor)) {
        return false;
    }
    // A name gives its position; an integer is the byte itself.
    bool byName = root.at("monitorEntry").is_string();
    doc.setMonitorEntry(static_cast<std::uint8_t>(byName ? monitor - 1 : monitor));
    comPort = newComPort;
    return true;
}

}  // namespace tarn
