/*
 * Checks how a frame record is opened into an editor state, how that state reacts to control
 * changes, and how it is stored back. Data makes a round trip: open() builds a SegmentEditorState
 * from docs.working, a test changes that state through the select functions or by writing its
 * fields, and store() checks it and writes it to the working record. Refusals show up as messages
 * in the RecordingUi. The fixture's docs and ui last for one test, so tests that loop over cases
 * call SetUp() again to start from a new record, and the expect helpers clear old messages
 * themselves.
 */
#include "editing/segment_editor_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "editing/control_names.h"
#include "support/recording_ui.h"

namespace tarn {
namespace {

using test::RecordedMessage;
using test::RecordingUi;

// The messages that say on a second line what would be accepted.
const std::string kInvalidConstant =
    "Invalid Constant.\nA hexadecimal constant is pairs of hex digits, 1 to 31 bytes, without 00, "
    "e.g. 0D0A";
// Expected from two places: a store that reads a bad size box, and validateFrame on a record that
// already holds a bad size.
const std::string kInvalidArraySize =
    "Invalid Array Size\nAn array's size is a number from 1 to 255.";
// The general naming message, for a wrong prefix or a first array that fits neither scheme. Once
// the first name has fixed a scheme, a later mismatch gets a more specific text, built in
// ArrayNamingSchemes.
const std::string kSendNames =
    "Invalid Array\nA Send frame's arrays are named SD1, SD2, SD3, SD4 in segment order, or all "
    "alike SD1., SD2., SD3. or SD4. (with the full stop).";
const std::string kReceiveNames =
    "Invalid Array\nA Receive frame's arrays are named RD1, RD2, RD3, RD4 in segment order, or "
    "all alike RD1., RD2., RD3. or RD4. (with the full stop).";

// `total` is worked out by hand in each test, with Convert arrays doubled: two Convert arrays of
// 128 give 512.
std::string segmentTotal(int total) {
    return "Invalid Segment Size\nThe segments come to " + std::to_string(total) +
           " bytes; a frame holds at most 256 (a Convert array counts twice its size).";
}
std::string arrayCount(int count) {
    return "You must not set array size larger than 4.\nThe frame has " + std::to_string(count) +
           " arrays; a frame holds at most 4.";
}

class SegmentEditorTest : public ::testing::Test {
  protected:
    // Also called by hand inside case loops. It resets the documents but leaves ui alone, so
    // messages from an earlier case remain until a helper clears them.
    void SetUp() override {
        resetDocument(docs);
        copySavedToWorking(docs);
    }

    // The returned state is separate from the document: edits to it reach docs.working only
    // through store().
    SegmentEditorState open(int index = kIndex) { return openSegmentEditor(docs.working, index); }

    // An editor on a new record, named and sent, ready to take segments.
    SegmentEditorState named(int txRx = kTxRxSend) {
        // The name and direction are filled in because a store refuses a frame lacking either. The
        // direction must be chosen before any array is selected, since selecting Array puts SD or
        // RD into the text box according to it.
        SegmentEditorState e = open();
        e.name = "FRAME";
        selectTxRx(e, txRx);
        return e;
    }

    // `n` counts segments from 1, as the captions do, hence the n - 1 index. For a constant the
    // first radio means hex and the second ASCII.
    static void setConst(SegmentEditorState& e, int n, const std::string& text, bool hex) {
        selectSegmentType(e, n, kTypeConst);
        e.segments[n - 1].firstChecked = hex;
        e.segments[n - 1].secondChecked = !hex;
        e.segments[n - 1].text = text;
    }

    // The type must be selected before the name is written, because selecting Array overwrites the
    // text box with the SD or RD prefix. Here the first radio means Convert and the second None.
    static void setArray(SegmentEditorState& e, int n, const std::string& name,
                         const std::string& size, bool convert = false) {
        selectSegmentType(e, n, kTypeArray);
        e.segments[n - 1].firstChecked = convert;
        e.segments[n - 1].secondChecked = !convert;
        e.segments[n - 1].text = name;
        e.segments[n - 1].sizeText = size;
    }

    bool store(const SegmentEditorState& e) {
        return storeEditedFrame(e, docs.working, kIndex, ui);
    }

    // Stores `e` and expects it refused with exactly this one message, the record untouched.
    void expectRefused(const SegmentEditorState& e, const std::string& text,
                       const std::string& caption) {
        FrameDocument before = docs.working;
        ui.messages.clear();
        EXPECT_FALSE(store(e));
        // ASSERT leaves this helper before messages[0] could index an empty list. It returns only
        // from the helper, so the calling test goes on.
        ASSERT_EQ(ui.messages.size(), 1u) << text;
        EXPECT_EQ(ui.messages[0], (RecordedMessage{text, caption, Icon::Information, Buttons::Ok}));
        EXPECT_TRUE(docs.working == before);
    }

    void expectStored(const SegmentEditorState& e) {
        ui.messages.clear();
        EXPECT_TRUE(store(e));
        // A message counts as a failure even when the store returned true; its text is printed to
        // show which check objected.
        for (const auto& m : ui.messages)
            ADD_FAILURE() << m.caption << ": " << m.text;
    }

    ConstRecordView stored() const { return docs.working.record(kIndex); }

    // Zero-based, so the caption reads "The 7th Main Frame". It also leaves a following record,
    // kIndex + 1, to compare for stray writes.
    static constexpr int kIndex = 6;
    Documents docs;
    RecordingUi ui;
};

// The index is zero-based and the ending goes by the whole number, not its last digit: index 20 is
// number 21 and reads "21th", while index 0 reads "1st".
TEST(SegmentEditorCaption, OnlyTheFirstThreeGetTheirOwnEndings) {
    const std::pair<int, const char*> cases[] = {
        {0, "The 1st Main Frame"},  {1, "The 2nd Main Frame"},   {2, "The 3rd Main Frame"},
        {3, "The 4th Main Frame"},  {20, "The 21th Main Frame"}, {21, "The 22th Main Frame"},
        {63, "The 64th Main Frame"}};
    for (auto [index, caption] : cases) {
        EXPECT_EQ(segmentEditorCaption(index), caption);
    }
}

TEST_F(SegmentEditorTest, NewRecordOpens) {
    SegmentEditorState e = open();
    EXPECT_EQ(e.caption, "The 7th Main Frame");
    EXPECT_EQ(e.frameIndex, kIndex);
    EXPECT_EQ(e.txRx, kTxRxSend);
    EXPECT_FALSE(e.responseShown);
    EXPECT_EQ(e.header, "");
    EXPECT_EQ(e.tail, "");
    for (const SegmentControls& c : e.segments) {
        EXPECT_EQ(c.type, kTypeNone);
        EXPECT_FALSE(c.textShown);
        EXPECT_FALSE(c.radiosShown);
        EXPECT_FALSE(c.sizeShown);
        // The first radio is already checked while hidden, so a type selected later starts with
        // hex or Convert unless the radios are changed.
        EXPECT_TRUE(c.firstChecked);
    }
    EXPECT_EQ(e.bcc, WorkingBcc{});
}

// Delete and a Read leave the old frame's bytes behind the cleared first bytes; the editor
// opens on such a record as on a new one, and OK stores only what the controls hold over the
// record's own bytes (the bytes no control shows, such as the BCC complement, stay).
TEST_F(SegmentEditorTest, AnUndefinedRecordOpensAsANewOne) {
    const SegmentEditorState fresh = open();
    // Both direction values must open as Send here. With a name set, a stored 0 opens with no
    // direction selected instead, as NoDirectionOpensWithResponseShown checks.
    for (std::uint16_t txRx : {1, 0}) {
        RecordView r = docs.working.record(kIndex);
        std::ranges::copy(parseHeader("[STX]").bytes, r.header().begin());
        std::ranges::copy(parseTail("[ETX][CR][LF][BCC]").bytes, r.tail().begin());
        r.setResponseName("ANSWER");
        r.slot(1).setKind(SegmentKind::ArrayNone);
        r.slot(1).setText("SD1");
        r.bcc().setMaskValue(0x0F);
        r.bcc().setComplement(1);
        clearRecord(r, txRx);
        // Proves that the old tail is still there behind its first byte. If clearRecord wiped the
        // whole field, the comparisons below would pass without testing leftover bytes.
        ASSERT_EQ(r.tail()[1], '\r');
        EXPECT_EQ(open(), fresh) << txRx;

        SegmentEditorState e = open();
        e.name = "AGAIN";
        expectStored(e);
        EXPECT_EQ(stored().txRx(), 1);
        // The whole field must be list-end bytes, not just the first, so nothing of the old [STX]
        // header or the four-byte tail survives the store.
        EXPECT_TRUE(std::ranges::all_of(stored().header(), [](auto b) { return b == kListEnd; }));
        EXPECT_TRUE(std::ranges::all_of(stored().tail(), [](auto b) { return b == kListEnd; }));
        EXPECT_EQ(stored().responseName(), "");
        EXPECT_TRUE(stored().slot(1).isNull());
        // The mask value has a control, so the fresh editor's 0xFF replaces the old 0x0F. The
        // complement has none and keeps its 1.
        EXPECT_EQ(stored().bcc().maskValue(), 0xFF);
        EXPECT_EQ(stored().bcc().complement(), 1);
        clearFrame(docs, kIndex);
    }
}

TEST_F(SegmentEditorTest, NoDirectionOpensWithResponseShown) {
    docs.working.record(kIndex).setName("NODIR");
    docs.working.record(kIndex).setTxRx(0);
    SegmentEditorState e = open();
    // A stored 0 is neither Send nor Receive, so no choice is made for the user. The response box
    // is hidden for Send but shown here.
    EXPECT_EQ(e.txRx, kNoSelection);
    EXPECT_TRUE(e.responseShown);
    // Storing it without choosing refuses the frame.
    e.name = "X";
    expectRefused(e, "Tx/Rx is not selected.", "Input Error");
}

TEST_F(SegmentEditorTest, LoadsEveryKind) {
    RecordView r = docs.working.record(kIndex);
    r.setName("LOADED");
    r.setTxRx(2);
    r.setResponseName("ANSWER");
    std::ranges::copy(parseHeader("[STX][A]").bytes, r.header().begin());
    std::ranges::copy(parseTail("[ETX][BCC]").bytes, r.tail().begin());
    r.slot(0).setKind(SegmentKind::ConstAscii);
    r.slot(0).setText("abc");
    r.slot(0).setSize(3);
    r.slot(1).setKind(SegmentKind::ConstHex);
    const std::uint8_t hex[] = {0x0A, 0xFF, 0x00, 0x41};  // the 0 ends the constant's text
    std::ranges::copy(hex, r.slot(1).textBytes().begin());
    r.slot(1).setSize(2);
    r.slot(2).setKind(SegmentKind::ArrayConvert);
    r.slot(2).setText("RD1");
    r.slot(2).setSize(12);
    r.slot(3).setKind(SegmentKind::ArrayNone);
    r.slot(3).setText("RD2");
    r.slot(3).setSize(7);
    // Slot 4 is the fifth segment, which is why the refusal further down is captioned "5th
    // Segment".
    r.slot(4).setKindValue(6);  // a kind the editor does not know
    r.bcc().setRule(3);
    r.bcc().setMaskOp(2);

    SegmentEditorState e = open();
    EXPECT_EQ(e.name, "LOADED");
    EXPECT_EQ(e.txRx, kTxRxReceive);
    EXPECT_TRUE(e.responseShown);
    EXPECT_EQ(e.response, "ANSWER");
    EXPECT_EQ(e.header, "[STX][A]");
    EXPECT_EQ(e.tail, "[ETX][BCC]");
    const SegmentControls& a = e.segments[0];
    EXPECT_EQ(a.type, kTypeConst);
    EXPECT_EQ(a.text, "abc");
    EXPECT_FALSE(a.firstChecked);
    EXPECT_TRUE(a.secondChecked);
    EXPECT_EQ(a.firstLabel, "HEX");
    EXPECT_FALSE(a.sizeShown);
    const SegmentControls& h = e.segments[1];
    EXPECT_EQ(h.type, kTypeConst);
    EXPECT_EQ(h.text, "0AFF");
    EXPECT_TRUE(h.firstChecked);
    EXPECT_FALSE(h.secondChecked);
    const SegmentControls& c = e.segments[2];
    EXPECT_EQ(c.type, kTypeArray);
    EXPECT_EQ(c.text, "RD1");
    EXPECT_EQ(c.sizeText, "12");
    EXPECT_TRUE(c.firstChecked);
    EXPECT_EQ(c.firstLabel, "Convert");
    EXPECT_EQ(c.secondLabel, "None");
    EXPECT_TRUE(c.sizeShown);
    const SegmentControls& n = e.segments[3];
    EXPECT_EQ(n.type, kTypeArray);
    EXPECT_EQ(n.text, "RD2");
    EXPECT_EQ(n.sizeText, "7");
    EXPECT_FALSE(n.firstChecked);
    EXPECT_TRUE(n.secondChecked);
    const SegmentControls& u = e.segments[4];
    EXPECT_EQ(u.type, kNoSelection);
    EXPECT_TRUE(u.textShown);  // unknown kinds change nothing
    // "Hex" is the label of a box no type has been applied to; loading or selecting a constant
    // writes "HEX". The spelling therefore shows that the unknown kind left the controls alone.
    EXPECT_EQ(u.firstLabel, "Hex");
    EXPECT_EQ(e.bcc.rule, 3);
    EXPECT_EQ(e.bcc.maskOp, 2);

    // Loaded unchanged, every known kind stores back to the same bytes; the unknown one is
    // refused rather than stored.
    expectRefused(e, "Segment Type is not selected.", "Input Error:5th Segment");
    selectSegmentType(e, 5, kTypeNone);
    FrameDocument before = docs.working;
    // The frame is within the limits: 3 ASCII bytes, 2 hex bytes, 12 * 2 for the Convert array and
    // 7 for the plain one come to 36, and RD1, RD2 follow the numbered scheme.
    expectStored(e);
    EXPECT_TRUE(
        std::ranges::equal(stored().slot(0).bytes(), before.record(kIndex).slot(0).bytes()));
    EXPECT_TRUE(
        std::ranges::equal(stored().slot(2).bytes(), before.record(kIndex).slot(2).bytes()));
    EXPECT_EQ(stored().slot(1).size(), 2);
    // Slot 1 is checked by size and terminator instead of byte for byte. The 0x41 behind the 0 is
    // not part of the loaded text "0AFF", so its fate is not fixed by this test.
    EXPECT_EQ(stored().slot(1).textBytes()[2], 0);
    EXPECT_EQ(stored().slot(4).kindValue(), 0);
}

TEST_F(SegmentEditorTest, DamagedHexSizeDoesNotReadPastTheText) {
    RecordView r = docs.working.record(kIndex);
    r.setName("DAMAGED");
    r.slot(0).setKind(SegmentKind::ConstHex);
    std::ranges::fill(r.slot(0).textBytes(), 0x11);
    r.slot(0).setSize(500);
    // No 0 ends the text and the size claims 500, so the read must stop at the field's end: 32
    // bytes at two digits each give 64 characters.
    EXPECT_EQ(open().segments[0].text.size(), 64u);
}

TEST_F(SegmentEditorTest, SwitchingTypes) {
    SegmentEditorState e = named(kTxRxReceive);
    setConst(e, 2, "hello", false);
    EXPECT_EQ(e.segments[1].firstLabel, "HEX");
    // Selecting Array replaces whatever was typed, here "hello", with the prefix of the current
    // direction. Going back to Const or None restores nothing.
    selectSegmentType(e, 2, kTypeArray);
    EXPECT_EQ(e.segments[1].text, "RD");
    EXPECT_EQ(e.segments[1].firstLabel, "Convert");
    EXPECT_EQ(e.segments[1].secondLabel, "None");
    EXPECT_TRUE(e.segments[1].secondChecked);  // which radio is checked stays
    EXPECT_FALSE(e.segments[1].firstChecked);
    selectSegmentType(e, 2, kTypeConst);
    EXPECT_EQ(e.segments[1].text, "RD");
    EXPECT_FALSE(e.segments[1].sizeShown);
    selectSegmentType(e, 2, kTypeNone);
    EXPECT_EQ(e.segments[1].text, "RD");  // kept in the hidden box
    EXPECT_FALSE(e.segments[1].textShown);

    selectTxRx(e, kTxRxSend);
    EXPECT_FALSE(e.responseShown);
    // The prefix is taken from the direction at the moment Array is selected, so this box gets SD
    // although segment 2 was given RD earlier.
    selectSegmentType(e, 3, kTypeArray);
    EXPECT_EQ(e.segments[2].text, "SD");
    selectTxRx(e, kTxRxReceive);
    EXPECT_TRUE(e.responseShown);
    EXPECT_EQ(e.segments[2].text, "SD");  // typed names are not changed
}

TEST_F(SegmentEditorTest, BccSettingButton) {
    SegmentEditorState e = open();
    e.tail = "[ETX]";
    EXPECT_FALSE(bccSettingAllowed(e, ui));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], (RecordedMessage{"BCC is not defined in tail", "Computer Link",
                                               Icon::Information, Buttons::Ok}));
    // The tail names are matched without regard to case.
    e.tail = "[ETX][bcc]";
    EXPECT_TRUE(bccSettingAllowed(e, ui));
    // Eight names of five characters make 40, with [BCC] last, so the search has to cover the
    // complete text to find it.
    e.tail = "[STX][ETX][EOT][ACK][NAK][SOH][ENQ][BCC]";
    EXPECT_EQ(e.tail.size(), 40u);
    EXPECT_TRUE(bccSettingAllowed(e, ui));
    // Still the one message from the refused call: an allowed setting shows nothing.
    EXPECT_EQ(ui.messages.size(), 1u);
}

TEST_F(SegmentEditorTest, StoresWholeRecordAndKeepsWhatItDoesNotSet) {
    RecordView r = docs.working.record(kIndex);
    // These fields have no control in the editor. They get recognisable values so that a store
    // which rebuilt the record from scratch would be caught.
    r.setNextOffset(1234);
    r.setSegmentCount(5);
    r.setArrayCount(2);
    r.slot(7).setIndex(7);
    r.slot(7).setText("old");  // a null slot's text and size are not gathered
    r.slot(7).setSize(9);
    r.bcc().setComplement(2);
    r.bcc().setCtrlFlags(0x80);
    r.bcc().bytes()[15] = 0x5A;
    // "FRAME" takes bytes 0 to 4 and its terminator byte 5, so byte 10 is beyond what the name
    // needs. The store must write the name without clearing the rest of the field.
    std::uint8_t* nameTail = r.nameBytes().data() + 10;
    *nameTail = 'Q';  // a byte behind the name's terminator

    SegmentEditorState e = named();
    e.header = "";
    e.tail = "[ETX][BCC]";
    e.response = "HIDDEN";  // stored even while the box is hidden
    e.bcc.rule = 5;
    e.bcc.maskOp = 3;
    e.bcc.maskValue = 0x0F;
    e.bcc.dataType = 2;
    e.bcc.range = {'H', '[', 2, ']', '~', 'T', '[', 1, ']'};
    setConst(e, 1, "AB", false);
    expectStored(e);

    ConstRecordView s = stored();
    EXPECT_EQ(s.name(), "FRAME");
    EXPECT_EQ(s.nameBytes()[10], 'Q');
    EXPECT_EQ(s.txRx(), 1);
    EXPECT_EQ(s.responseName(), "HIDDEN");
    // 253 is the list-end byte. An empty header fills the whole field with it.
    EXPECT_TRUE(std::ranges::all_of(s.header(), [](std::uint8_t b) { return b == 253; }));
    EXPECT_EQ(s.tail()[0], 3);
    // 254 is the byte that stands for [BCC] in a tail; 3 before it is ETX.
    EXPECT_EQ(s.tail()[1], 254);
    EXPECT_EQ(s.nextOffset(), 1234);
    // The store does not recount: the frame now has a single constant, yet the counts set above
    // stay 5 and 2.
    EXPECT_EQ(s.segmentCount(), 5);
    EXPECT_EQ(s.arrayCount(), 2);
    EXPECT_EQ(s.slot(0).kind(), SegmentKind::ConstAscii);
    EXPECT_EQ(s.slot(0).text(), "AB");
    EXPECT_EQ(s.slot(0).size(), 2);
    EXPECT_EQ(s.slot(0).index(), kSlotUnused);
    EXPECT_EQ(s.slot(7).index(), 7);
    EXPECT_EQ(s.slot(7).text(), "old");
    EXPECT_EQ(s.slot(7).size(), 9);
    // Byte by byte: rule 5, mask operation 3, mask value 0x0F and data type 2, then the nine range
    // bytes, all from the editor. The last three, complement 2, flags 0x80 and 0x5A, come from the
    // record as it was.
    const std::uint8_t bcc[16] = {5,   3,   0x0F, 2, 'H', '[', 2,    ']',
                                  '~', 'T', '[',  1, ']', 2,   0x80, 0x5A};
    EXPECT_TRUE(std::ranges::equal(s.bcc().bytes(), bcc));
    // Other records are untouched.
    EXPECT_TRUE(std::ranges::equal(docs.working.record(kIndex + 1).bytes(),
                                   docs.saved.record(kIndex + 1).bytes()));
}

TEST_F(SegmentEditorTest, FullHeaderOfEightNames) {
    SegmentEditorState e = named();
    e.header = "[STX][ETX][EOT][ACK][NAK][SOH][ENQ][BEL]";
    expectStored(e);
    // Eight bytes fill the header exactly, so no list-end byte follows. Code reading a header must
    // stop at the field's length as well as at 253.
    EXPECT_TRUE(std::ranges::equal(stored().header(), ByteList{2, 3, 4, 6, 21, 1, 5, 7}));
}

TEST_F(SegmentEditorTest, MoreThanEightBracketBytesAreRefused) {
    SegmentEditorState e = named();
    e.header = "[A][B][C][D][E][F][G][H][I]";
    expectRefused(e, "Header's Max input number is 8.", "Input Error");
    e.header = "[A]";
    // [BCC] counts towards the limit like any other name: eight bytes plus BCC make nine and are
    // refused, while seven plus BCC fit, with 254 in the last place.
    e.tail = "[1][2][3][4][5][6][7][8][BCC]";
    expectRefused(e, "Tail's Max input number is 8.", "Input Error");
    e.tail = "[1][2][3][4][5][6][7][BCC]";
    expectStored(e);
    EXPECT_EQ(stored().tail()[7], 254);
}

TEST_F(SegmentEditorTest, AsciiConstants) {
    SegmentEditorState e = named();
    // 31 characters is the longest constant, one less than the 32-byte text field, which leaves
    // room for the terminating 0.
    setConst(e, 1, std::string(31, 'x'), false);
    expectStored(e);
    EXPECT_EQ(stored().slot(0).size(), 31);
    EXPECT_EQ(stored().slot(0).text(), std::string(31, 'x'));
    setConst(e, 1, std::string(32, 'x'), false);
    expectRefused(e, "ASCII Constant's Max input number is 31.", "Input Error:1th Segment");
    setConst(e, 3, "", false);
    // Segment 1 must be made valid again, or its overlong text would be reported before the empty
    // constant in segment 3.
    setConst(e, 1, "ok", false);
    expectRefused(e, "Constant is not defined.", "Input Error:3th Segment");
}

TEST_F(SegmentEditorTest, HexConstants) {
    struct Case {
        const char* text;
        std::vector<std::uint8_t> bytes;  // empty: "Invalid Constant."
    };
    std::string digits62;
    for (int i = 0; i < 31; ++i)
        digits62 += "7E";
    // A valid text is whole pairs of hex digits in either case. "0001" is refused for its 00,
    // which would end the constant when it is loaded again; "1" is half a pair, and "0x12" and "12
    // 3" have characters that are not digits.
    const Case cases[] = {{"0102", {1, 2}}, {"0a0B", {10, 11}}, {"0001", {}}, {"1", {}},
                          {"0x12", {}},     {"", {}},           {"12 3", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Without a fresh record, a constant stored by one case would still be there for the next.
        SetUp();
        SegmentEditorState e = named();
        setConst(e, 2, c.text, true);
        if (c.bytes.empty()) {
            expectRefused(e, kInvalidConstant, "Input Error:2th Segment");
        } else {
            expectStored(e);
            ConstSlotView s = stored().slot(1);
            EXPECT_EQ(s.kind(), SegmentKind::ConstHex);
            EXPECT_EQ(s.size(), c.bytes.size());
            EXPECT_TRUE(std::equal(c.bytes.begin(), c.bytes.end(), s.textBytes().begin()));
            EXPECT_EQ(s.textBytes()[c.bytes.size()], 0);
        }
    }
    SegmentEditorState e = named();
    setConst(e, 2, digits62, true);
    expectStored(e);
    EXPECT_EQ(stored().slot(1).size(), 31);
    // 64 digits are 32 bytes, one over the limit. The state can hold more than the text box would
    // accept, so the store has to check the length itself.
    setConst(e, 2, digits62 + "7E", true);  // more than the box holds
    expectRefused(e, kInvalidConstant, "Input Error:2th Segment");
}

TEST_F(SegmentEditorTest, ArraySizes) {
    struct Case {
        const char* size;
        int stored;  // 0: "Invalid Array Size"
    };
    // The size is read as a leading number: a space or plus sign before it and letters after it
    // are tolerated, so "12x" is 12. Text without a number reads as 0, and results outside 1 to
    // 255 are refused.
    const Case cases[] = {{"12", 12}, {"255", 255}, {" 7", 7},  {"+9", 9}, {"12x", 12},
                          {"1", 1},   {"300", 0},   {"256", 0}, {"0", 0},  {"", 0},
                          {"-5", 0},  {"abc", 0},   {"999", 0}, {"-0", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        SetUp();
        SegmentEditorState e = named();
        setArray(e, 4, "SD1", c.size);
        if (c.stored == 0) {
            expectRefused(e, kInvalidArraySize, "Input Error:4th Segment");
        } else {
            expectStored(e);
            EXPECT_EQ(stored().slot(3).size(), c.stored);
            EXPECT_EQ(stored().slot(3).kind(), SegmentKind::ArrayNone);
        }
    }
}

TEST_F(SegmentEditorTest, OverlongArrayNameStoresNothingWithoutAMessage) {
    SegmentEditorState e = named();
    // 3 + 29 = 32 characters, one more than a name may have. The store returns false without a
    // message, so expectRefused, which demands one, cannot be used here.
    setArray(e, 1, "SD1" + std::string(29, 'x'), "1");
    FrameDocument before = docs.working;
    EXPECT_FALSE(store(e));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(docs.working == before);
    setArray(e, 1, "SD1." + std::string(27, 'x'), "1");  // 31 characters: read, then refused
    expectRefused(e, kSendNames, "Input Error:1th Segment");
}

TEST_F(SegmentEditorTest, SegmentTotals) {
    SegmentEditorState e = named();
    // 2 * 128 = 256 is exactly the limit and passes. The next size, 129, counts 258 and fails.
    setArray(e, 1, "SD1", "128", true);  // counts 256
    expectStored(e);
    setArray(e, 2, "SD2", "128", true);
    expectRefused(e, segmentTotal(512), "Input Error");
    selectSegmentType(e, 2, kTypeNone);
    setArray(e, 1, "SD1", "129", true);
    expectRefused(e, segmentTotal(258), "Input Error");
    setArray(e, 1, "SD1", "255", false);  // None counts its size once
    // 255 + 1 = 256 still fits; the further one-byte constant below brings the total to 257.
    setConst(e, 2, "A", false);
    expectStored(e);
    setConst(e, 3, "B", false);
    expectRefused(e, segmentTotal(257), "Input Error");
}

TEST_F(SegmentEditorTest, AtMostFourArrays) {
    SegmentEditorState e = named();
    // All five share the name SD1. and have size 1, so naming and total are in order and the count
    // is the sole reason for refusal.
    for (int n = 1; n <= 5; ++n)
        setArray(e, n, "SD1.", "1");
    expectRefused(e, arrayCount(5), "Input Error");
    selectSegmentType(e, 5, kTypeNone);
    expectStored(e);
}

// One row of the naming table. failingSegment is the 1-based position within `names`, not the
// segment number, which the test derives from it.
struct NamingCase {
    int txRx;
    std::vector<const char*> names;  // one per array slot, in slot order
    int failingSegment;              // 0: accepted
    std::string message;             // of the failure
};

TEST_F(SegmentEditorTest, ArrayNamingSchemes) {
    const std::string numbered2 =
        "Invalid Array\nThis frame's arrays are numbered from SD1, so this one is SD2.";
    const std::string repeated =
        "Invalid Array\nThis frame's first array is SD1., so every array of it is named the same.";
    // The first array picks the scheme: SD1 starts a numbered run, while SD1. to SD4. must be
    // repeated unchanged. So {"SD1", "SD3"} fails at its second array, where SD2 was due, and
    // {"SD1.", "SD2."} fails there for not repeating SD1.
    const NamingCase cases[] = {
        {kTxRxSend, {"SD1", "SD2", "SD3"}, 0, ""},
        {kTxRxSend, {"SD1", "SD2", "SD3", "SD4"}, 0, ""},
        {kTxRxSend, {"SD1", "SD3"}, 2, numbered2},
        {kTxRxSend,
         {"SD1", "SD2", "SD2"},
         3,
         "Invalid Array\nThis frame's arrays are numbered from SD1, so this one is SD3."},
        {kTxRxSend, {"SD2"}, 1, kSendNames},
        {kTxRxSend, {"SD1.", "SD1."}, 0, ""},
        {kTxRxSend, {"SD4.", "SD4.", "SD4."}, 0, ""},
        {kTxRxSend, {"SD1.", "SD2."}, 2, repeated},
        {kTxRxSend, {"SD1.", "SD2"}, 2, repeated},
        {kTxRxSend, {"SD"}, 1, kSendNames},
        {kTxRxSend, {"sd1"}, 1, kSendNames},
        {kTxRxSend, {"RD1"}, 1, kSendNames},
        {kTxRxSend, {"SD5."}, 1, kSendNames},
        {kTxRxSend, {"SD1", "RD2"}, 2, kSendNames},  // the prefix check of every array comes first
        {kTxRxSend, {"SD1x"}, 1, kSendNames},
        {kTxRxReceive, {"RD1", "RD2"}, 0, ""},
        {kTxRxReceive, {"RD3."}, 0, ""},
        {kTxRxReceive, {"SD1"}, 1, kReceiveNames},
        {kTxRxReceive, {"RD"}, 1, kReceiveNames},
        {kTxRxReceive,
         {"RD1", "RD1"},
         2,
         "Invalid Array\nThis frame's arrays are numbered from RD1, so this one is RD2."},
    };
    for (const NamingCase& c : cases) {
        std::string label;
        for (const char* n : c.names)
            label += std::string(n) + " ";
        SCOPED_TRACE(label);
        SetUp();  // each case starts from a new record
        SegmentEditorState e = named(c.txRx);
        // Arrays in every other slot, so that the caption names the slot, not the count.
        for (std::size_t k = 0; k < c.names.size(); ++k) {
            setArray(e, static_cast<int>(2 * k + 1), c.names[k], "3");
        }
        if (c.failingSegment == 0) {
            expectStored(e);
        } else {
            // Array k sits in segment 2 * k + 1, so names 1, 2, 3 are in segments 1, 3, 5. A
            // failure at the second name must be captioned "3th Segment".
            int slot = 2 * (c.failingSegment - 1) + 1;
            expectRefused(e, c.message, "Input Error:" + std::to_string(slot) + "th Segment");
        }
    }
}

// Starts with several faults at once and repairs them one by one; each refusal shows which check
// runs first. Moving a check in the store or in validateFrame can change the message expected
// here.
TEST_F(SegmentEditorTest, ChecksComeInTheirOrder) {
    // Reading the segments comes before every record check.
    SegmentEditorState e = open();
    e.name = "";
    setConst(e, 3, "", false);
    expectRefused(e, "Constant is not defined.", "Input Error:3th Segment");
    setConst(e, 3, "c", false);
    expectRefused(e, "Frame Name is not defined.", "Input Error");
    e.name = "N";
    selectTxRx(e, kNoSelection);
    e.txRx = kNoSelection;
    expectRefused(e, "Tx/Rx is not selected.", "Input Error");
    selectTxRx(e, kTxRxSend);

    // Per slot: no data type for an array, then for a constant, then an empty name, then a
    // zero size; slot by slot.
    selectSegmentType(e, 2, kTypeArray);
    // Segments 2 and 4 both lack a data type now. Segment 2 is reported, and segment 4 only once
    // segment 2 has nothing left to object to.
    e.segments[1].firstChecked = e.segments[1].secondChecked = false;
    selectSegmentType(e, 4, kTypeConst);
    e.segments[3].firstChecked = e.segments[3].secondChecked = false;
    expectRefused(e, "Data Type is not selected after selecting array", "Input Error:2th Segment");
    e.segments[1].secondChecked = true;
    // Empty name and zero size together: the name is reported first, the size after the name is
    // repaired.
    e.segments[1].text = "";
    e.segments[1].sizeText = "0";
    expectRefused(e, "Not defined in array and constant", "Input Error:2th Segment");
    e.segments[1].text = "SD1";
    expectRefused(e, kInvalidArraySize, "Input Error:2th Segment");
    e.segments[1].sizeText = "1";
    expectRefused(e, "Data Type is not selected after selecting CONST", "Input Error:4th Segment");
    e.segments[3].secondChecked = true;
    e.segments[3].text = "k";

    // The array count comes before the total, the total before the names.
    for (int n = 5; n <= 8; ++n)
        setArray(e, n, "XX", "200", true);
    // Segment 2 plus 5 to 8 make five arrays. The total is over 256 and the XX names are wrong as
    // well, but the count is reported.
    expectRefused(e, arrayCount(5), "Input Error");
    selectSegmentType(e, 8, kTypeNone);
    // Three Convert arrays of 200 count 400 each, and segments 2, 3 and 4 add one byte each: 1200
    // + 3 = 1203.
    expectRefused(e, segmentTotal(1203), "Input Error");
    // Brings the total down to 3 * 2 + 3 = 9, leaving the names as the remaining fault.
    for (int n = 5; n <= 7; ++n)
        e.segments[n - 1].sizeText = "1";
    expectRefused(e, kSendNames, "Input Error:5th Segment");
    // Segment 2 already holds SD1, so n - 3 continues the run: segments 5, 6, 7 become SD2, SD3,
    // SD4. The constants between them do not take a number.
    for (int n = 5; n <= 7; ++n)
        e.segments[n - 1].text = "SD" + std::to_string(n - 3);
    expectStored(e);
}

TEST_F(SegmentEditorTest, FailedCheckLeavesTheStoredRecord) {
    SegmentEditorState e = named();
    e.header = "[STX]";
    expectStored(e);
    e.header = "";
    setConst(e, 1, "", false);
    expectRefused(e, "Constant is not defined.", "Input Error:1th Segment");
    // A store is all or nothing: the emptied header was acceptable by itself, yet the old STX
    // byte, 2, stays because a segment failed. The next successful store writes the 253.
    EXPECT_EQ(stored().header()[0], 2);
    e.segments[0].text = "ok";
    expectStored(e);
    EXPECT_EQ(stored().header()[0], 253);
}

TEST_F(SegmentEditorTest, ValidateFrameOnADamagedRecord) {
    RecordView r = docs.working.record(kIndex);
    r.setName("D");
    r.setTxRx(1);
    r.slot(0).setKind(SegmentKind::ArrayNone);
    r.slot(0).setText("SD1");
    // Written straight into the record, since a store would refuse the size box. 300 is also over
    // the frame's 256 bytes, but the size check of the slot comes before the total.
    r.slot(0).setSize(300);  // only a damaged file holds this
    EXPECT_FALSE(validateFrame(stored(), ui));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, kInvalidArraySize);
    r.slot(0).setSize(30);
    EXPECT_TRUE(validateFrame(stored(), ui));
}

}  // namespace
}  // namespace tarn
