#include "editing/frame_json.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <span>

#include "document/document_passes.h"
#include "editing/bcc_names.h"
#include "editing/bcc_settings.h"
#include "editing/control_names.h"
#include "editing/segment_editor_state.h"

namespace tarn {

namespace {

using Json = nlohmann::ordered_json;

constexpr int kFormatVersion = 1;
constexpr std::string_view kImportCaption = "Import Error";
constexpr std::string_view kNotSet = "not set";

constexpr std::array<int, 9> kBaudRates = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 76800};
constexpr std::array<std::string_view, 3> kLineTypes232 = {"Null Modem", "Dial-Up Modem",
                                                           "Dedicated Modem"};
constexpr std::array<std::string_view, 2> kLineTypes422 = {"RS 422", "RS 485"};
constexpr std::array<std::string_view, 3> kParityNames = {"None", "Odd", "Even"};
constexpr std::array<std::string_view, 2> kMonitorEntries = {"4x32", "16x20"};

// ---- texts: each byte is the Unicode character of the same number ----

std::string latin1ToUtf8(std::string_view bytes) {
    std::string out;
    for (char c : bytes) {
        auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += static_cast<char>(b);
        } else {
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

// Nothing when a character lies above U+00FF. The parser has already checked the UTF-8.
std::optional<std::string> utf8ToLatin1(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
        } else if ((b == 0xC2 || b == 0xC3) && i + 1 < utf8.size()) {
            auto next = static_cast<unsigned char>(utf8[i + 1]);
            out += static_cast<char>(((b & 0x03) << 6) | (next & 0x3F));
            ++i;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

std::string hexOf(std::span<const std::uint8_t> bytes) {
    return bytesToHex(bytes);
}

// Any even number of hex digits, 00 included (unlike a constant).
std::optional<std::vector<std::uint8_t>> bytesOfHex(std::string_view text) {
    if (text.size() % 2 != 0) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        auto digit = [](char c) -> int {
            if (c >= '0' && c <= '9')
                return c - '0';
            if (c >= 'A' && c <= 'F')
                return c - 'A' + 10;
            if (c >= 'a' && c <= 'f')
                return c - 'a' + 10;
            return -1;
        };
        int hi = digit(text[i]);
        int lo = digit(text[i + 1]);
        if (hi < 0 || lo < 0) {
            return std::nullopt;
        }
        out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    return out;
}

// The nine range bytes written out in full: the letters, opening characters and separator as
// they are, the indexes in decimal.
std::string fullRangeText(const std::array<std::uint8_t, 9>& r) {
    std::string t;
    t += static_cast<char>(r[0]);
    t += static_cast<char>(r[1]);
    t += std::to_string(r[2]);
    t += static_cast<char>(r[3]);
    t += static_cast<char>(r[4]);
    t += static_cast<char>(r[5]);
    t += static_cast<char>(r[6]);
    t += std::to_string(r[7]);
    t += static_cast<char>(r[8]);
    return t;
}

// ---- bytes the readable keys do not determine ----

// Runs of bytes where `original` differs from `rebuilt`, as {"offset": "hex"}.
Json keepOf(std::span<const std::uint8_t> rebuilt, std::span<const std::uint8_t> original) {
    Json keep = Json::object();
    std::size_t i = 0;
    while (i < original.size()) {
        if (original[i] == rebuilt[i]) {
            ++i;
            continue;
        }
        std::size_t start = i;
        while (i < original.size() && original[i] != rebuilt[i]) {
            ++i;
        }
        keep[std::to_string(start)] = hexOf(original.subspan(start, i - start));
    }
    return keep;
}

// ---- reading with errors that name the key ----

class Reader {
  public:
    explicit Reader(Ui& ui) : ui_(ui) {}

    bool fail(const std::string& path, const std::string& problem) {
        ui_.showMessage((path.empty() ? std::string("input") : path) + ": " + problem,
                        kImportCaption, Icon::Warning, Buttons::Ok);
        return false;
    }

    // Every key of `obj` must be one of `allowed`; every one of `required` must be there.
    bool keys(const Json& obj, const std::string& path,
              std::initializer_list<std::string_view> allowed,
              std::initializer_list<std::string_view> required) {
        if (!obj.is_object()) {
            return fail(path, "must be an object");
        }
        for (const auto& item : obj.items()) {
            if (std::find(allowed.begin(), allowed.end(), item.key()) == allowed.end()) {
                return fail(join(path, item.key()), "unknown key");
            }
        }
        for (std::string_view key : required) {
            if (!obj.contains(key)) {
                return fail(join(path, key), "missing");
            }
        }
        return true;
    }

    bool integer(const Json& obj, std::string_view key, const std::string& path, long min, long max,
                 long& out) {
        const Json& v = obj.at(key);
        if (!v.is_number_integer()) {
            return fail(join(path, key), "must be an integer");
        }
        bool inRange = v.is_number_unsigned()
                           ? v.get<std::uint64_t>() <= static_cast<std::uint64_t>(max) &&
                                 static_cast<long>(v.get<std::uint64_t>()) >= min
                           : v.get<std::int64_t>() >= min && v.get<std::int64_t>() <= max;
        if (!inRange) {
            return fail(join(path, key),
                        "must lie between " + std::to_string(min) + " and " + std::to_string(max));
        }
        out = static_cast<long>(v.get<std::int64_t>());
        return true;
    }

    // A text of at most `limit` characters, each a Latin-1 character other than NUL.
    bool text(const Json& obj, std::string_view key, const std::string& path, std::size_t limit,
              std::string& out) {
        const Json& v = obj.at(key);
        if (!v.is_string()) {
            return fail(join(path, key), "must be a string");
        }
        auto bytes = utf8ToLatin1(v.get_ref<const std::string&>());
        if (!bytes) {
            return fail(join(path, key), "holds a character above U+00FF");
        }
        if (bytes->find('\0') != std::string::npos) {
            return fail(join(path, key), "holds a NUL character");
        }
        if (bytes->size() > limit) {
            return fail(join(path, key), "longer than " + std::to_string(limit) + " characters");
        }
        out = *bytes;
        return true;
    }

    bool hex(const Json& obj, std::string_view key, const std::string& path, std::size_t count,
             std::vector<std::uint8_t>& out) {
        const Json& v = obj.at(key);
        if (!v.is_string()) {
            return fail(join(path, key), "must be a string");
        }
        auto bytes = bytesOfHex(v.get_ref<const std::string&>());
        if (!bytes || bytes->size() != count) {
            return fail(join(path, key), "must be " + std::to_string(2 * count) + " hex digits");
        }
        out = *bytes;
        return true;
    }

    // A name from `names` (codes 1, 2, ...) or an integer code.
    template <std::size_t N>
    bool named(const Json& obj, std::string_view key, const std::string& path,
               const std::array<std::string_view, N>& names, long max, long& out) {
        const Json& v = obj.at(key);
        if (v.is_number_integer()) {
            return integer(obj, key, path, 0, max, out);
        }
        if (v.is_string()) {
            for (std::size_t i = 0; i < N; ++i) {
                if (names[i] == v.get_ref<const std::string&>()) {
                    out = static_cast<long>(i + 1);
                    return true;
                }
            }
            return fail(join(path, key), "unknown name \"" + v.get<std::string>() + "\"");
        }
        return fail(join(path, key), "must be a string or an integer");
    }

    bool keep(const Json& obj, const std::string& path, std::span<std::uint8_t> block) {
        if (!obj.contains("keep")) {
            return true;
        }
        const Json& keep = obj.at("keep");
        std::string where = join(path, "keep");
        if (!keep.is_object()) {
            return fail(where, "must be an object");
        }
        for (const auto& item : keep.items()) {
            const std::string& key = item.key();
            std::size_t offset = 0;
            bool digits =
                !key.empty() && key.size() <= 5 &&
                std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; });
            if (digits) {
                offset = std::stoul(key);
            }
            if (!digits || offset >= block.size()) {
                return fail(join(where, key), "not an offset in the block");
            }
            if (!item.value().is_string()) {
                return fail(join(where, key), "must be a string");
            }
            auto bytes = bytesOfHex(item.value().get_ref<const std::string&>());
            if (!bytes || bytes->empty() || offset + bytes->size() > block.size()) {
                return fail(join(where, key), "must be hex digits within the block");
            }
            std::ranges::copy(*bytes, block.begin() + static_cast<std::ptrdiff_t>(offset));
        }
        return true;
    }

    static std::string join(const std::string& path, std::string_view key) {
        return path.empty() ? std::string(key) : path + "." + std::string(key);
    }

  private:
    Ui& ui_;
};

// Adds the frame's record number to every message of the store.
class RecordMessagesUi : public Ui {
  public:
    RecordMessagesUi(Ui& inner, int record) : inner_(inner), record_(record) {}
    Answer showMessage(std::string_view text, std::string_view caption, Icon icon,
                       Buttons buttons) override {
        return inner_.showMessage(std::string(text) + " (record " + std::to_string(record_) + ")",
                                  caption, icon, buttons);
    }
    void openWorking(std::string_view c, std::string_view t, bool& f) override {
        inner_.openWorking(c, t, f);
    }
    void setWorkingRate(int rate) override { inner_.setWorkingRate(rate); }
    void closeWorking() override { inner_.closeWorking(); }
    void serveMessages() override { inner_.serveMessages(); }
    void keepPainted() override { inner_.keepPainted(); }
    bool chooseCpu(int& cpuMode) override { return inner_.chooseCpu(cpuMode); }

  private:
    Ui& inner_;
    int record_;
};

// Says nothing: the export rebuilds frames only to find the bytes it must carry.
class SilentUi : public Ui {
  public:
    Answer showMessage(std::string_view, std::string_view, Icon, Buttons) override {
        return Answer::Ok;
    }
    void openWorking(std::string_view, std::string_view, bool&) override {}
    void setWorkingRate(int) override {}
    void closeWorking() override {}
    void serveMessages() override {}
    void keepPainted() override {}
    bool chooseCpu(int&) override { return false; }
};

FrameDocument newDocument() {
    Documents docs;
    resetDocument(docs);
    return docs.saved;
}

// ---- the basic parameters ----

struct SerialKeys {
    int baud = -1;  // list positions; -1 "not set"
    int dataBits = -1;
    int parity = -1;
    int stopBits = -1;
};

// The word the pane's lists give for these positions.
std::uint16_t encodeSerial(const SerialKeys& k) {
    if (k.baud < 0 && k.dataBits < 0 && k.parity < 0 && k.stopBits < 0) {
        return kSerialNotSet;
    }
    if (k.baud < 0) {
        return kSerialNotSet;  // a missing baud rate makes the whole word "not set"
    }
    int word = k.baud;
    if (k.dataBits != 0)
        word |= 0x10;
    if (k.parity == 1)
        word |= 0x20;
    if (k.parity == 2)
        word |= 0x60;
    if (k.stopBits != 0)
        word |= 0x80;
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

template <std::size_t N>
std::optional<std::string_view> lineTypeName(std::uint16_t lineType,
                                             const std::array<std::string_view, N>& names) {
    if (lineType >= 1 && lineType <= N) {
        return names[lineType - 1];
    }
    return std::nullopt;
}

Json lineTypeJson(const FrameDocument& doc) {
    if (doc.lineType() == 0) {
        return "none";
    }
    std::optional<std::string_view> name;
    if (doc.channel() == kChannel232) {
        name = lineTypeName(doc.lineType(), kLineTypes232);
    } else if (doc.channel() == kChannel422) {
        name = lineTypeName(doc.lineType(), kLineTypes422);
    }
    return name ? Json(std::string(*name)) : Json(doc.lineType());
}

Json exportParameters(const FrameDocument& doc, int comPort) {
    Json j;
    j["version"] = kFormatVersion;
    j["channel"] = doc.channel();
    j["comPort"] = "COM" + std::to_string(comPort + 1);
    j["station"] = doc.station();
    j["lineType"] = lineTypeJson(doc);
    SerialKeys k = decodeSerial(doc.serialSettings());
    j["baud"] = k.baud < 0 ? Json(kNotSet) : Json(kBaudRates[k.baud]);
    j["dataBits"] = k.dataBits < 0 ? Json(kNotSet) : Json(k.dataBits == 0 ? 7 : 8);
    j["parity"] = k.parity < 0 ? Json(kNotSet) : Json(kParityNames[k.parity]);
    j["stopBits"] = k.stopBits < 0 ? Json(kNotSet) : Json(k.stopBits == 0 ? 1 : 2);
    if (encodeSerial(k) != doc.serialSettings()) {
        j["serialSettings"] = doc.serialSettings();  // a word the four lists cannot give
    }
    j["initCommand"] = latin1ToUtf8(doc.initCommand());
    if (doc.monitorEntry() <= 1) {
        j["monitorEntry"] = kMonitorEntries[doc.monitorEntry()];
    } else {
        j["monitorEntry"] = doc.monitorEntry();
    }
    return j;
}

// One of the four serial keys: "not set" or a value of `values` (positions 0, 1, ...).
template <typename T, std::size_t N>
bool readSerialKey(Reader& rd, const Json& root, std::string_view key,
                   const std::array<T, N>& values, int& position) {
    const Json& v = root.at(key);
    if (v.is_string() && v.get_ref<const std::string&>() == kNotSet) {
        position = -1;
        return true;
    }
    for (std::size_t i = 0; i < N; ++i) {
        if (v == Json(values[i])) {
            position = static_cast<int>(i);
            return true;
        }
    }
    return rd.fail(std::string(key), "not a value the list offers");
}

bool importParameters(const Json& root, FrameDocument& doc, int& comPort, Reader& rd) {
    long version = 0;
    if (!rd.integer(root, "version", "", kFormatVersion, kFormatVersion, version)) {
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
    static constexpr std::array<std::string_view, 4> kPorts = {"COM1", "COM2", "COM3", "COM4"};
    auto found = port.is_string()
                     ? std::find(kPorts.begin(), kPorts.end(), port.get_ref<const std::string&>())
                     : kPorts.end();
    if (found == kPorts.end()) {
        return rd.fail("comPort", "must be \"COM1\" to \"COM4\"");
    }
    int newComPort = static_cast<int>(found - kPorts.begin());

    long station = 0;
    if (!rd.integer(root, "station", "", 0, 255, station)) {
        return false;
    }
    doc.setStation(static_cast<std::uint8_t>(station));

    long lineType = 0;
    const Json& lt = root.at("lineType");
    if (lt.is_string() && lt.get_ref<const std::string&>() == "none") {
        lineType = 0;
    } else if (channel == kChannel232) {
        if (!rd.named(root, "lineType", "", kLineTypes232, 0xFFFF, lineType))
            return false;
    } else if (channel == kChannel422) {
        if (!rd.named(root, "lineType", "", kLineTypes422, 0xFFFF, lineType))
            return false;
    } else if (!rd.integer(root, "lineType", "", 0, 0xFFFF, lineType)) {
        return false;
    }
    doc.setLineType(static_cast<std::uint16_t>(lineType));

    SerialKeys k;
    static constexpr std::array<int, 2> kDataBits = {7, 8};
    static constexpr std::array<int, 2> kStopBits = {1, 2};
    if (!readSerialKey(rd, root, "baud", kBaudRates, k.baud) ||
        !readSerialKey(rd, root, "dataBits", kDataBits, k.dataBits) ||
        !readSerialKey(rd, root, "parity", kParityNames, k.parity) ||
        !readSerialKey(rd, root, "stopBits", kStopBits, k.stopBits)) {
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
    // Names give the codes 0 and 1; an integer is the byte itself.
    doc.setMonitorEntry(
        static_cast<std::uint8_t>(root.at("monitorEntry").is_string() ? monitor - 1 : monitor));
    comPort = newComPort;
    return true;
}

// ---- frames ----

Json exportSegment(ConstSlotView s, int n) {
    Json j;
    j["slot"] = n;
    switch (s.kindValue()) {
        case static_cast<std::uint16_t>(SegmentKind::ConstAscii):
            j["ascii"] = latin1ToUtf8(s.text());
            break;
        case static_cast<std::uint16_t>(SegmentKind::ConstHex): {
            std::size_t count = std::min<std::size_t>(s.size(), s.textBytes().size());
            j["hex"] = bytesToHex(std::span<const std::uint8_t>(s.textBytes().data(), count));
            break;
        }
        case static_cast<std::uint16_t>(SegmentKind::ArrayConvert):
        case static_cast<std::uint16_t>(SegmentKind::ArrayNone):
            j["array"] = latin1ToUtf8(s.text());
            j["dataType"] = s.kind() == SegmentKind::ArrayConvert ? "Convert" : "None";
            j["size"] = s.size();
            break;
        default:
            j["kind"] = s.kindValue();  // a kind the editor does not know
            break;
    }
    return j;
}

Json exportBcc(ConstBccView b) {
    Json j;
    auto rule = bccRuleName(b.rule());
    j["rule"] = rule ? Json(std::string(*rule)) : Json(b.rule());
    auto type = bccDataTypeName(b.dataType());
    j["dataType"] = type ? Json(std::string(*type)) : Json(b.dataType());
    std::array<std::uint8_t, 9> range;
    std::ranges::copy(b.range(), range.begin());
    std::string text = fullRangeText(range);
    j["range"] = latin1ToUtf8(text);
    if (text.find('\0') != std::string::npos || parseRange(text) != range) {
        j["rangeHex"] = hexOf(range);
    }
    if (auto mask = formatMask(b.maskOp(), b.maskValue())) {
        j["mask"] = *mask;
    } else {
        j["maskOp"] = b.maskOp();
        j["maskValue"] = b.maskValue();
    }
    if (b.complement() != 0) {
        j["complement"] = b.complement();
    }
    if (b.ctrlFlags() != 0) {
        j["ctrlFlags"] = b.ctrlFlags();
    }
    return j;
}

Json exportFrame(ConstRecordView r, int index) {
    Json j;
    j["record"] = index;
    j["name"] = latin1ToUtf8(r.name());
    j["direction"] = r.txRx() == 1 ? "Send" : r.txRx() == 2 ? "Receive" : "none";
    std::string header = formatHeader(r.header());
    j["header"] = latin1ToUtf8(header);
    if (parseHeader(header).bytes != ByteList{r.header()[0], r.header()[1], r.header()[2],
                                              r.header()[3], r.header()[4], r.header()[5],
                                              r.header()[6], r.header()[7]}) {
        j["headerHex"] = hexOf(r.header());
    }
    std::string tail = formatTail(r.tail());
    j["tail"] = latin1ToUtf8(tail);
    ByteList tailBytes;
    std::ranges::copy(r.tail(), tailBytes.begin());
    if (parseTail(tail).bytes != tailBytes) {
        j["tailHex"] = hexOf(r.tail());
    }
    Json segments = Json::array();
    for (int n = 1; n <= kSlotCount; ++n) {
        if (!r.slot(n - 1).isNull()) {
            segments.push_back(exportSegment(r.slot(n - 1), n));
        }
    }
    j["segments"] = segments;
    j["bcc"] = exportBcc(r.bcc());
    j["response"] = latin1ToUtf8(r.responseName());
    return j;
}

bool readSegment(const Json& seg, const std::string& path, SegmentEditorState& editor,
                 std::set<long>& slots, Reader& rd) {
    if (!rd.keys(seg, path, {"slot", "ascii", "hex", "array", "dataType", "size", "kind"},
                 {"slot"})) {
        return false;
    }
    long n = 0;
    if (!rd.integer(seg, "slot", path, 1, kSlotCount, n)) {
        return false;
    }
    if (!slots.insert(n).second) {
        return rd.fail(Reader::join(path, "slot"), "slot " + std::to_string(n) + " given twice");
    }
    SegmentControls& c = editor.segments[n - 1];
    int forms = static_cast<int>(seg.contains("ascii")) + static_cast<int>(seg.contains("hex")) +
                static_cast<int>(seg.contains("array")) + static_cast<int>(seg.contains("kind"));
    if (forms != 1) {
        return rd.fail(path, "needs exactly one of \"ascii\", \"hex\", \"array\" and \"kind\"");
    }
    bool isArray = seg.contains("array");
    for (std::string_view key : {"dataType", "size"}) {
        if (seg.contains(key) != isArray) {
            return rd.fail(Reader::join(path, key),
                           isArray ? "missing" : "belongs to an array only");
        }
    }
    if (seg.contains("ascii")) {
        c.type = kTypeConst;
        c.firstChecked = false;
        c.secondChecked = true;
        return rd.text(seg, "ascii", path, kSegmentBoxLimit, c.text);
    }
    if (seg.contains("hex")) {
        c.type = kTypeConst;
        c.firstChecked = true;
        c.secondChecked = false;
        return rd.text(seg, "hex", path, kSegmentBoxLimit, c.text);
    }
    if (seg.contains("kind")) {
        long kind = 0;
        if (!rd.integer(seg, "kind", path, 0, 0xFFFF, kind)) {
            return false;
        }
        c.type = kNoSelection;  // the store refuses it with the editor's own message
        return true;
    }
    c.type = kTypeArray;
    // The store stops silently on a longer name; here it is an error naming the key.
    if (!rd.text(seg, "array", path, 31, c.text)) {
        return false;
    }
    const Json& type = seg.at("dataType");
    if (type == Json("Convert")) {
        c.firstChecked = true;
        c.secondChecked = false;
    } else if (type == Json("None")) {
        c.firstChecked = false;
        c.secondChecked = true;
    } else {
        return rd.fail(Reader::join(path, "dataType"), "must be \"Convert\" or \"None\"");
    }
    long size = 0;
    if (!rd.integer(seg, "size", path, 0, 0xFFFF, size)) {
        return false;
    }
    c.sizeText = std::to_string(size);
    return true;
}

// The BCC block goes straight into the working settings, not through the dialog's reading.
bool readBcc(const Json& bcc, const std::string& path, WorkingBcc& out, long& complement,
             long& ctrlFlags, Reader& rd) {
    if (!rd.keys(bcc, path,
                 {"rule", "dataType", "range", "rangeHex", "mask", "maskOp", "maskValue",
                  "complement", "ctrlFlags"},
                 {"rule", "dataType", "range"})) {
        return false;
    }
    static constexpr std::array<std::string_view, 8> kRules = {
        "Default", "SUM 1", "SUM 2", "XOR 1", "XOR 2", "MUL 1", "MUL 2", "2'S COMPLEMENT"};
    static constexpr std::array<std::string_view, 2> kTypes = {"ASCII", "Hex"};
    long rule = 0;
    long type = 0;
    if (!rd.named(bcc, "rule", path, kRules, 255, rule) ||
        !rd.named(bcc, "dataType", path, kTypes, 255, type)) {
        return false;
    }
    out.rule = static_cast<std::uint8_t>(rule);
    out.dataType = static_cast<std::uint8_t>(type);

    if (bcc.contains("rangeHex")) {
        // The range text is then only for the reader: it may hold bytes a text cannot.
        if (!bcc.at("range").is_string()) {
            return rd.fail(Reader::join(path, "range"), "must be a string");
        }
        std::vector<std::uint8_t> bytes;
        if (!rd.hex(bcc, "rangeHex", path, 9, bytes)) {
            return false;
        }
        std::ranges::copy(bytes, out.range.begin());
    } else {
        std::string text;
        if (!rd.text(bcc, "range", path, 64, text)) {
            return false;
        }
        auto range = parseRange(text);
        if (!range) {
            return rd.fail(Reader::join(path, "range"), "not a range such as \"H[1]~T[0]\"");
        }
        out.range = *range;
    }

    bool hasMask = bcc.contains("mask");
    bool hasParts = bcc.contains("maskOp") || bcc.contains("maskValue");
    if (hasMask == hasParts ||
        (hasParts && !(bcc.contains("maskOp") && bcc.contains("maskValue")))) {
        return rd.fail(Reader::join(path, "mask"),
                       "needs \"mask\", or \"maskOp\" with \"maskValue\"");
    }
    if (hasMask) {
        const Json& m = bcc.at("mask");
        std::string text = m.is_string() ? m.get<std::string>() : std::string();
        std::optional<std::vector<std::uint8_t>> value;
        if (text.size() == 2 || text.size() == 3) {
            std::string digits = text.substr(1);
            if (digits.size() == 1)
                digits = "0" + digits;
            value = bytesOfHex(digits);
        }
        std::string_view ops = "&|^";
        if (!value || ops.find(text[0]) == std::string_view::npos) {
            return rd.fail(Reader::join(path, "mask"), "not a mask such as \"&ff\"");
        }
        out.maskOp = static_cast<std::uint8_t>(ops.find(text[0]) + 1);
        out.maskValue = (*value)[0];
    } else {
        long op = 0;
        long value = 0;
        if (!rd.integer(bcc, "maskOp", path, 0, 255, op) ||
            !rd.integer(bcc, "maskValue", path, 0, 255, value)) {
            return false;
        }
        out.maskOp = static_cast<std::uint8_t>(op);
        out.maskValue = static_cast<std::uint8_t>(value);
    }
    complement = 0;
    ctrlFlags = 0;
    if (bcc.contains("complement") && !rd.integer(bcc, "complement", path, 0, 255, complement)) {
        return false;
    }
    if (bcc.contains("ctrlFlags") && !rd.integer(bcc, "ctrlFlags", path, 0, 255, ctrlFlags)) {
        return false;
    }
    return true;
}

// Builds one frame into `doc` (whose record is still as a new document has it), through the
// segment editor's store. Gives the record number, or -1 after a message.
int importFrame(const Json& frame, const std::string& path, FrameDocument& doc,
                const std::set<long>& taken, Ui& ui, Reader& rd) {
    if (!rd.keys(
            frame, path,
            {"record", "name", "direction", "header", "headerHex", "tail", "tailHex", "segments",
             "bcc", "response", "keep"},
            {"record", "name", "direction", "header", "tail", "segments", "bcc", "response"})) {
        return -1;
    }
    long record = 0;
    if (!rd.integer(frame, "record", path, 0, kRecordCount - 1, record)) {
        return -1;
    }
    if (taken.contains(record)) {
        rd.fail(Reader::join(path, "record"), "record " + std::to_string(record) + " given twice");
        return -1;
    }
    SegmentEditorState editor;
    editor.frameIndex = static_cast<int>(record);
    for (SegmentControls& c : editor.segments) {
        c.type = kTypeNone;
    }
    if (!rd.text(frame, "name", path, kNameBoxLimit, editor.name)) {
        return -1;
    }
    const Json& dir = frame.at("direction");
    if (dir == Json("Send")) {
        editor.txRx = kTxRxSend;
    } else if (dir == Json("Receive")) {
        editor.txRx = kTxRxReceive;
    } else if (dir == Json("none")) {
        editor.txRx = kNoSelection;
    } else {
        rd.fail(Reader::join(path, "direction"), "must be \"Send\", \"Receive\" or \"none\"");
        return -1;
    }
    if (!rd.text(frame, "header", path, kListBoxLimit, editor.header) ||
        !rd.text(frame, "tail", path, kListBoxLimit, editor.tail) ||
        !rd.text(frame, "response", path, kResponseBoxLimit, editor.response)) {
        return -1;
    }
    std::vector<std::uint8_t> headerHex, tailHex;
    if (frame.contains("headerHex") && !rd.hex(frame, "headerHex", path, 8, headerHex)) {
        return -1;
    }
    if (frame.contains("tailHex") && !rd.hex(frame, "tailHex", path, 8, tailHex)) {
        return -1;
    }
    const Json& segments = frame.at("segments");
    if (!segments.is_array()) {
        rd.fail(Reader::join(path, "segments"), "must be an array");
        return -1;
    }
    std::set<long> slots;
    for (std::size_t k = 0; k < segments.size(); ++k) {
        std::string where = Reader::join(path, "segments") + "[" + std::to_string(k) + "]";
        if (!readSegment(segments[k], where, editor, slots, rd)) {
            return -1;
        }
    }
    long complement = 0, ctrlFlags = 0;
    if (!readBcc(frame.at("bcc"), Reader::join(path, "bcc"), editor.bcc, complement, ctrlFlags,
                 rd)) {
        return -1;
    }

    // The record the store starts from: a new record with the bytes the text carries besides.
    int index = static_cast<int>(record);
    RecordView r = doc.record(index);
    if (!rd.keep(frame, path, r.bytes())) {
        return -1;
    }
    r.bcc().setComplement(static_cast<std::uint8_t>(complement));
    r.bcc().setCtrlFlags(static_cast<std::uint8_t>(ctrlFlags));
    RecordMessagesUi recordUi(ui, index);
    if (!storeEditedFrame(editor, doc, index, recordUi)) {
        return -1;
    }
    if (!headerHex.empty()) {
        std::ranges::copy(headerHex, r.header().begin());
    }
    if (!tailHex.empty()) {
        std::ranges::copy(tailHex, r.tail().begin());
    }
    return index;
}

bool importRecords(const Json& root, FrameDocument& doc, Ui& ui, Reader& rd) {
    const Json& frames = root.at("frames");
    if (!frames.is_array()) {
        return rd.fail("frames", "must be an array");
    }
    std::set<long> taken;
    for (std::size_t k = 0; k < frames.size(); ++k) {
        std::string path = "frames[" + std::to_string(k) + "]";
        int record = importFrame(frames[k], path, doc, taken, ui, rd);
        if (record < 0) {
            return false;
        }
        taken.insert(record);
    }
    if (!root.contains("undefinedRecords")) {
        return true;
    }
    const Json& undefined = root.at("undefinedRecords");
    if (!undefined.is_array()) {
        return rd.fail("undefinedRecords", "must be an array");
    }
    for (std::size_t k = 0; k < undefined.size(); ++k) {
        std::string path = "undefinedRecords[" + std::to_string(k) + "]";
        const Json& entry = undefined[k];
        long record = 0;
        if (!rd.keys(entry, path, {"record", "keep"}, {"record", "keep"}) ||
            !rd.integer(entry, "record", path, 0, kRecordCount - 1, record)) {
            return false;
        }
        if (!taken.insert(record).second) {
            return rd.fail(Reader::join(path, "record"),
                           "record " + std::to_string(record) + " given twice");
        }
        RecordView r = doc.record(static_cast<int>(record));
        if (!rd.keep(entry, path, r.bytes())) {
            return false;
        }
        if (r.isDefined()) {
            return rd.fail(Reader::join(path, "keep"),
                           "gives the record a name; a defined frame belongs under \"frames\"");
        }
    }
    return true;
}

bool importChecked(std::string_view text, FrameDocument& doc, int& comPort, Ui& ui) {
    Reader rd(ui);
    Json root = Json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded()) {
        return rd.fail("input", "not a JSON text");
    }
    if (!rd.keys(root, "",
                 {"version", "channel", "comPort", "station", "lineType", "baud", "dataBits",
                  "parity", "stopBits", "serialSettings", "initCommand", "monitorEntry", "keep",
                  "frames", "undefinedRecords"},
                 {"version", "channel", "comPort", "station", "lineType", "baud", "dataBits",
                  "parity", "stopBits", "initCommand", "monitorEntry", "frames"})) {
        return false;
    }
    FrameDocument built = newDocument();
    int builtPort = comPort;
    if (!importParameters(root, built, builtPort, rd) || !importRecords(root, built, ui, rd)) {
        return false;
    }
    doc = built;
    comPort = builtPort;
    return true;
}

}  // namespace

std::string exportFrameJson(const FrameDocument& doc, int comPort) {
    // The document as Save would write it: the computed fields as the layout pass gives them.
    FrameDocument original = doc;
    layoutDocument(original);

    Json parameters = exportParameters(original, comPort);
    std::vector<Json> frames;
    for (int i = 0; i < kRecordCount; ++i) {
        if (original.record(i).isDefined()) {
            frames.push_back(exportFrame(original.record(i), i));
        }
    }

    // Rebuild the document from the readable keys alone; whatever differs from the original
    // is carried as "keep" bytes. A frame the store refuses is taken over as it is: its import
    // fails with the editor's message anyway.
    FrameDocument rebuilt = newDocument();
    SilentUi silent;
    Reader quiet(silent);
    int unusedPort = 0;
    importParameters(parameters, rebuilt, unusedPort, quiet);
    for (Json& frame : frames) {
        int i = frame.at("record").get<int>();
        if (importFrame(frame, "", rebuilt, {}, silent, quiet) < 0) {
            std::ranges::copy(original.record(i).bytes(), rebuilt.record(i).bytes().begin());
        }
    }
    layoutDocument(rebuilt);

    Json root;
    for (auto& item : parameters.items()) {
        root[item.key()] = item.value();
    }
    Json headerKeep = keepOf(std::span<const std::uint8_t>(rebuilt.data(), kHeaderSize),
                             std::span<const std::uint8_t>(original.data(), kHeaderSize));
    if (!headerKeep.empty()) {
        root["keep"] = headerKeep;
    }
    Json frameArray = Json::array();
    for (Json& frame : frames) {
        int i = frame.at("record").get<int>();
        Json keep = keepOf(rebuilt.record(i).bytes(), original.record(i).bytes());
        if (!keep.empty()) {
            frame["keep"] = keep;
        }
        frameArray.push_back(frame);
    }
    root["frames"] = frameArray;
    const FrameDocument fresh = newDocument();
    Json undefined = Json::array();
    for (int i = 0; i < kRecordCount; ++i) {
        if (original.record(i).isDefined()) {
            continue;
        }
        Json keep = keepOf(fresh.record(i).bytes(), original.record(i).bytes());
        if (!keep.empty()) {
            undefined.push_back(Json{{"record", i}, {"keep", keep}});
        }
    }
    if (!undefined.empty()) {
        root["undefinedRecords"] = undefined;
    }
    return root.dump(2) + "\n";
}

bool importFrameJson(std::string_view text, FrameDocument& doc, int& comPort, Ui& ui) {
    // The reading checks every key and type before it touches a value, so the JSON library
    // has nothing to throw; should it all the same, the import fails with one message.
    try {
        return importChecked(text, doc, comPort, ui);
    } catch (const nlohmann::json::exception& e) {
        Reader(ui).fail("input", e.what());
        return false;
    }
}

}  // namespace tarn
