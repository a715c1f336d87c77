/*
 * Checks how a frame's bytes are laid out, as cells and as one line of text with the stretch under
 * the BCC in braces. Stored records are built by documentWith from a short description and go
 * through recordLayout; the texts of an open editor go through editorLayout, from a fixture that
 * holds the documents and the editor state. Both ways end in layoutLine. A range that does not fit
 * is reported apart from a text that does not parse, and names or characters that give no byte
 * become notes.
 */
#include "editing/frame_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editing/control_names.h"
#include "editing/segment_editor_state.h"

namespace tarn {
namespace {

const std::string kInvalidConstant =
    "Invalid Constant.\nA hexadecimal constant is pairs of hex digits, 1 to 31 bytes, without 00, "
    "e.g. 0D0A";

using Range = std::array<std::uint8_t, 9>;

// One segment of a frame under test: kind, text (hex digits for ConstHex) and size.
struct Seg {
    int slot;  // 1..8
    SegmentKind kind;
    std::string text;
    // Counts for the array kinds; documentWith takes a constant's size from its text, so "AB"
    // gives 2 and the hex digits "0D0A7F" give 3.
    std::uint16_t size = 0;
};

struct Frame {
    std::string header;  // bracket text
    std::vector<Seg> segments;
    std::string tail;  // bracket text
    std::uint8_t rule = 1;
    // Nine bytes: area, '[', place, ']', '~', area, '[', place, ']'. The places are raw numbers,
    // not digits, so this one reads H[1]~T[0].
    Range range = {'H', '[', 1, ']', '~', 'T', '[', 0, ']'};
    std::uint8_t dataType = 1;
    // 1 is shown as & and 3 as ^, followed by the mask value in lower-case hex without a leading
    // zero: 3 with 0x0F reads ^f.
    std::uint8_t maskOp = 1;
    std::uint8_t maskValue = 0xFF;
};

// A record of a new document holding `f`.
FrameDocument documentWith(const Frame& f, int index = 0) {
    Documents docs;
    resetDocument(docs);
    copySavedToWorking(docs);
    // A view, not a copy: what is written through r lands in docs.working, which the function
    // returns.
    RecordView r = docs.working.record(index);
    r.setName("F");
    std::ranges::copy(parseHeader(f.header).bytes, r.header().begin());
    std::ranges::copy(parseTail(f.tail).bytes, r.tail().begin());
    for (const Seg& s : f.segments) {
        // Segments count from 1 in the cases and in the expected lines, slots from 0: segment 6
        // goes to slot(5) and is shown as SG6.
        SlotView slot = r.slot(s.slot - 1);
        slot.setKind(s.kind);
        if (s.kind == SegmentKind::ConstHex) {
            std::vector<std::uint8_t> bytes = hexToBytes(s.text);
            std::ranges::copy(bytes, slot.textBytes().begin());
            slot.setSize(static_cast<std::uint16_t>(bytes.size()));
        } else {
            slot.setText(s.text);
            slot.setSize(s.kind == SegmentKind::ConstAscii
                             ? static_cast<std::uint16_t>(s.text.size())
                             : s.size);
        }
    }
    r.bcc().setRule(f.rule);
    std::ranges::copy(f.range, r.bcc().range().begin());
    r.bcc().setDataType(f.dataType);
    r.bcc().setMaskOp(f.maskOp);
    r.bcc().setMaskValue(f.maskValue);
    return docs.working;
}

// Text and fit are checked apart, since the text alone does not tell the fit: a line without
// braces can go with NoBcc, Outside, AtBcc or Backwards, and even with Covered where nothing
// stands before the BCC.
struct LayoutCase {
    const char* what;
    Frame frame;
    std::string line;
    RangeFit fit;
};

const Range kH0T0 = {'H', '[', 0, ']', '~', 'T', '[', 0, ']'};

// How to read the expected lines: parts are joined by " | ", braces enclose what the BCC covers,
// and an array shows name, size, conversion and bytes, where Convert doubles the size (3 gives 6
// bytes). \xD7 is the multiplication sign as one byte. The literal is split after it because a \x
// escape takes in as many hex digits as follow, so the size would become part of it.
std::vector<LayoutCase> layoutCases() {
    // With the default rule and a one-byte header, H[1] lies past the header and the stretch
    // starts at the first segment byte. The default end is the byte before the BCC, so the tail
    // [BCC][ETX] is still Covered. The other rules take the places as stored: in [ETX][BCC], T[1]
    // is the BCC itself and gives AtBcc, while T[5] is past the end and gives Outside. Without a
    // BCC in the tail the fit is NoBcc, even for T[9]~H[9].
    return {
        {"header and tail only",
         {"[STX][A]", {}, "[ETX]"},
         "H 02[STX] 41 | T 03[ETX]",
         RangeFit::NoBcc},
        {"nothing at all", {"", {}, ""}, "(no bytes)", RangeFit::NoBcc},
        {"every kind of segment, default range after a one-byte header",
         {"[STX]",
          {{1, SegmentKind::ConstAscii, "AB"},
           {2, SegmentKind::ArrayConvert, "SD1", 3},
           {3, SegmentKind::ConstHex, "0D0A7F"},
           {6, SegmentKind::ArrayNone, "SD2", 20}},
          "[ETX][BCC]"},
         "H 02[STX] | SG1 {41 42 | SG2 <SD1 \xD7"
         "3 Convert: 6 bytes> | SG3 0D[CR] 0A[LF] 7F[DEL] | SG6 "
         "<SD2 \xD7"
         "20 None: 20 bytes> | T 03[ETX]} <BCC Default, ASCII: 2 bytes>",
         RangeFit::Covered},
        {"default range from the header's second byte",
         {"[STX][A][B]", {}, "[BCC]"},
         "H 02[STX] {41 42} | T <BCC Default, ASCII: 2 bytes>",
         RangeFit::Covered},
        {"default range over a frame with an empty header",
         {"", {{1, SegmentKind::ConstAscii, "X"}}, "[ETX][BCC]"},
         "SG1 {58 | T 03[ETX]} <BCC Default, ASCII: 2 bytes>",
         RangeFit::Covered},
        {"default range ends before a BCC that comes first in the tail",
         {"[STX][A]", {}, "[BCC][ETX]"},
         "H 02[STX] {41} | T <BCC Default, ASCII: 2 bytes> 03[ETX]",
         RangeFit::Covered},
        {"default range with nothing before the BCC",
         {"[STX]", {}, "[BCC]"},
         "H 02[STX] | T <BCC Default, ASCII: 2 bytes>",
         RangeFit::Covered},
        {"whole header to the tail's first byte, with the mask of SUM 2",
         {"[STX][A]", {}, "[ETX][BCC]", 3, kH0T0},
         "H {02[STX] 41 | T 03[ETX]} <BCC SUM 2, ASCII: 2 bytes, &ff>",
         RangeFit::Covered},
        {"SUM 1 takes no mask; Hex data",
         {"[STX][A]", {}, "[ETX][BCC]", 2, {'H', '[', 1, ']', '~', 'H', '[', 1, ']'}, 2},
         "H 02[STX] {41} | T 03[ETX] <BCC SUM 1, Hex: 1 byte>",
         RangeFit::Covered},
        {"2'S COMPLEMENT takes the mask",
         {"[STX]", {}, "[ETX][BCC]", 8, kH0T0, 1, 3, 0x0F},
         "H {02[STX] | T 03[ETX]} <BCC 2'S COMPLEMENT, ASCII: 2 bytes, ^f>",
         RangeFit::Covered},
        {"a range over the tail alone",
         {"[STX]", {}, "[CR][LF][BCC]", 4, {'T', '[', 0, ']', '~', 'T', '[', 1, ']'}},
         "H 02[STX] | T {0D[CR] 0A[LF]} <BCC XOR 1, ASCII: 2 bytes>",
         RangeFit::Covered},
        {"start past the header's end",
         {"[STX][A]", {}, "[ETX][BCC]", 2, {'H', '[', 2, ']', '~', 'T', '[', 0, ']'}},
         "H 02[STX] 41 | T 03[ETX] <BCC SUM 1, ASCII: 2 bytes>",
         RangeFit::Outside},
        {"end past the tail's end",
         {"[STX]", {}, "[ETX][BCC]", 2, {'H', '[', 0, ']', '~', 'T', '[', 5, ']'}},
         "H 02[STX] | T 03[ETX] <BCC SUM 1, ASCII: 2 bytes>",
         RangeFit::Outside},
        {"an area that is neither H nor T",
         {"[STX]", {}, "[ETX][BCC]", 2, {'X', '[', 0, ']', '~', 'T', '[', 0, ']'}},
         "H 02[STX] | T 03[ETX] <BCC SUM 1, ASCII: 2 bytes>",
         RangeFit::Outside},
        {"lower-case area letters are not the module's",
         {"[STX]", {}, "[ETX][BCC]", 2, {'h', '[', 0, ']', '~', 't', '[', 0, ']'}},
         "H 02[STX] | T 03[ETX] <BCC SUM 1, ASCII: 2 bytes>",
         RangeFit::Outside},
        {"end on the BCC itself",
         {"[STX]", {}, "[ETX][BCC]", 2, {'H', '[', 0, ']', '~', 'T', '[', 1, ']'}},
         "H 02[STX] | T 03[ETX] <BCC SUM 1, ASCII: 2 bytes>",
         RangeFit::AtBcc},
        {"end behind the BCC",
         {"[STX]", {}, "[ETX][BCC][CR]", 2, {'H', '[', 0, ']', '~', 'T', '[', 2, ']'}},
         "H 02[STX] | T 03[ETX] <BCC SUM 1, ASCII: 2 bytes> 0D[CR]",
         RangeFit::AtBcc},
        {"tail before header",
         {"[STX]", {}, "[ETX][BCC]", 2, {'T', '[', 0, ']', '~', 'H', '[', 0, ']'}},
         "H 02[STX] | T 03[ETX] <BCC SUM 1, ASCII: 2 bytes>",
         RangeFit::Backwards},
        {"backwards inside the header",
         {"[STX][A]", {}, "[BCC]", 2, {'H', '[', 1, ']', '~', 'H', '[', 0, ']'}},
         "H 02[STX] 41 | T <BCC SUM 1, ASCII: 2 bytes>",
         RangeFit::Backwards},
        {"a range without a BCC place is not laid on the frame",
         {"[STX]", {}, "[ETX]", 2, {'T', '[', 9, ']', '~', 'H', '[', 9, ']'}},
         "H 02[STX] | T 03[ETX]",
         RangeFit::NoBcc},
        {"an empty array name and a rule without a name",
         {"", {{4, SegmentKind::ArrayConvert, "", 7}}, "[BCC]", 9, kH0T0, 5},
         "SG4 <(no name) \xD7"
         "7 Convert: 14 bytes> | T <BCC rule 9, data type 5: 1 byte, &ff>",
         RangeFit::Outside},
    };
}

TEST(FrameLayout, RecordsLaidOutByteByByte) {
    for (const LayoutCase& c : layoutCases()) {
        SCOPED_TRACE(c.what);
        const FrameDocument doc = documentWith(c.frame);
        const FrameLayout layout = recordLayout(doc.record(0));
        // A range that does not fit is no problem in this sense: the text stays empty for Outside,
        // AtBcc and Backwards too, and the frame is still laid out.
        EXPECT_EQ(layout.problem, "");
        EXPECT_EQ(layoutLine(layout).text, c.line);
        EXPECT_EQ(layout.range, c.fit);
    }
}

TEST(FrameLayout, CoveredStretchOfTheLine) {
    const FrameDocument doc = documentWith({"[STX][A]", {}, "[ETX][BCC]", 3, kH0T0});
    const LayoutLine line = layoutLine(recordLayout(doc.record(0)));
    // The offsets are half-open and take in both braces. The text starts "H {02", so the stretch
    // runs from 2 up to, but not including, 26: 24 characters.
    EXPECT_EQ(line.text.substr(line.coveredFrom, line.coveredTo - line.coveredFrom),
              "{02[STX] 41 | T 03[ETX]}");

    const FrameDocument none = documentWith({"[STX]", {}, "[ETX]"});
    const LayoutLine plain = layoutLine(recordLayout(none.record(0)));
    EXPECT_EQ(plain.coveredFrom, plain.coveredTo);
}

TEST(FrameLayout, DefaultRangeIsNamedAsTheDialogShowsIt) {
    const FrameDocument doc = documentWith({"[STX][A]", {}, "[ETX][BCC]"});
    // Rule 1 names the end by its meaning, T[BCC-1], although the record holds T[0]; rule 2 below
    // gives the stored range as it is.
    EXPECT_EQ(recordLayout(doc.record(0)).rangeText, "H[1]~T[BCC-1]");
    const FrameDocument sum = documentWith({"[STX][A]", {}, "[ETX][BCC]", 2, kH0T0});
    EXPECT_EQ(recordLayout(sum.record(0)).rangeText, "H[0]~T[0]");
}

TEST(FrameLayout, CellsKnowTheirPlace) {
    const FrameDocument doc =
        documentWith({"[STX]", {{2, SegmentKind::ConstAscii, "A"}}, "[ETX][BCC]", 2, kH0T0});
    // Part, segment number (0 outside segments), place within the part, text, covered. The BCC
    // cell has place 1 because the marker is the tail's second byte, and it is not covered, as the
    // range ends at T[0].
    const std::vector<LayoutCell> expected = {
        {LayoutPart::Header, 0, 0, "02[STX]", true},
        {LayoutPart::Segment, 2, 0, "41", true},
        {LayoutPart::Tail, 0, 0, "03[ETX]", true},
        {LayoutPart::Bcc, 0, 1, "<BCC SUM 1, ASCII: 2 bytes>", false},
    };
    EXPECT_EQ(recordLayout(doc.record(0)).cells, expected);
}

// A stored size or kind out of the ordinary must not lead past the text field: 500 is cut to the
// field's 32 bytes, and kind 7 gives one cell, 32 + 1 = 33 together.
TEST(FrameLayout, DamagedRecordsStayInsideTheirFields) {
    FrameDocument doc = documentWith({"", {{1, SegmentKind::ConstHex, "41"}}, ""});
    doc.record(0).slot(0).setSize(500);  // only a damaged file holds this
    doc.record(0).slot(1).setKindValue(7);
    const FrameLayout layout = recordLayout(doc.record(0));
    ASSERT_EQ(layout.cells.size(), 33u);  // 32 bytes of the text field and the odd kind
    EXPECT_EQ(layout.cells.back().text, "<kind 7>");
}

// Two upper-case hex digits, then a name in brackets where the byte has one: 15 is 0F[S1], while
// 32 and 200 stand alone. 254 reads FE[BCC] with true as the second argument and plain FE with
// false.
TEST(FrameLayout, ByteTexts) {
    EXPECT_EQ(layoutByteText(2, false), "02[STX]");
    EXPECT_EQ(layoutByteText(15, false), "0F[S1]");
    EXPECT_EQ(layoutByteText(127, true), "7F[DEL]");
    EXPECT_EQ(layoutByteText(32, false), "20");
    EXPECT_EQ(layoutByteText(200, false), "C8");
    EXPECT_EQ(layoutByteText(254, false), "FE");
    EXPECT_EQ(layoutByteText(254, true), "FE[BCC]");
}

// The editor's layout: the controls as "OK" would store them, over the record being edited.
class EditorLayoutTest : public ::testing::Test {
  public:
    // Public, like the members below: a test body may not reach protected members through a
    // reference to the fixture, as the case lambdas do, and one test calls SetUp again between its
    // cases.
    void SetUp() override {
        resetDocument(docs);
        copySavedToWorking(docs);
        editor = openSegmentEditor(docs.working, 4);
    }
    FrameLayout layout() const { return editorLayout(editor, docs.working.record(4)); }
    // n counts from 1. For kTypeConst, first means hex and otherwise ASCII; for kTypeArray, first
    // means Convert and otherwise None.
    void setSegment(int n, int type, const std::string& text, bool first = true,
                    const std::string& size = "") {
        // The type comes first, because choosing one can put its own text in the segment; the
        // values set below then stand.
        selectSegmentType(editor, n, type);
        editor.segments[n - 1].text = text;
        editor.segments[n - 1].firstChecked = first;
        editor.segments[n - 1].secondChecked = !first;
        editor.segments[n - 1].sizeText = size;
    }

    Documents docs;
    SegmentEditorState editor;
};

TEST_F(EditorLayoutTest, FollowsTheTextsAsTyped) {
    EXPECT_EQ(layoutLine(layout()).text, "(no bytes)");
    editor.header = "[STX]";
    EXPECT_EQ(layoutLine(layout()).text, "H 02[STX]");
    editor.header = "[STX][A";  // the name is not closed yet
    EXPECT_EQ(layoutLine(layout()).text, "H 02[STX]");
    setSegment(1, kTypeConst, "0102");
    setSegment(2, kTypeArray, "SD1", true, "12");
    editor.tail = "[ETX][BCC]";
    editor.bcc.rule = 3;
    editor.bcc.maskOp = 3;
    editor.bcc.maskValue = 0x7F;
    editor.bcc.range = kH0T0;
    EXPECT_EQ(layoutLine(layout()).text,
              "H {02[STX] | SG1 01[SOH] 02[STX] | SG2 <SD1 \xD7"
              "12 Convert: 24 bytes> | T 03[ETX]} "
              "<BCC SUM 2, ASCII: 2 bytes, ^7f>");
    // Neither a name nor a direction is needed to see the frame.
    EXPECT_EQ(editor.name, "");
    EXPECT_EQ(layout().problem, "");
}

TEST_F(EditorLayoutTest, NamesThatAreDroppedAreNoted) {
    // An unknown name in brackets gives no byte, while the rest of the text does. It leads to a
    // note, the header's ahead of the tail's, and the line still shows the frame.
    editor.header = "[STX][STXX]";
    editor.tail = "[ETX][BBC]";
    const FrameLayout l = layout();
    EXPECT_EQ(layoutLine(l).text, "H 02[STX] | T 03[ETX]");
    EXPECT_EQ(l.notes, (std::vector<std::string>{
                           "Header drops [STXX]: not a control-character name.",
                           "Tail drops [BBC]: not a control-character name.",
                       }));
    editor.header = "[STX]";
    editor.tail = "[ETX]";
    EXPECT_TRUE(layout().notes.empty());
}

TEST_F(EditorLayoutTest, TextsThatDoNotParseSayWhy) {
    // These texts stop the layout as a whole: the problem is set, there are no cells, and
    // layoutLine gives the problem in place of the bytes.
    struct Case {
        const char* what;
        std::function<void(EditorLayoutTest&)> arrange;
        std::string problem;
    };
    // The counts sit just past the limits: nine letters against 8 header bytes, and eight letters
    // plus [BCC] against 8 tail bytes, so the marker counts as a byte.
    const Case cases[] = {
        {"a hex constant with a letter past F",
         [](EditorLayoutTest& t) { t.setSegment(2, kTypeConst, "0G"); },
         "Segment 2: " + kInvalidConstant},
        {"the byte 00 in a hex constant",
         [](EditorLayoutTest& t) { t.setSegment(1, kTypeConst, "0100"); },
         "Segment 1: " + kInvalidConstant},
        {"an empty ASCII constant",
         [](EditorLayoutTest& t) { t.setSegment(3, kTypeConst, "", false); },
         "Segment 3: Constant is not defined."},
        {"nine header bytes",
         [](EditorLayoutTest& t) { t.editor.header = "[A][B][C][D][E][F][G][H][I]"; },
         "Header's Max input number is 8."},
        {"nine tail bytes",
         [](EditorLayoutTest& t) { t.editor.tail = "[A][B][C][D][E][F][G][H][BCC]"; },
         "Tail's Max input number is 8."},
        {"an array name of 32 characters",
         [](EditorLayoutTest& t) {
             t.setSegment(1, kTypeArray, "SD" + std::string(30, '1'), true, "3");
         },
         "Segment 1: an array name holds at most 31 characters; OK stores nothing."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one fixture object, so the state is reset by hand; otherwise the bad
        // constant of the first case would still be there in the next.
        SetUp();
        c.arrange(*this);
        const FrameLayout l = layout();
        EXPECT_EQ(l.problem, c.problem);
        EXPECT_TRUE(l.cells.empty());
        EXPECT_EQ(layoutLine(l).text, c.problem);
    }
    // Near misses: 31 characters and a size of 255 lay out.
    SetUp();
    setSegment(1, kTypeArray, "SD" + std::string(29, '1'), true, "255");
    EXPECT_EQ(layout().problem, "");
    // A size the checks refuse is laid out as typed (what OK refuses is the checks' to say).
    setSegment(1, kTypeArray, "SD1", false, "300");
    EXPECT_EQ(layoutLine(layout()).text,
              "SG1 <SD1 \xD7"
              "300 None: 300 bytes>");
    // An empty size counts as 0, and the array is still shown.
    setSegment(1, kTypeArray, "SD1", false, "");
    EXPECT_EQ(layoutLine(layout()).text,
              "SG1 <SD1 \xD7"
              "0 None: 0 bytes>");
}

// Characters no "]" evaluates give nothing; the strip says so.
TEST_F(EditorLayoutTest, CharactersOutsideBracketsAreNoted) {
    struct Case {
        const char* header;
        const char* line;
        std::vector<std::string> notes;
    };
    // A "]" evaluates what was gathered since the last "[", without any "]" in between: "[A]B]"
    // gives A and then the unknown name AB. "STX]" needs no opening bracket, and a lone "[" at the
    // end loses nothing, so neither has a note.
    const Case cases[] = {
        {"[ENQ]00", "H 05[ENQ]", {"Header ignores \"00\": only text in brackets gives bytes."}},
        {"[A]xy[B]", "H 41 42", {"Header ignores \"xy\": only text in brackets gives bytes."}},
        {"[STX][A", "H 02[STX]", {"Header ignores \"[A\": the bracket is not closed."}},
        {"[STX][", "H 02[STX]", {}},
        {"STX]", "H 02[STX]", {}},  // evaluated at its "]"
        {"[A]B]", "H 41", {"Header drops [AB]: not a control-character name."}},
        {"[STX]  [ETX]",
         "H 02[STX] 03[ETX]",
         {"Header ignores \"  \": only text in brackets gives bytes."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        editor.header = c.header;
        const FrameLayout l = layout();
        EXPECT_EQ(layoutLine(l).text, c.line);
        EXPECT_EQ(l.notes, c.notes);
    }
    // Emptied so that the tail's note stands alone.
    editor.header = "";
    editor.tail = "[ETX]\r";
    EXPECT_EQ(layout().notes,
              std::vector<std::string>{"Tail ignores \"\r\": only text in brackets gives bytes."});
}

TEST_F(EditorLayoutTest, NoneKeepsItsHiddenTextOutOfTheFrame) {
    setSegment(1, kTypeConst, "AB", false);
    // None keeps the text in the state, so the layout has to go by the type to leave "AB" out.
    selectSegmentType(editor, 1, kTypeNone);
    EXPECT_EQ(editor.segments[0].text, "AB");
    EXPECT_EQ(layoutLine(layout()).text, "(no bytes)");
}

}  // namespace
}  // namespace tarn
