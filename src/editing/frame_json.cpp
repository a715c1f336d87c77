/*
 * Turns a frame document into JSON text and back. Import parses the text, builds a separate
 * document from it and hands that over only when every part was accepted; each defined frame
 * passes through the segment editor's store, so it meets the same refusals as typed input. Export
 * writes the readable keys, imports them silently into a second document, and adds the bytes that
 * come out different as "keep". Both directions start from the same new document, and that is what
 * lets such differences restore the original. Failures are reported through JsonReader or the
 * store's own messages, and the first one ends the import.
 */
#include "editing/frame_json.h"

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <span>

#include "document/document_passes.h"
#include "editing/bcc_names.h"
#include "editing/bcc_settings.h"
#include "editing/control_names.h"
#include "editing/frame_json_parameters.h"
#include "editing/json_fields.h"
#include "editing/segment_editor_state.h"
#include "seams/forwarding_ui.h"
#include "seams/silent_ui.h"

namespace tarn {

namespace {

// The nine range bytes written out in full: the letters, opening characters and separator as
// they are, the indexes in decimal.
std::string fullRangeText(const std::array<std::uint8_t, BccView::kRangeSize>& r) {
    // The bytes 'H' '[' 1 ']' '~' 'T' '[' 0 ']' give "H[1]~T[0]". A zero in one of the character
    // places goes into the text as a NUL, which exportBcc looks for afterwards.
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

// Adds the frame's record number to every message of the store.
class RecordMessagesUi : public ForwardingUi {
  public:
    RecordMessagesUi(Ui& inner, int record) : ForwardingUi(inner), record_(record) {}
    Answer showMessage(std::string_view text, std::string_view caption, Icon icon,
                       Buttons buttons) override {
        // After the message's first line, before the line that says what would be accepted.
        std::string marked(text);
        // Without a newline find gives npos, and the minimum turns that into the end of the text.
        // For record 5, "Bad name\nUse letters" becomes "Bad name (record 5)\nUse letters", and
        // "Bad name" becomes "Bad name (record 5)".
        marked.insert(std::min(marked.find('\n'), marked.size()),
                      " (record " + std::to_string(record_) + ")");
        return inner().showMessage(marked, caption, icon, buttons);
    }

  private:
    int record_;
};

// "line L, column C: what the parser says"; L and C count from 1, C in bytes.
std::string syntaxError(std::string_view text, const nlohmann::json::parse_error& e) {
    // The parser counts the characters it has read; the last one read is the offending one.
    std::size_t offset = std::min<std::size_t>(e.byte > 0 ? e.byte - 1 : 0, text.size());
    std::string_view before = text.substr(0, offset);
    std::size_t line = 1 + static_cast<std::size_t>(std::ranges::count(before, '\n'));
    std::size_t lineStart = before.rfind('\n');
    std::size_t column = offset - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
    std::string what = e.what();
    // "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error ..."
    std::size_t at = what.find("column ");
    // Searching from "column " on skips the parser's own position, which would otherwise stand
    // beside ours. If the message has another shape, it is kept whole.
    std::size_t colon = what.find(": ", at == std::string::npos ? 0 : at);
    std::string detail = colon == std::string::npos ? what : what.substr(colon + 2);
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + detail;
}

// The segment editor drops a name it does not know; the text form is ours, so there a
// misspelt name is refused.
bool knownNames(const ParsedList& parsed, const std::string& path, std::string_view key,
                long record, JsonReader& rd) {
    if (!parsed.firstUnknown) {
        return true;
    }
    return rd.fail(JsonReader::join(path, key), "unknown control name \"" +
                                                    latin1ToUtf8(*parsed.firstUnknown) +
                                                    "\" (record " + std::to_string(record) + ")");
}

// The common starting point: import builds on it, and export measures against it. A "keep" is a
// difference from these bytes, so both sides must begin with the same ones.
FrameDocument newDocument() {
    Documents docs;
    resetDocument(docs);
    return docs.saved;
}

// ---- frames ----

Json exportSegment(ConstSlotView s, int n) {
    Json j;
    j["slot"] = n;
    // Switches on the raw number, so that a value outside the enumeration still reaches the
    // default branch and is written out.
    switch (s.kindValue()) {
        case static_cast<std::uint16_t>(SegmentKind::ConstAscii):
            j["ascii"] = latin1ToUtf8(s.text());
            break;
        case static_cast<std::uint16_t>(SegmentKind::ConstHex): {
            // The stored size is a free 16-bit value and may exceed the text field; the clamp
            // keeps the span inside the record.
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
    // A value without a name is written as its number, so nothing is lost for a rule or data type
    // the tables do not list.
    auto rule = bccRuleName(b.rule());
    j["rule"] = rule ? Json(std::string(*rule)) : Json(b.rule());
    auto type = bccDataTypeName(b.dataType());
    j["dataType"] = type ? Json(std::string(*type)) : Json(b.dataType());
    std::array<std::uint8_t, BccView::kRangeSize> range;
    std::ranges::copy(b.range(), range.begin());
    std::string text = fullRangeText(range);
    j["range"] = latin1ToUtf8(text);
    // The text is enough only if it holds no NUL and reads back to the same nine bytes. Otherwise
    // the bytes go beside it, and readBcc then takes those and leaves the text unread.
    if (text.find('\0') != std::string::npos || parseRange(text) != range) {
        j["rangeHex"] = bytesToHex(range);
    }
    // readBcc accepts either "mask" or the pair of numbers, never both, so exactly one form is
    // written.
    if (auto mask = formatMask(b.maskOp(), b.maskValue())) {
        j["mask"] = *mask;
    } else {
        j["maskOp"] = b.maskOp();
        j["maskValue"] = b.maskValue();
    }
    // Zero is left out here and for the flags below, because readBcc takes a missing key as 0.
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
    // Every value other than 1 and 2 is written as "none", so the word does not tell 0 from an
    // unknown value.
    j["direction"] = r.txRx() == 1 ? "Send" : r.txRx() == 2 ? "Receive" : "none";
    std::string header = formatHeader(r.header());
    j["header"] = latin1ToUtf8(header);
    // Reads its own text back as the import will. If the eight bytes do not return exactly, they
    // are added in hex, and importFrame lays them over what the store made of the text. The tail
    // below is handled the same way.
    if (parseHeader(header).bytes != ByteList{r.header()[0], r.header()[1], r.header()[2],
                                              r.header()[3], r.header()[4], r.header()[5],
                                              r.header()[6], r.header()[7]}) {
        j["headerHex"] = bytesToHex(r.header());
    }
    std::string tail = formatTail(r.tail());
    j["tail"] = latin1ToUtf8(tail);
    ByteList tailBytes;
    std::ranges::copy(r.tail(), tailBytes.begin());
    if (parseTail(tail).bytes != tailBytes) {
        j["tailHex"] = bytesToHex(r.tail());
    }
    Json segments = Json::array();
    for (int n = 1; n <= kSlotCount; ++n) {
        // Empty slots are left out; importFrame presets every slot to none, so a missing entry
        // means an empty one. The slot number, from 1, is written with each entry because the
        // array position no longer tells it.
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
                 std::set<long>& slots, JsonReader& rd) {
    if (!rd.keys(seg, path, {"slot", "ascii", "hex", "array", "dataType", "size", "kind"},
                 {"slot"})) {
        return false;
    }
    long n = 0;
    if (!rd.integer(seg, "slot", path, 1, kSlotCount, n)) {
        return false;
    }
    // The set belongs to one frame and is shared by its segments, so a second entry for a slot is
    // refused instead of silently replacing the first.
    if (!slots.insert(n).second) {
        return rd.fail(JsonReader::join(path, "slot"),
                       "slot " + std::to_string(n) + " given twice");
    }
    SegmentControls& c = editor.segments[n - 1];
    int forms = static_cast<int>(seg.contains("ascii")) + static_cast<int>(seg.contains("hex")) +
                static_cast<int>(seg.contains("array")) + static_cast<int>(seg.contains("kind"));
    if (forms != 1) {
        return rd.fail(path, "needs exactly one of \"ascii\", \"hex\", \"array\" and \"kind\"");
    }
    // One comparison covers both mistakes: an array that lacks "dataType" or "size", and a
    // constant that carries one of them.
    bool isArray = seg.contains("array");
    for (std::string_view key : {"dataType", "size"}) {
        if (seg.contains(key) != isArray) {
            return rd.fail(JsonReader::join(path, key),
                           isArray ? "missing" : "belongs to an array only");
        }
    }
    if (seg.contains("ascii")) {
        // The two check marks mean different things by type. For a constant the first is hex and
        // the second ASCII; for an array the first is Convert and the second None. Exactly one is
        // set in either case.
        c.type = kTypeConst;
        c.firstChecked = false;
        c.secondChecked = true;
        return rd.text(seg, "ascii", path, kSegmentBoxLimit, c.text);
    }
    if (seg.contains("hex")) {
        c.type = kTypeConst;
        c.firstChecked = true;
        c.secondChecked = false;
        // The hex digits are handed on as text, not as bytes: turning them into bytes, or refusing
        // them, is left to the store.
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
    if (!rd.text(seg, "array", path, SlotView::kTextSize - 1, c.text)) {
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
        return rd.fail(JsonReader::join(path, "dataType"), "must be \"Convert\" or \"None\"");
    }
    long size = 0;
    if (!rd.integer(seg, "size", path, 0, 0xFFFF, size)) {
        return false;
    }
    // The size goes in as decimal text because the editor state holds the content of an input box.
    // The range above only ensures that it fits 16 bits.
    c.sizeText = std::to_string(size);
    return true;
}

// The BCC block goes straight into the working settings, not through the dialog's reading.
bool readBcc(const Json& bcc, const std::string& path, WorkingBcc& out, long& complement,
             long& ctrlFlags, JsonReader& rd) {
    if (!rd.keys(bcc, path,
                 {"rule", "dataType", "range", "rangeHex", "mask", "maskOp", "maskValue",
                  "complement", "ctrlFlags"},
                 {"rule", "dataType", "range"})) {
        return false;
    }
    long rule = 0;
    long type = 0;
    // The upper bound of 255 is what makes the casts to a byte below lossless.
    if (!rd.named(bcc, "rule", path, bccRuleNames(), 255, rule) ||
        !rd.named(bcc, "dataType", path, bccDataTypeNames(), 255, type)) {
        return false;
    }
    out.rule = static_cast<std::uint8_t>(rule);
    out.dataType = static_cast<std::uint8_t>(type);

    if (bcc.contains("rangeHex")) {
        // The range text is then only for the reader: it may hold bytes a text cannot.
        if (!bcc.at("range").is_string()) {
            return rd.fail(JsonReader::join(path, "range"), "must be a string");
        }
        std::vector<std::uint8_t> bytes;
        if (!rd.hex(bcc, "rangeHex", path, BccView::kRangeSize, bytes)) {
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
            return rd.fail(JsonReader::join(path, "range"), "not a range such as \"H[1]~T[0]\"");
        }
        out.range = *range;
    }

    bool hasMask = bcc.contains("mask");
    bool hasParts = bcc.contains("maskOp") || bcc.contains("maskValue");
    // Equal flags mean that both forms or neither were given; the second part refuses a pair of
    // which only one half is there.
    if (hasMask == hasParts ||
        (hasParts && !(bcc.contains("maskOp") && bcc.contains("maskValue")))) {
        return rd.fail(JsonReader::join(path, "mask"),
                       "needs \"mask\", or \"maskOp\" with \"maskValue\"");
    }
    if (hasMask) {
        const Json& m = bcc.at("mask");
        // A mask that is not a string becomes an empty text and so ends in the same message as a
        // malformed one.
        std::string text = m.is_string() ? m.get<std::string>() : std::string();
        std::optional<std::vector<std::uint8_t>> value;
        // One operator and one or two hex digits. "&f" is padded to "0f" and gives 15; "|1a" gives
        // 26. Any other length leaves value unset.
        if (text.size() == 2 || text.size() == 3) {
            std::string digits = text.substr(1);
            if (digits.size() == 1)
                digits = "0" + digits;
            value = bytesOfHex(digits);
        }
        std::string_view ops = "&|^";
        // The unset value is tested first, so text[0] is read only when the text has at least two
        // characters.
        if (!value || ops.find(text[0]) == std::string_view::npos) {
            return rd.fail(JsonReader::join(path, "mask"), "not a mask such as \"&ff\"");
        }
        // The operator's place in the list plus one is the stored number: '&' is 1, '|' is 2, '^'
        // is 3. Reordering the list would change what gets stored.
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
    // Cleared first, so that a missing key yields 0 whatever the caller passed in.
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
                const std::set<long>& taken, Ui& ui, JsonReader& rd) {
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
    // Checked before anything is written, so a repeated number cannot overwrite the frame already
    // built in that record.
    if (taken.contains(record)) {
        rd.fail(JsonReader::join(path, "record"),
                "record " + std::to_string(record) + " given twice");
        return -1;
    }
    SegmentEditorState editor;
    editor.frameIndex = static_cast<int>(record);
    // Segments not listed in the text must be stored as empty, so every slot starts as none and
    // readSegment fills only those it is given.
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
        rd.fail(JsonReader::join(path, "direction"), "must be \"Send\", \"Receive\" or \"none\"");
        return -1;
    }
    if (!rd.text(frame, "header", path, kListBoxLimit, editor.header) ||
        !rd.text(frame, "tail", path, kListBoxLimit, editor.tail) ||
        !rd.text(frame, "response", path, kResponseBoxLimit, editor.response)) {
        return -1;
    }
    if (!knownNames(parseHeader(editor.header), path, "header", record, rd) ||
        !knownNames(parseTail(editor.tail), path, "tail", record, rd)) {
        return -1;
    }
    // Read and checked before the store but applied after it. An empty vector stands for an absent
    // key.
    std::vector<std::uint8_t> headerHex, tailHex;
    if (frame.contains("headerHex") &&
        !rd.hex(frame, "headerHex", path, RecordView::kListSize, headerHex)) {
        return -1;
    }
    if (frame.contains("tailHex") &&
        !rd.hex(frame, "tailHex", path, RecordView::kListSize, tailHex)) {
        return -1;
    }
    const Json& segments = frame.at("segments");
    if (!segments.is_array()) {
        rd.fail(JsonReader::join(path, "segments"), "must be an array");
        return -1;
    }
    std::set<long> slots;
    for (std::size_t k = 0; k < segments.size(); ++k) {
        std::string where = JsonReader::join(path, "segments") + "[" + std::to_string(k) + "]";
        if (!readSegment(segments[k], where, editor, slots, rd)) {
            return -1;
        }
    }
    long complement = 0, ctrlFlags = 0;
    if (!readBcc(frame.at("bcc"), JsonReader::join(path, "bcc"), editor.bcc, complement, ctrlFlags,
                 rd)) {
        return -1;
    }

    // The record the store starts from: a new record with the bytes the text carries besides.
    int index = static_cast<int>(record);
    RecordView r = doc.record(index);
    if (!rd.keep(frame, path, r.bytes())) {
        return -1;
    }
    // These two have no place in the editor state, so they are set on the record itself. Coming
    // after "keep", the readable keys win over kept bytes in the same place, also with the 0 of a
    // missing key.
    r.bcc().setComplement(static_cast<std::uint8_t>(complement));
    r.bcc().setCtrlFlags(static_cast<std::uint8_t>(ctrlFlags));
    RecordMessagesUi recordUi(ui, index);
    // A refusal can leave the record half built, with the kept bytes already in it. Callers must
    // not use it as it is: the import drops the whole document, and the export overwrites the
    // record with the original.
    if (!storeEditedFrame(editor, doc, index, recordUi)) {
        return -1;
    }
    // Has to follow the store, which fills the header from its text and would replace these bytes.
    // The same holds for the tail.
    if (!headerHex.empty()) {
        std::ranges::copy(headerHex, r.header().begin());
    }
    if (!tailHex.empty()) {
        std::ranges::copy(tailHex, r.tail().begin());
    }
    return index;
}

bool importRecords(const Json& root, FrameDocument& doc, Ui& ui, JsonReader& rd) {
    const Json& frames = root.at("frames");
    if (!frames.is_array()) {
        return rd.fail("frames", "must be an array");
    }
    // Shared by both lists: a record may appear once, either as a frame or under
    // "undefinedRecords".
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
            return rd.fail(JsonReader::join(path, "record"),
                           "record " + std::to_string(record) + " given twice");
        }
        RecordView r = doc.record(static_cast<int>(record));
        if (!rd.keep(entry, path, r.bytes())) {
            return false;
        }
        // Only the finished bytes show whether the record has become defined, so this is tested
        // after they are laid down. Such a record would have bypassed the store's checks.
        if (r.isDefined()) {
            return rd.fail(JsonReader::join(path, "keep"),
                           "gives the record a name; a defined frame belongs under \"frames\"");
        }
    }
    return true;
}

bool importChecked(std::string_view text, FrameDocument& doc, int& comPort, Ui& ui) {
    JsonReader rd(ui);
    Json root;
    try {
        root = Json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& e) {
        return rd.fail("input", "not a JSON text: " + syntaxError(text, e));
    }
    // "serialSettings", "keep" and "undefinedRecords" may be missing; every other key is required,
    // and a key not listed is refused.
    if (!rd.keys(root, "",
                 {"version", "channel", "comPort", "station", "lineType", "baud", "dataBits",
                  "parity", "stopBits", "serialSettings", "initCommand", "monitorEntry", "keep",
                  "frames", "undefinedRecords"},
                 {"version", "channel", "comPort", "station", "lineType", "baud", "dataBits",
                  "parity", "stopBits", "initCommand", "monitorEntry", "frames"})) {
        return false;
    }
    // Document and port are built aside and assigned together at the end, so a failed import
    // leaves the caller's values untouched.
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

// One record on its own, without "keep", since there is no rebuilt document to compare with.
// Invalid UTF-8 is replaced instead of making the JSON library throw.
std::string exportFrameRecordJson(ConstRecordView r, int record) {
    return exportFrame(r, record).dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string exportFrameJson(const FrameDocument& doc, int comPort) {
    // The document as Save would write it: the computed fields as the layout pass gives them.
    FrameDocument original = doc;
    // Works on the copy; the caller's document keeps its computed fields as they are.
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
    // This trial import is internal, so its messages must not reach the user.
    SilentUi silent;
    JsonReader quiet(silent);
    int unusedPort = 0;
    // The result is not looked at: a parameter that was not taken over shows up as a byte
    // difference in the header's "keep".
    importParameters(parameters, rebuilt, unusedPort, quiet);
    for (Json& frame : frames) {
        int i = frame.at("record").get<int>();
        // No "keep" has been added to the frames yet, so this shows what the readable keys give by
        // themselves. The set of taken records can stay empty because the loop above gave each
        // frame its own number.
        if (importFrame(frame, "", rebuilt, {}, silent, quiet) < 0) {
            // Without this the whole refused record would count as different and swell its "keep".
            std::ranges::copy(original.record(i).bytes(), rebuilt.record(i).bytes().begin());
        }
    }
    // Both documents must have been through the layout pass before they are compared, or the
    // computed fields would be reported as differences.
    layoutDocument(rebuilt);

    Json root;
    for (auto& item : parameters.items()) {
        root[item.key()] = item.value();
    }
    // The first argument is what the import will arrive at, the second what it should be; the
    // calls below keep the same order.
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
    // Undefined records are compared with an untouched new document, because that is the state in
    // which importRecords finds them. One that equals it gets no entry.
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
        JsonReader(ui).fail("input", e.what());
        return false;
    }
}

}  // namespace tarn
