/*
 * Translates the basic parameters of a frame document to JSON and back. Export writes the name or
 * number from the matching list where a stored value has one, and the raw number where it does
 * not. Import accepts those same forms and writes each value into the document as soon as it is
 * read. The two directions share the small helpers at the top, so a list item has a single
 * spelling for both. Import reads the channel before the line type, because the channel decides
 * which line type names apply.
 */
#include "editing/frame_json_parameters.h"

#include <charconv>
#include <optional>
#include <span>

#include "document/parameter_words.h"
#include "document/serial_settings.h"
#include "serial/com_port.h"

namespace tarn {

namespace {

constexpr std::string_view kNotSet = "not set";
constexpr std::string_view kNoLineType = "none";

// The text form offers every baud rate of the lists, 76800 included, whatever the channel.
std::span<const std::string_view> allBaudItems() {
    return baudItems(kChannel422);
}

// The list positions of the word; a baud item no list offers reads as none ("not set"),
// and the raw word is then written beside the keys.
SerialChoice serialKeys(std::uint16_t word) {
    // A word that does not decode falls back to a default SerialChoice, so export always has four
    // keys to write.
    SerialChoice c = decodeSerialSettings(word).value_or(SerialChoice{});
    if (c.baud >= static_cast<int>(allBaudItems().size())) {
        c.baud = -1;
    }
    return c;
}

// Line types have names on the two sides only; elsewhere the number stands.
std::optional<std::span<const std::string_view>> lineTypeNames(std::uint16_t channel) {
    if (channel == kChannel232 || channel == kChannel422) {
        return lineTypeItems(channel);
    }
    return std::nullopt;
}

// The number a list item of digits stands for ("9600", "8").
int numberOf(std::string_view item) {
    // Stays 0 if the item does not begin with digits, so only lists of plain numbers may be used
    // with ListForm::Numbers.
    int n = 0;
    std::from_chars(item.data(), item.data() + item.size(), n);
    return n;
}

// Lists of numbers are written as numbers, the parity list by its names.
enum class ListForm { Numbers, Names };

Json itemJson(std::string_view item, ListForm form) {
    return form == ListForm::Numbers ? Json(numberOf(item)) : Json(std::string(item));
}

// Line types count from 1, with 0 kept for "none": type 1 is written as names[0]. A type past the
// end of the list, or on a channel without names, is written as its number.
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

// A negative position means that no item is chosen. There is no check against the upper end here,
// which is why serialKeys first turns a baud position beyond the list into -1.
Json listValue(int position, std::span<const std::string_view> items, ListForm form) {
    return position < 0 ? Json(kNotSet) : itemJson(items[static_cast<std::size_t>(position)], form);
}

// One of the four serial keys: "not set" or a value the list offers.
bool readSerialKey(JsonReader& rd, const Json& root, std::string_view key,
                   std::span<const std::string_view> items, ListForm form, int& position) {
    const Json& v = root.at(key);
    if (v.is_string() && v.get_ref<const std::string&>() == kNotSet) {
        position = -1;
        return true;
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Compares with the very value export would write, so a list of numbers takes 9600 but not
        // the text "9600".
        if (v == itemJson(items[i], form)) {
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
    const SerialChoice k = serialKeys(doc.serialSettings());
    j["baud"] = listValue(k.baud, allBaudItems(), ListForm::Numbers);
    j["dataBits"] = listValue(k.dataBits, kDataBitItems, ListForm::Numbers);
    j["parity"] = listValue(k.parity, kParityItems, ListForm::Names);
    j["stopBits"] = listValue(k.stopBits, kStopBitItems, ListForm::Numbers);
    if (!listsGiveSerialSettings(doc.serialSettings(), allBaudItems().size())) {
        j["serialSettings"] = doc.serialSettings();  // a word the four lists cannot give
    }
    // The document holds one byte per character while JSON text is UTF-8, so a byte such as 0xD7
    // becomes the two bytes C3 97.
    j["initCommand"] = latin1ToUtf8(doc.initCommand());
    if (doc.monitorEntry() < std::size(kMonitorEntryItems)) {
        j["monitorEntry"] = kMonitorEntryItems[doc.monitorEntry()];
    } else {
        j["monitorEntry"] = doc.monitorEntry();
    }
    return j;
}

// Stops at the first key that fails. By then `doc` may already hold some of the new values, so a
// caller that must keep its document on failure has to pass a separate one; `comPort` is assigned
// only at the very end.
bool importParameters(const Json& root, FrameDocument& doc, int& comPort, JsonReader& rd) {
    long version = 0;
    // Lower and upper limit are the same, so exactly one version is accepted.
    if (!rd.integer(root, "version", "", kTextFormVersion, kTextFormVersion, version)) {
        return false;
    }
    // The kept header bytes go in first, so that the setters below have the last word on the bytes
    // they write.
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
    // Uses the channel stored just above, not the one the document had before.
    auto names = lineTypeNames(doc.channel());
    if (lt.is_string() && lt.get_ref<const std::string&>() == kNoLineType) {
        lineType = 0;
    } else if (names ? !rd.named(root, "lineType", "", *names, 0xFFFF, lineType)
                     : !rd.integer(root, "lineType", "", 0, 0xFFFF, lineType)) {
        return false;
    }
    doc.setLineType(static_cast<std::uint16_t>(lineType));

    SerialChoice k;
    if (!readSerialKey(rd, root, "baud", allBaudItems(), ListForm::Numbers, k.baud) ||
        !readSerialKey(rd, root, "dataBits", kDataBitItems, ListForm::Numbers, k.dataBits) ||
        !readSerialKey(rd, root, "parity", kParityItems, ListForm::Names, k.parity) ||
        !readSerialKey(rd, root, "stopBits", kStopBitItems, ListForm::Numbers, k.stopBits)) {
        return false;
    }
    std::uint16_t serial = encodeSerialSettings(k);
    // When present, the raw word replaces the one built from the four keys, though those keys must
    // still be valid. Export writes it only for a word the lists cannot express.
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
    if (!rd.named(root, "monitorEntry", "", kMonitorEntryItems, 255, monitor)) {
        return false;
    }
    // A name gives its position; an integer is the byte itself.
    bool byName = root.at("monitorEntry").is_string();
    // Names are counted from 1 by the reader but stored from 0: the first item arrives as 1 and is
    // stored as 0.
    doc.setMonitorEntry(static_cast<std::uint8_t>(byName ? monitor - 1 : monitor));
    comPort = newComPort;
    return true;
}

}  // namespace tarn
