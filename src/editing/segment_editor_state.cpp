/*
 * Turns a frame record into the plain values the segment editor shows, applies the user's choices
 * to them, and turns them back into a record. Opening runs openSegmentEditor, which fills the
 * state through loadEditor and loadWorkingBcc; list selections then go through selectTxRx and
 * selectSegmentType. Storing runs buildEditedRecord on a scratch copy, then frameRefusal on the
 * result, and copies it into the document only when both pass. Checks stop at the first broken
 * rule and return an EditRefusal with its segment, or 0 for the frame as a whole. Nothing is kept
 * here between calls.
 */
#include "editing/segment_editor_state.h"

#include <algorithm>

#include "editing/control_names.h"
#include "editing/decimal_text.h"
#include "editing/shown_record.h"

namespace tarn {

namespace {

constexpr std::string_view kFrameCaption = "Input Error";
constexpr std::size_t kArrayNameLimit = SlotView::kTextSize - 1;
constexpr int kMaxArrays = 4;
constexpr int kMaxSegmentTotal = 256;

// Kinds that exist only while a record is built: a choice without its data type.
constexpr std::uint16_t kArrayWithoutType = 4;
constexpr std::uint16_t kConstWithoutType = 7;

std::string segmentCaption(int n) {
    return "Input Error:" + std::to_string(n) + "th Segment";
}

// Second lines of the messages: what the check would have accepted.
constexpr std::string_view kHexConstantRule =
    "A hexadecimal constant is pairs of hex digits, 1 to 31 bytes, without 00, e.g. 0D0A";
constexpr std::string_view kArraySizeRule = "An array's size is a number from 1 to 255.";

std::string withReason(std::string_view text, std::string_view reason) {
    return std::string(text) + '\n' + std::string(reason);
}

// How the arrays of a frame with names starting `prefix` ("SD" or "RD") may be named.
std::string arrayNamingRule(const std::string& prefix, bool send) {
    const std::string& p = prefix;
    return std::string(send ? "A Send" : "A Receive") + " frame's arrays are named " + p + "1, " +
           p + "2, " + p + "3, " + p + "4 in segment order, or all alike " + p + "1., " + p +
           "2., " + p + "3. or " + p + "4. (with the full stop).";
}

// The size a stored slot counts towards the frame's total.
int segmentSize(ConstSlotView s) {
    // An array of 100 counts 200 as Convert and 100 as None. Other kinds count 0, so a size left
    // over in an unused slot does not add to the total.
    switch (s.kindValue()) {
        case static_cast<std::uint16_t>(SegmentKind::ConstAscii):
        case static_cast<std::uint16_t>(SegmentKind::ConstHex):
        case static_cast<std::uint16_t>(SegmentKind::ArrayNone):
            return s.size();
        case static_cast<std::uint16_t>(SegmentKind::ArrayConvert):
            return 2 * s.size();
        default:
            return 0;
    }
}

// Both constant kinds share one position in the type list and both array kinds another; the radios
// tell them apart. An unknown kind gives no selection, which gatherSegment later refuses.
int typePositionFor(std::uint16_t kind) {
    switch (kind) {
        case 0:
        case 1:
        case 2:
            return kind;
        case static_cast<std::uint16_t>(SegmentKind::ArrayNone):
            return kTypeArray;
        case static_cast<std::uint16_t>(SegmentKind::ConstHex):
            return kTypeConst;
        default:
            return kNoSelection;
    }
}

std::optional<EditRefusal> refusal(int segment, std::string_view text) {
    return EditRefusal{segment, std::string(text)};
}

// Gathers segment n (1..8) into slot s; the refusal of the first rule it breaks.
std::optional<EditRefusal> gatherSegment(const SegmentControls& c, int n, SlotView s) {
    if (c.type == kNoSelection) {
        // Only a record with a kind the editor does not know gets here; refuse rather than
        // store an unknown kind.
        return refusal(n, "Segment Type is not selected.");
    }
    // Positions 1 and 2 are also the stored kinds of an ASCII constant and a Convert array, so
    // only the other radio choice has to change the number. With neither radio checked the kind
    // becomes 7 or 4, which frameRefusal turns into a message.
    std::uint16_t kind = static_cast<std::uint16_t>(c.type);
    if (kind == kTypeConst) {
        if (c.firstChecked && !c.secondChecked) {
            kind = static_cast<std::uint16_t>(SegmentKind::ConstHex);
        } else if (!c.firstChecked && !c.secondChecked) {
            kind = kConstWithoutType;
        }
    } else if (kind == kTypeArray) {
        if (c.secondChecked && !c.firstChecked) {
            kind = static_cast<std::uint16_t>(SegmentKind::ArrayNone);
        } else if (!c.firstChecked && !c.secondChecked) {
            kind = kArrayWithoutType;
        }
    }
    // For None, and for a choice without its data type, only the kind is written: the slot keeps
    // its former text and size.
    s.setKindValue(kind);

    const std::string& text = c.text;
    switch (kind) {
        case static_cast<std::uint16_t>(SegmentKind::ConstAscii):
            if (text.empty()) {
                return refusal(n, "Constant is not defined.");
            }
            if (text.size() > kConstTextLimit) {
                return refusal(n, "ASCII Constant's Max input number is 31.");
            }
            s.setText(text);
            s.setSize(static_cast<std::uint16_t>(text.size()));
            break;
        case static_cast<std::uint16_t>(SegmentKind::ConstHex): {
            std::vector<std::uint8_t> bytes = hexToBytes(text);
            // The box holds 62 digits; more bytes than the text field holds are refused too.
            if (bytes.empty() || bytes.size() > kConstTextLimit) {
                return refusal(n, withReason("Invalid Constant.", kHexConstantRule));
            }
            // 0D0A gives two bytes, stored with size 2 and a closing zero at index 2. At the limit
            // of 31 bytes the zero still falls inside the field.
            std::ranges::copy(bytes, s.textBytes().begin());
            s.textBytes()[bytes.size()] = 0;
            s.setSize(static_cast<std::uint16_t>(bytes.size()));
            break;
        }
        case static_cast<std::uint16_t>(SegmentKind::ArrayConvert):
        case static_cast<std::uint16_t>(SegmentKind::ArrayNone): {
            if (text.size() > kArrayNameLimit) {
                return refusal(n, "");  // the editor stays open without a message
            }
            s.setText(text);
            // A number outside 0..255 is kept out of range so that the size check refuses
            // it, rather than cut to its low 8 bits; a negative one counts as none.
            const long size = readDecimal(c.sizeText);
            // 300 stays 300 and a negative number becomes 0; frameRefusal rejects both, since it
            // accepts 1 to 255.
            s.setSize(static_cast<std::uint16_t>(std::clamp<long>(size, 0, 0xFFFF)));
            break;
        }
        default:
            break;
    }
    return std::nullopt;
}

// Header and tail belong to the frame and not to one segment, so a list that does not fit is
// refused with segment 0. The field is left as it was in that case.
std::optional<EditRefusal> storeList(std::span<std::uint8_t, RecordView::kListSize> field,
                                     const ParsedList& parsed, std::string_view what) {
    if (!parsed.fits()) {
        return refusal(0, std::string(what) + "'s Max input number is 8.");
    }
    std::ranges::copy(parsed.bytes, field.begin());
    return std::nullopt;
}

}  // namespace

std::string boxCount(std::size_t used, std::size_t limit) {
    return std::to_string(used) + " of " + std::to_string(limit);
}

std::string segmentEditorCaption(int frameIndex) {
    const char* ending = "th";
    if (frameIndex == 0) {
        ending = "st";
    } else if (frameIndex == 1) {
        ending = "nd";
    } else if (frameIndex == 2) {
        ending = "rd";
    }
    return "The " + std::to_string(frameIndex + 1) + ending + " Main Frame";
}

SegmentEditorState openSegmentEditor(const FrameDocument& working, int frameIndex) {
    SegmentEditorState editor;
    editor.frameIndex = frameIndex;
    // Matters for segments of kind None, whose radios loadEditor does not touch: choosing a
    // constant there starts at HEX, an array at Convert.
    for (SegmentControls& c : editor.segments) {
        c.firstChecked = true;
    }
    editor.caption = segmentEditorCaption(frameIndex);
    editor.responseShown = false;
    // An undefined record opens as a new one; "OK" still builds over its own bytes.
    const RecordBytes shown = shownRecord(working.record(frameIndex));
    const ConstRecordView r(shown.data());
    loadEditor(editor, r);
    loadWorkingBcc(editor, r);
    return editor;
}

void loadEditor(SegmentEditorState& editor, ConstRecordView r) {
    editor.name = r.name();
    // Record values 1 and 2 become list positions 0 and 1; anything else shows as no selection.
    switch (r.txRx()) {
        case 1:
            editor.txRx = kTxRxSend;
            break;
        case 2:
            editor.txRx = kTxRxReceive;
            break;
        default:
            editor.txRx = kNoSelection;
            break;
    }
    // Hidden for Send only: a record without a direction also shows the response box, overriding
    // the hidden start that openSegmentEditor sets.
    editor.responseShown = r.txRx() != 1;
    editor.header = formatHeader(r.header());
    if (!r.responseName().empty()) {
        editor.response = r.responseName();
    }
    for (int n = 1; n <= kSlotCount; ++n) {
        ConstSlotView s = r.slot(n - 1);
        SegmentControls& c = editor.segments[n - 1];
        // Has to come before the text is loaded: for an array it puts SD or RD into the text,
        // which would otherwise replace the stored name.
        showSegmentControls(editor, n, s.kindValue());
        c.type = typePositionFor(s.kindValue());
        switch (s.kindValue()) {
            case static_cast<std::uint16_t>(SegmentKind::ConstAscii):
                c.text = s.text();
                c.firstChecked = false;
                c.secondChecked = true;
                break;
            case static_cast<std::uint16_t>(SegmentKind::ConstHex): {
                // A damaged size must not read past the text field.
                std::size_t count = std::min<std::size_t>(s.size(), s.textBytes().size());
                c.text = bytesToHex(std::span<const std::uint8_t>(s.textBytes().data(), count));
                c.firstChecked = true;
                c.secondChecked = false;
                break;
            }
            case static_cast<std::uint16_t>(SegmentKind::ArrayConvert):
                c.text = s.text();
                c.firstChecked = true;
                c.secondChecked = false;
                c.sizeText = std::to_string(s.size());
                break;
            case static_cast<std::uint16_t>(SegmentKind::ArrayNone):
                c.text = s.text();
                c.firstChecked = false;
                c.secondChecked = true;
                c.sizeText = std::to_string(s.size());
                break;
            default:
                break;
        }
    }
    editor.tail = formatTail(r.tail());
}

void loadWorkingBcc(SegmentEditorState& editor, ConstRecordView r) {
    ConstBccView b = r.bcc();
    editor.bcc.rule = b.rule();
    editor.bcc.maskOp = b.maskOp();
    editor.bcc.maskValue = b.maskValue();
    editor.bcc.dataType = b.dataType();
    std::ranges::copy(b.range(), editor.bcc.range.begin());
}

// The kind may be a list position from selectSegmentType or a stored kind from loadEditor, which
// is why 1 and 5 share a case, as do 2 and 3. Any other value leaves the controls as they are. The
// checked radio is not changed here, so ASCII on a constant turns into None when the segment
// becomes an array.
void showSegmentControls(SegmentEditorState& editor, int n, int kind) {
    SegmentControls& c = editor.segments[n - 1];
    switch (kind) {
        case 0:
            c.textShown = false;
            c.radiosShown = false;
            c.sizeShown = false;
            break;
        case 1:
        case 5:
            c.textShown = true;
            c.radiosShown = true;
            c.sizeShown = false;
            c.firstLabel = "HEX";
            c.secondLabel = "ASCII";
            break;
        case 2:
        case 3:
            // Starts the name with its required prefix for the user to complete; SD or RD alone is
            // refused. Choosing Array again also replaces a name already typed, and without a
            // direction the text stays.
            if (editor.txRx == kTxRxSend) {
                c.text = "SD";
            } else if (editor.txRx == kTxRxReceive) {
                c.text = "RD";
            }
            c.textShown = true;
            c.radiosShown = true;
            c.sizeShown = true;
            c.firstLabel = "Convert";
            c.secondLabel = "None";
            break;
        default:
            break;
    }
}

void selectTxRx(SegmentEditorState& editor, int position) {
    // Array names already in the segments keep their prefix. After a switch from Send to Receive,
    // SD1 is still there and frameRefusal rejects it until it is renamed.
    editor.txRx = position;
    if (position == kTxRxReceive) {
        editor.responseShown = true;
    } else if (position == kTxRxSend) {
        editor.responseShown = false;
    }
}

void selectSegmentType(SegmentEditorState& editor, int n, int position) {
    editor.segments[n - 1].type = position;
    showSegmentControls(editor, n, position);
}

bool bccSettingAllowed(const SegmentEditorState& editor, Ui& ui) {
    if (hasBccToken(editor.tail)) {
        return true;
    }
    ui.showMessage("BCC is not defined in tail", "Computer Link", Icon::Information, Buttons::Ok);
    return false;
}

// Writes field by field and returns at the first refusal, so r may then be half changed: with a
// bad segment 3, the name, direction, header and segments 1 and 2 are already written. Callers
// therefore pass a scratch copy and do not use it after a refusal.
std::optional<EditRefusal> buildEditedRecord(const SegmentEditorState& editor, RecordView r) {
    r.setName(editor.name);
    // No selection is stored as 0, which frameRefusal rejects; Send becomes 1 and Receive 2.
    r.setTxRx(editor.txRx == kNoSelection ? 0 : static_cast<std::uint16_t>(editor.txRx + 1));
    if (auto refused = storeList(r.header(), parseHeader(editor.header), "Header")) {
        return refused;
    }
    r.setResponseName(editor.response);
    for (int n = 1; n <= kSlotCount; ++n) {
        if (auto refused = gatherSegment(editor.segments[n - 1], n, r.slot(n - 1))) {
            return refused;
        }
    }
    if (auto refused = storeList(r.tail(), parseTail(editor.tail), "Tail")) {
        return refused;
    }
    BccView b = r.bcc();
    b.setRule(editor.bcc.rule);
    b.setMaskOp(editor.bcc.maskOp);
    b.setMaskValue(editor.bcc.maskValue);
    b.setDataType(editor.bcc.dataType);
    std::ranges::copy(editor.bcc.range, b.range().begin());
    return std::nullopt;
}

std::string refusalCaption(const EditRefusal& refusal) {
    return refusal.segment == 0 ? std::string(kFrameCaption) : segmentCaption(refusal.segment);
}

bool storeEditedFrame(const SegmentEditorState& editor, FrameDocument& working, int frameIndex,
                      Ui& ui) {
    RecordBytes built;
    // Starting from the record's own bytes keeps the fields that no control sets.
    std::ranges::copy(working.record(frameIndex).bytes(), built.begin());
    if (auto refused = buildEditedRecord(editor, RecordView(built.data()))) {
        if (!refused->text.empty()) {
            ui.showMessage(refused->text, refusalCaption(*refused), Icon::Information, Buttons::Ok);
        }
        return false;
    }
    if (!validateFrame(ConstRecordView(built.data()), ui)) {
        return false;
    }
    std::ranges::copy(built, working.record(frameIndex).bytes().begin());
    return true;
}

// Adds the message box to frameRefusal; the preview calls frameRefusal directly, so typing raises
// no messages.
bool validateFrame(ConstRecordView built, Ui& ui) {
    if (auto refused = frameRefusal(built)) {
        ui.showMessage(refused->text, refusalCaption(*refused), Icon::Information, Buttons::Ok);
        return false;
    }
    return true;
}

// Checks name and direction first, then each segment alone, then the sums over all segments, and
// last the array names. Later rules rely on the earlier ones: the naming part, for instance, sees
// at most four arrays, none with an empty name.
std::optional<EditRefusal> frameRefusal(ConstRecordView built) {
    if (built.name().empty()) {
        return refusal(0, "Frame Name is not defined.");
    }
    if (built.txRx() == 0) {
        return refusal(0, "Tx/Rx is not selected.");
    }
    int arrays = 0;
    int total = 0;
    for (int n = 1; n <= kSlotCount; ++n) {
        ConstSlotView s = built.slot(n - 1);
        // The temporary kinds from gatherSegment stop here, so storeEditedFrame does not write
        // them into the document.
        if (s.kindValue() == kArrayWithoutType) {
            return refusal(n, "Data Type is not selected after selecting array");
        }
        if (s.kindValue() == kConstWithoutType) {
            return refusal(n, "Data Type is not selected after selecting CONST");
        }
        if (s.isArray() && s.text().empty()) {
            return refusal(n, "Not defined in array and constant");
        }
        if (s.isArray() && (s.size() == 0 || s.size() > kMaxArraySize)) {
            return refusal(n, withReason("Invalid Array Size", kArraySizeRule));
        }
        if (s.isArray()) {
            ++arrays;
        }
        total += segmentSize(s);
    }
    if (arrays > kMaxArrays) {
        return refusal(0, withReason("You must not set array size larger than 4.",
                                     "The frame has " + std::to_string(arrays) +
                                         " arrays; a frame holds at most 4."));
    }
    // Convert arrays of 100 and 28 come to exactly 256 and pass; a constant of one more byte makes
    // 257 and is refused.
    if (total > kMaxSegmentTotal) {
        return refusal(0, withReason("Invalid Segment Size",
                                     "The segments come to " + std::to_string(total) +
                                         " bytes; a frame holds at most 256 (a Convert array "
                                         "counts twice its size)."));
    }

    const bool send = built.txRx() == 1;
    const std::string prefix = send ? "SD" : built.txRx() == 2 ? "RD" : "";
    if (prefix.empty()) {
        // A direction no list position gives (a damaged record): no array name fits it.
        for (int n = 1; n <= kSlotCount; ++n) {
            if (built.slot(n - 1).isArray()) {
                return refusal(
                    n, withReason("Invalid Array", "Only a Send or a Receive frame holds arrays."));
            }
        }
        return std::nullopt;
    }
    const std::string rule = arrayNamingRule(prefix, send);
    for (int n = 1; n <= kSlotCount; ++n) {
        ConstSlotView s = built.slot(n - 1);
        // Prefixes are compared over all segments first, so an RD1 in segment 5 of a Send frame is
        // reported before a numbering error in segment 2.
        if (s.isArray() && s.text().compare(0, 2, prefix) != 0) {
            return refusal(n, withReason("Invalid Array", rule));
        }
    }

    // The first array fixes the scheme. SD1 starts a numbered row, so the next arrays must be SD2
    // and SD3; a first name with a full stop, such as "SD2.", has to be repeated by every later
    // array. Numbers count arrays and not segments: arrays in segments 2 and 5 are SD1 and SD2.
    enum class Scheme { Undecided, Repeated, Numbered } scheme = Scheme::Undecided;
    std::string remembered;
    // Starts at 2 because only number 1 can open the numbered scheme.
    int nextNumber = 2;
    for (int n = 1; n <= kSlotCount; ++n) {
        ConstSlotView s = built.slot(n - 1);
        if (!s.isArray()) {
            continue;
        }
        const std::string name = s.text();
        bool ok = false;
        // What this array's name had to be, once the first array has chosen the scheme.
        std::string expected;
        // A bare prefix gets through the prefix check, so it is caught here, in every position,
        // with the general rule as its reason.
        if (name == "SD" || name == "RD") {
            ok = false;
        } else if (scheme == Scheme::Undecided) {
            // A first array named SD2 or SD5 matches neither this loop nor the test after it, so
            // ok stays false and the frame is refused.
            for (int k = 1; k <= 4; ++k) {
                if (name == prefix + std::to_string(k) + ".") {
                    scheme = Scheme::Repeated;
                    remembered = name;
                    ok = true;
                }
            }
            if (name == prefix + "1") {
                scheme = Scheme::Numbered;
                ok = true;
            }
        } else if (scheme == Scheme::Repeated) {
            ok = name == remembered;
            expected = "This frame's first array is " + remembered +
                       ", so every array of it is named the same.";
        } else {
            expected = prefix + std::to_string(nextNumber);
            // Compared before the next statement reuses expected for the message text.
            ok = name == expected;
            expected = "This frame's arrays are numbered from " + prefix + "1, so this one is " +
                       expected + '.';
            ++nextNumber;
        }
        if (!ok) {
            return refusal(n, withReason("Invalid Array", expected.empty() ? rule : expected));
        }
    }
    return std::nullopt;
}

}  // namespace tarn
