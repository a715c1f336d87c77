/*
 * Tests the JSON text form of a frame document in both directions. Frames are built through the
 * segment editor's state and store, exported, imported into a second document, laid out and
 * compared byte by byte with the laid-out original; a further export must give the same text. The
 * error tests start from one valid text, change a single place in it and expect one message that
 * names the key, with the target document and port left as they were. Values that the readable
 * keys cannot express are written into the records directly, after the store, to check that hex
 * and numeric keys carry them.
 */
#include "editing/frame_json.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "document/document_passes.h"
#include "document/download_image.h"
#include "editing/control_names.h"
#include "editing/segment_editor_state.h"
#include "support/recording_ui.h"

namespace tarn {
namespace {

using test::RecordingUi;

// The tests edit and export the working document, so the freshly reset saved one is copied over it
// first.
Documents newDocuments() {
    Documents docs;
    resetDocument(docs);
    copySavedToWorking(docs);
    return docs;
}

// Frames are put in the way a user puts them: through the segment editor's store.
class FrameBuilder {
  public:
    // The builder keeps a reference, so the Documents object must outlive it.
    explicit FrameBuilder(Documents& docs) : docs_(docs) {}

    // Opens the state for a record as it stands now and sets name and direction. Further changes
    // are made to the returned state, and they reach the document when store is called with it.
    SegmentEditorState editor(int index, const std::string& name, int txRx = kTxRxSend) {
        SegmentEditorState e = openSegmentEditor(docs_.working, index);
        e.name = name;
        selectTxRx(e, txRx);
        return e;
    }
    // Segments are numbered from 1, as selectSegmentType expects, while the state's array counts
    // from 0, hence n - 1. For a constant the second choice means ASCII and the first means hex.
    static void ascii(SegmentEditorState& e, int n, const std::string& text) {
        selectSegmentType(e, n, kTypeConst);
        e.segments[n - 1].firstChecked = false;
        e.segments[n - 1].secondChecked = true;
        e.segments[n - 1].text = text;
    }
    // The text holds digit pairs, not bytes: "0A0B" stands for a constant of two bytes.
    static void hex(SegmentEditorState& e, int n, const std::string& digits) {
        selectSegmentType(e, n, kTypeConst);
        e.segments[n - 1].firstChecked = true;
        e.segments[n - 1].secondChecked = false;
        e.segments[n - 1].text = digits;
    }
    // For an array the two choices mean Convert and None. The size is handed over as decimal text,
    // as a user would type it, so the store has to parse and check it.
    static void array(SegmentEditorState& e, int n, const std::string& name, int size,
                      bool convert) {
        selectSegmentType(e, n, kTypeArray);
        e.segments[n - 1].firstChecked = convert;
        e.segments[n - 1].secondChecked = !convert;
        e.segments[n - 1].text = name;
        e.segments[n - 1].sizeText = std::to_string(size);
    }
    // An ASSERT returns from this helper only, so a refused frame marks the test as failed while
    // its body runs on. The store's last message is added to the failure to tell why.
    void store(const SegmentEditorState& e) {
        ASSERT_TRUE(storeEditedFrame(e, docs_.working, e.frameIndex, ui_))
            << (ui_.messages.empty() ? "" : ui_.messages.back().text);
    }

  private:
    Documents& docs_;
    // Shared by the stores of one builder, which is why a failure quotes the newest message and
    // not the first.
    RecordingUi ui_;
};

// Export, import, then check and layout as Save does; the result against the original as
// Save would have written it.
struct RoundTrip {
    FrameDocument original;
    FrameDocument imported;
    // Starts at a value that none of the tests export, so an import that forgot to set the port
    // would be noticed.
    int comPort = -1;
    std::string json;
    RecordingUi ui;
};

// Fills rt through a reference because the ASSERT macros need a function that returns void. The
// caller goes on even after a failure in here.
void roundTrip(const FrameDocument& doc, int comPort, RoundTrip& rt) {
    rt.original = doc;
    // The original is laid out as a copy while the export below reads doc itself, so the text is
    // made from a document whose layout may still be pending.
    layoutDocument(rt.original);
    rt.json = exportFrameJson(doc, comPort);
    ASSERT_TRUE(importFrameJson(rt.json, rt.imported, rt.comPort, rt.ui))
        << (rt.ui.messages.empty() ? "" : rt.ui.messages[0].caption + ": " + rt.ui.messages[0].text)
        << "\n"
        << rt.json;
    // Runs before the layout and on the imported document, so response names that were lost or
    // altered on the way would be caught here.
    ASSERT_TRUE(checkResponseFrames(rt.imported, rt.ui));
    layoutDocument(rt.imported);
}

// Compares from the coarse to the fine: the port, the image for the module, the editor's own test
// for changes, the raw bytes and finally the text.
void expectSame(const RoundTrip& rt, int comPort) {
    EXPECT_EQ(rt.comPort, comPort);
    EXPECT_EQ(buildDownloadImage(rt.imported), buildDownloadImage(rt.original));
    Documents both;
    // isUnchanged compares the two halves of one Documents object, so the original takes the place
    // of the saved document and the import that of the working one.
    both.saved = rt.original;
    both.working = rt.imported;
    EXPECT_TRUE(isUnchanged(both));
    // Stronger still: every byte of the document survives.
    for (std::size_t i = 0; i < kDocumentSize; ++i) {
        if (rt.imported.image()[i] != rt.original.image()[i]) {
            ADD_FAILURE() << "byte " << i << " differs\n" << rt.json;
            // One differing byte is enough for a report; without the break a shifted block could
            // print the whole JSON text thousands of times.
            break;
        }
    }
    // A second export is the same text: the form is stable.
    EXPECT_EQ(exportFrameJson(rt.imported, rt.comPort), rt.json);
}

// With no frame defined, this covers the document's own parameters and the untouched records.
TEST(FrameJson, NewDocumentRoundTrips) {
    Documents docs = newDocuments();
    RoundTrip rt;
    roundTrip(docs.working, 0, rt);
    expectSame(rt, 0);
}

// Pins the text literally, with key order, indentation and the final newline. A change in the
// form, even one that still imports, fails here.
TEST(FrameJson, StableTextForm) {
    Documents docs = newDocuments();
    FrameBuilder b(docs);
    SegmentEditorState e = b.editor(2, "POLL");
    e.header = "[STX][A]";
    e.tail = "[ETX][BCC]";
    // The document holds this as the single byte E9, while the JSON text carries it as a UTF-8
    // character.
    b.ascii(e, 1, "R\xE9");  // Latin-1 e acute
    // Slot 2 is left empty on purpose. The text gives each listed segment its slot number, so the
    // gap survives without an entry of its own.
    b.array(e, 3, "SD1", 12, true);
    // The numbers come out as names: rule 3 is "SUM 2", and mask operation 3 with value 0x0F is
    // "^f", without a leading zero.
    e.bcc.rule = 3;
    e.bcc.maskOp = 3;
    e.bcc.maskValue = 0x0F;
    b.store(e);
    const char* expected = R"({
  "version": 1,
  "channel": 232,
  "comPort": "COM2",
  "station": 0,
  "lineType": "Null Modem",
  "baud": 9600,
  "dataBits": 8,
  "parity": "None",
  "stopBits": 1,
  "initCommand": "ATZ",
  "monitorEntry": "4x32",
  "frames": [
    {
      "record": 2,
      "name": "POLL",
      "direction": "Send",
      "header": "[STX][A]",
      "tail": "[ETX][BCC]",
      "segments": [
        {
          "slot": 1,
          "ascii": "Ré"
        },
        {
          "slot": 3,
          "array": "SD1",
          "dataType": "Convert",
          "size": 12
        }
      ],
      "bcc": {
        "rule": "SUM 2",
        "dataType": "ASCII",
        "range": "H[1]~T[0]",
        "mask": "^f"
      },
      "response": ""
    }
  ]
}
)";
    // The port index counts from 0, so 1 is written as "COM2".
    EXPECT_EQ(exportFrameJson(docs.working, 1), expected);
}

TEST(FrameJson, EverySegmentKindAndFullHeader) {
    Documents docs = newDocuments();
    FrameBuilder b(docs);
    SegmentEditorState send = b.editor(0, "SENDER");
    send.header = "[STX][ETX][EOT][ACK][NAK][SOH][ENQ][BEL]";
    // Eight names of three letters with two brackets make 8 * 5 = 40 characters, which fills the
    // eight header entries the editor allows.
    ASSERT_EQ(send.header.size(), 40u);
    send.tail = "[CR][LF][BCC]";
    // Quotes and a backslash need escaping in JSON, so they test both the writer and the reader.
    b.ascii(send, 1, "HELLO \"quoted\" \\ back");
    b.hex(send, 2, "01FF7E80");
    // The three arrays share one name with a full stop, one of the two naming schemes the store
    // accepts. The slots between them hold other kinds or nothing.
    b.array(send, 3, "SD1.", 20, true);
    b.array(send, 5, "SD1.", 30, true);
    b.array(send, 7, "SD1.", 3, true);
    // 31 characters is the longest constant the editor takes.
    b.ascii(send, 8, std::string(31, 'z'));
    b.store(send);

    SegmentEditorState recv = b.editor(9, "RECEIVER", kTxRxReceive);
    // Mixes entries of a single character, among them a byte above 7F, a space and DEL, with the
    // name S1.
    recv.header = "[\xC8][ ][\x7F][S1]";
    recv.tail = "[BCC][DEL]";
    recv.response = "SENDER";
    // Arrays are numbered by their order and not by their slot, so slots 2 and 4 hold RD1 and RD2.
    b.array(recv, 2, "RD1", 200, false);
    b.array(recv, 4, "RD2", 1, true);
    std::string digits;
    // Builds the longest hex constant, 31 bytes from 08 to F8 (31 * 8 = 248). Starting at 1 avoids
    // the byte 00, which a hex constant may not contain.
    for (int i = 1; i <= 31; ++i) {
        // Room for two digits and the terminator; 248 is still two hex digits, so nothing is cut
        // off.
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02X", i * 8);
        digits += pair;
    }
    b.hex(recv, 6, digits);
    b.store(recv);

    RoundTrip rt;
    roundTrip(docs.working, 3, rt);
    expectSame(rt, 3);
    // The readable keys must be enough for these frames. A "keep" block here would mean that some
    // byte has no key of its own.
    EXPECT_EQ(rt.json.find("\"keep\""), std::string::npos) << rt.json;
    EXPECT_NE(rt.json.find("\"header\": \"[STX][ETX][EOT][ACK][NAK][SOH][ENQ][BEL]\""),
              std::string::npos);
    EXPECT_NE(rt.json.find("\"hex\": \"01FF7E80\""), std::string::npos);
}

TEST(FrameJson, EveryBccRule) {
    Documents docs = newDocuments();
    FrameBuilder b(docs);
    for (int rule = 1; rule <= 8; ++rule) {
        SegmentEditorState e = b.editor(rule * 7, "BCC" + std::to_string(rule));
        e.tail = "[ETX][BCC]";
        e.bcc.rule = static_cast<std::uint8_t>(rule);
        // The remainders walk through the allowed values: 1 to 3 for the mask operation and 1 to 2
        // for the data type. The mask value reaches 8 * 31 = 248, so it still fits a byte.
        e.bcc.maskOp = static_cast<std::uint8_t>(1 + rule % 3);
        e.bcc.maskValue = static_cast<std::uint8_t>(rule * 31);
        e.bcc.dataType = static_cast<std::uint8_t>(1 + rule % 2);
        // The two numbers in the range are stored as bytes and not as digits. Rule 1 gives
        // H[1]~T[254], nine bytes with the numbers at positions 2 and 7.
        e.bcc.range = {'H', '[', static_cast<std::uint8_t>(rule),       ']', '~',
                       'T', '[', static_cast<std::uint8_t>(255 - rule), ']'};
        b.ascii(e, 1, "x");
        b.store(e);
        // The spare bytes no control changes, as a file or the module may bring them.
        docs.working.record(rule * 7).bcc().setComplement(static_cast<std::uint8_t>(rule % 3));
        docs.working.record(rule * 7).bcc().setCtrlFlags(rule % 2 ? 0x80 : 0);
        // Written after the store, directly into the record, because the editor state offers no
        // way to set it.
        docs.working.record(rule * 7).bcc().bytes()[15] = static_cast<std::uint8_t>(rule);
    }
    RoundTrip rt;
    roundTrip(docs.working, 0, rt);
    expectSame(rt, 0);
    EXPECT_NE(rt.json.find("\"rule\": \"2'S COMPLEMENT\""), std::string::npos);
    EXPECT_NE(rt.json.find("\"complement\": 2"), std::string::npos);
    EXPECT_NE(rt.json.find("\"ctrlFlags\": 128"), std::string::npos);
}

// Fills the whole table so that record numbers, names and responses are tested up to the last
// record.
TEST(FrameJson, AllSixtyFourFrames) {
    Documents docs = newDocuments();
    FrameBuilder b(docs);
    for (int i = 0; i < kRecordCount; ++i) {
        bool receive = i % 2 == 1;
        // Odd records receive and even ones send, which gives each receiving frame a sender just
        // before it.
        SegmentEditorState e =
            b.editor(i, "F" + std::to_string(i), receive ? kTxRxReceive : kTxRxSend);
        e.header = "[STX][" + std::string(1, static_cast<char>('A' + i % 26)) + "]";
        e.tail = i % 3 ? "[ETX][BCC]" : "[ETX]";
        for (int n = 1; n <= 8; ++n) {
            // The remainder of i + n spreads constants and gaps differently over neighbouring
            // records: 0 gives ASCII, 1 gives hex and 2 leaves the slot empty. In record 0, slot 1
            // is hex, slot 2 is empty and slot 3 is ASCII.
            if ((i + n) % 3 == 0) {
                b.ascii(e, n, std::string(1 + n, 'a'));
            } else if ((i + n) % 3 == 1) {
                b.hex(e, n, "0A0B");
            }
        }
        // Replaces whatever the loop put into slot 8. As the frame's single array it must be the
        // first of its direction, SD1 or RD1, and its size runs from 1 to 64.
        b.array(e, 8, receive ? "RD1" : "SD1", 1 + i, i % 2 == 0);
        if (receive) {
            e.response = "F" + std::to_string(i - 1);  // the Send frame before it
        }
        e.bcc.rule = static_cast<std::uint8_t>(1 + i % 8);
        b.store(e);
    }
    RoundTrip rt;
    roundTrip(docs.working, 1, rt);
    expectSame(rt, 1);
    // The count is written as a plain number, so a changed kRecordCount would be noticed.
    EXPECT_EQ(rt.imported.frameCount(), 64);
}

TEST(FrameJson, BytesTheBracketTextCannotCarry) {
    Documents docs = newDocuments();
    FrameBuilder b(docs);
    SegmentEditorState e = b.editor(3, "ODD");
    b.ascii(e, 1, "a");
    b.store(e);
    // The bytes go into the record after the store, since bracket text has no way to express them.
    RecordView r = docs.working.record(3);
    // The end mark is 253, and bracket text stops there, so 66, 0, 67 and 254 behind it would be
    // lost. A bracket as a value cannot be told from the brackets around an entry either.
    const ByteList header = {'[', ']', 65, 253, 66, 0, 67, 254};  // brackets, bytes after the end
    const ByteList tail = {3, 254, 253, 9, 9, 9, 9, 9};
    std::ranges::copy(header, r.header().begin());
    std::ranges::copy(tail, r.tail().begin());
    RoundTrip rt;
    roundTrip(docs.working, 0, rt);
    expectSame(rt, 0);
    // All eight bytes are written, in order: 91 is 5B, 93 is 5D, 65 is 41, 253 is FD and so on.
    EXPECT_NE(rt.json.find("\"headerHex\": \"5B5D41FD420043FE\""), std::string::npos) << rt.json;
    EXPECT_NE(rt.json.find("\"tailHex\": \"03FEFD0909090909\""), std::string::npos);
}

TEST(FrameJson, HiddenAndStaleBytesSurvive) {
    Documents docs = newDocuments();
    FrameBuilder b(docs);
    // A frame whose name, constant and response were once longer: bytes behind the
    // terminators go into the download image.
    SegmentEditorState e = b.editor(1, "LONGFRAMENAME", kTxRxReceive);
    b.ascii(e, 1, "ABCDEFGH");
    b.array(e, 2, "RD1", 5, false);
    e.response = "LONGFRAMENAME";
    b.store(e);
    e.name = "AB";
    // The frame names itself as its response, so the response has to follow the new name;
    // otherwise checkResponseFrames in roundTrip would look for a frame that is gone.
    e.response = "AB";
    b.ascii(e, 1, "X");
    selectSegmentType(e, 2, kTypeNone);  // the slot keeps its old text and size
    b.store(e);
    layoutDocument(docs.working);
    // A cleared frame: header and tail start with NUL and keep their bytes.
    SegmentEditorState c = b.editor(4, "GONE");
    c.header = "[A][B]";
    b.ascii(c, 1, "a");
    b.store(c);
    layoutDocument(docs.working);
    // Clearing takes the name away but leaves other bytes in the record, which then have to travel
    // without a frame to belong to.
    clearFrame(docs, 4);
    // A record with a stale index in a null slot, and odd parameters.
    docs.working.record(20).slot(3).setIndex(3);
    // The line type's names depend on the channel: with 422, value 2 is written as "RS 485", while
    // the RS-232 base text used further down knows "Null Modem" and refuses "RS 422".
    docs.working.setChannel(422);
    docs.working.setLineType(2);
    docs.working.setSerialSettings(0x0048);  // 76800 baud, parity bits 10
    docs.working.setMonitorEntry(7);
    // Above the 31 that the frame file check accepts, but the text form takes 0 to 255 and must
    // carry it unchanged.
    docs.working.setStation(200);
    // The longer command goes in first so that the shorter one set next can leave old bytes behind
    // its end.
    docs.working.setInitCommand("ATDT0123456789");
    docs.working.setInitCommand("AT\xE9");
    RecordView r = docs.working.record(1);
    // Mask operation 9 has no sign for the "mask" text, so the export gives it as a number under
    // "maskOp".
    r.bcc().setMaskOp(9);
    r.bcc().range()[1] = '(';
    r.bcc().range()[4] = ']';
    r.bcc().range()[8] = 0;  // not a closing bracket: only hex can carry it

    RoundTrip rt;
    roundTrip(docs.working, 2, rt);
    expectSame(rt, 2);
    // Records 4 and 20 define no frame, so what is left in them is listed apart from "frames".
    EXPECT_NE(rt.json.find("\"undefinedRecords\""), std::string::npos);
    // 0x0048 is 72 in decimal, the form in which the raw word is added.
    EXPECT_NE(rt.json.find("\"serialSettings\": 72"), std::string::npos);
    EXPECT_NE(rt.json.find("\"monitorEntry\": 7"), std::string::npos);
    EXPECT_NE(rt.json.find("\"lineType\": \"RS 485\""), std::string::npos);
    EXPECT_NE(rt.json.find("\"maskOp\": 9"), std::string::npos);
    EXPECT_NE(rt.json.find("\"rangeHex\""), std::string::npos);
}

TEST(FrameJson, SerialWordsByName) {
    struct Case {
        std::uint16_t word;
        const char* baud;
        const char* parity;
        // Tells whether the word must also appear as a number, because the named keys alone would
        // not give it back.
        bool raw;
    };
    // The low digit picks the baud rate, 5 for 9600 and 0 for 300. 0x0009 names no rate but
    // differs from 0xFFFF, and 0x0140 has a bit in the high byte that no name shows, so both need
    // the raw number.
    const Case cases[] = {
        {0x0015, "9600", "\"None\"", false},       {0x00F7, "38400", "\"Even\"", false},
        {0x0020, "300", "\"Odd\"", false},         {0xFFFF, "\"not set\"", "\"not set\"", false},
        {0x0009, "\"not set\"", "\"None\"", true}, {0x0140, "300", "\"None\"", true}};
    for (const Case& c : cases) {
        Documents docs = newDocuments();
        docs.working.setSerialSettings(c.word);
        std::string json = exportFrameJson(docs.working, 0);
        EXPECT_NE(json.find(std::string("\"baud\": ") + c.baud), std::string::npos) << json;
        EXPECT_NE(json.find(std::string("\"parity\": ") + c.parity), std::string::npos) << json;
        EXPECT_EQ(json.find("\"serialSettings\"") != std::string::npos, c.raw) << json;
        RoundTrip rt;
        roundTrip(docs.working, 0, rt);
        // The exact word has to return, also where two words share the same names, as 0xFFFF and
        // 0x0009 share "not set" for the baud rate.
        EXPECT_EQ(rt.imported.serialSettings(), c.word);
    }
}

// ---- import errors ----

class FrameJsonImport : public ::testing::Test {
  protected:
    // Builds the text that the error tests alter: one valid frame in record 5 with an ASCII
    // constant and an array. The cases search it for literal pieces, so a change here or in the
    // export form can break them.
    void SetUp() override {
        Documents docs = newDocuments();
        FrameBuilder b(docs);
        SegmentEditorState e = b.editor(5, "BASE");
        e.tail = "[ETX][BCC]";
        b.ascii(e, 1, "abc");
        b.array(e, 2, "SD1", 4, true);
        b.store(e);
        base = exportFrameJson(docs.working, 0);
    }

    // Changes the first match only. If the piece is missing, the check fails and the text comes
    // back as it was; EXPECT is used because ASSERT cannot stand in a function that returns a
    // value.
    static std::string replaced(std::string text, const std::string& from, const std::string& to) {
        std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
        return text;
    }

    // Imports `text` and expects exactly one message, the document untouched.
    void expectRefused(const std::string& text, const std::string& message,
                       const std::string& caption = "Import Error") {
        FrameDocument doc;
        // A fill pattern that no import would produce makes even a partial write visible in the
        // comparison below.
        doc.image().fill(0x33);
        FrameDocument before = doc;
        // The base text says COM1, which is index 0, so a port set before the error was found
        // would show.
        int comPort = 2;
        RecordingUi ui;
        EXPECT_FALSE(importFrameJson(text, doc, comPort, ui));
        // Stops here when there is no message, since the next lines read the first one.
        ASSERT_EQ(ui.messages.size(), 1u) << message;
        EXPECT_EQ(ui.messages[0].text, message);
        EXPECT_EQ(ui.messages[0].caption, caption);
        EXPECT_TRUE(doc == before);
        EXPECT_EQ(comPort, 2);
    }

    std::string base;
};

// Shows that the unaltered text is accepted, so a refusal in the tests below is due to the altered
// piece. The port starts at 3 to prove that it is set to 0.
TEST_F(FrameJsonImport, BaseImports) {
    FrameDocument doc;
    int comPort = 3;
    RecordingUi ui;
    EXPECT_TRUE(importFrameJson(base, doc, comPort, ui));
    EXPECT_EQ(comPort, 0);
    EXPECT_EQ(doc.record(5).name(), "BASE");
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(FrameJsonImport, UnknownKeysAndWrongTypesNameTheKey) {
    struct Case {
        std::string from, to, message;
    };
    // Paths count list entries from 0 while slots count from 1, so slot 2 is found at segments[1].
    // Lengths are tested one past the limit: 24 characters for the init command's 23, 16 for a
    // name's 15 and 32 for an array's 31.
    const Case cases[] = {
        {"\"version\": 1,", "\"version\": 1, \"colour\": 3,", "colour: unknown key"},
        {"\"version\": 1", "\"version\": 2", "version: must lie between 1 and 1"},
        {"\"version\": 1", "\"version\": 0", "version: must lie between 1 and 1"},
        {"\"station\": 0", "\"station\": \"0\"", "station: must be an integer"},
        {"\"station\": 0", "\"station\": 256", "station: must lie between 0 and 255"},
        {"\"station\": 0", "\"station\": 1.5", "station: must be an integer"},
        {"\"comPort\": \"COM1\"", "\"comPort\": \"COM5\"", "comPort: must be \"COM1\" to \"COM4\""},
        {"\"lineType\": \"Null Modem\"", "\"lineType\": \"RS 422\"",
         "lineType: unknown name \"RS 422\""},
        {"\"baud\": 9600", "\"baud\": 9601", "baud: not a value the list offers"},
        {"\"initCommand\": \"ATZ\"", "\"initCommand\": \"ATZ\\u0100\"",
         "initCommand: holds a character above U+00FF"},
        {"\"initCommand\": \"ATZ\"", "\"initCommand\": \"" + std::string(24, 'A') + "\"",
         "initCommand: longer than 23 characters"},
        {"\"record\": 5,", "\"record\": 5, \"extra\": true,", "frames[0].extra: unknown key"},
        {"\"record\": 5", "\"record\": 64", "frames[0].record: must lie between 0 and 63"},
        {"\"name\": \"BASE\"", "\"name\": 7", "frames[0].name: must be a string"},
        {"\"name\": \"BASE\"", "\"name\": \"B\\u0000E\"", "frames[0].name: holds a NUL character"},
        {"\"name\": \"BASE\"", "\"name\": \"SIXTEEN-LETTERS!\"",
         "frames[0].name: longer than 15 characters"},
        {"\"direction\": \"Send\"", "\"direction\": \"send\"",
         "frames[0].direction: must be \"Send\", \"Receive\" or \"none\""},
        {"\"slot\": 1,", "\"slot\": 9,", "frames[0].segments[0].slot: must lie between 1 and 8"},
        {"\"slot\": 2,", "\"slot\": 1,", "frames[0].segments[1].slot: slot 1 given twice"},
        {"\"ascii\": \"abc\"", "\"ascii\": \"abc\", \"hex\": \"01\"",
         "frames[0].segments[0]: needs exactly one of \"ascii\", \"hex\", \"array\" and \"kind\""},
        {"\"ascii\": \"abc\"", "\"ascii\": \"abc\", \"size\": 3",
         "frames[0].segments[0].size: belongs to an array only"},
        {"\"dataType\": \"Convert\"", "\"dataType\": \"convert\"",
         "frames[0].segments[1].dataType: must be \"Convert\" or \"None\""},
        {"\"size\": 4", "\"size\": -4", "frames[0].segments[1].size: must lie between 0 and 65535"},
        {"\"array\": \"SD1\"", "\"array\": \"SD1" + std::string(29, 'x') + "\"",
         "frames[0].segments[1].array: longer than 31 characters"},
        {"\"rule\": \"Default\"", "\"rule\": \"SUM3\"",
         "frames[0].bcc.rule: unknown name \"SUM3\""},
        {"\"range\": \"H[1]~T[0]\"", "\"range\": \"H[1]~T[300]\"",
         "frames[0].bcc.range: not a range such as \"H[1]~T[0]\""},
        {"\"mask\": \"&ff\"", "\"mask\": \"&fff\"",
         "frames[0].bcc.mask: not a mask such as \"&ff\""},
        {"\"mask\": \"&ff\"", "\"mask\": \"#ff\"",
         "frames[0].bcc.mask: not a mask such as \"&ff\""},
        {"\"mask\": \"&ff\"", "\"mask\": \"&ff\", \"spare\": 1",
         "frames[0].bcc.spare: unknown key"},
        {"\"response\": \"\"", "\"response\": \"\", \"keep\": {\"400\": \"00\"}",
         "frames[0].keep.400: not an offset in the block"},
        {"\"tail\": \"[ETX][BCC]\",", "\"tail\": \"[ETX][BCC]\", \"tailHex\": \"03FE\",",
         "frames[0].tailHex: must be 16 hex digits"},
        {"\"monitorEntry\": \"4x32\"", "\"monitorEntry\": \"8x8\"",
         "monitorEntry: unknown name \"8x8\""},
        {"\"frames\": [",
         "\"frames\": [], \"undefinedRecords\": [{\"record\": 1, \"keep\": {\"4\": \"41\"}}], "
         "\"x\": [",
         "x: unknown key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        expectRefused(replaced(base, c.from, c.to), c.message);
    }
    // The text is 13 characters long, so the parser reports its end at column 14.
    expectRefused("{\"version\": 1",
                  "input: not a JSON text: line 1, column 14: syntax error while parsing object - "
                  "unexpected end of input; expected '}'");
    expectRefused("[]", "input: must be an object");
    // A missing name is an error of the form and names the key. An empty name is left to the
    // editor's check, which is tested further down.
    std::string noName = replaced(base, "\"name\": \"BASE\",", "");
    expectRefused(noName, "frames[0].name: missing");
}

// The segment editor drops a name it does not know; the text form refuses it, naming the
// key, the record and the name.
TEST_F(FrameJsonImport, UnknownControlNamesAreRefusedWhereTheEditorWouldDropThem) {
    struct Case {
        std::string from, to, message;
    };
    // The text between the brackets is reported as it was read: "[A]xy]" gives "Axy", because the
    // first closing bracket does not end the entry when other text follows it.
    const Case cases[] = {
        {"\"tail\": \"[ETX][BCC]\"", "\"tail\": \"[ETX][BBC]\"",
         "frames[0].tail: unknown control name \"BBC\" (record 5)"},
        {"\"header\": \"\"", "\"header\": \"[STXX][A]\"",
         "frames[0].header: unknown control name \"STXX\" (record 5)"},
        // BCC belongs to the tail; SI is not S1; text after "]" spoils the next "]".
        {"\"header\": \"\"", "\"header\": \"[BCC]\"",
         "frames[0].header: unknown control name \"BCC\" (record 5)"},
        {"\"header\": \"\"", "\"header\": \"[SI]\"",
         "frames[0].header: unknown control name \"SI\" (record 5)"},
        {"\"header\": \"\"", "\"header\": \"[A]xy]\"",
         "frames[0].header: unknown control name \"Axy\" (record 5)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        expectRefused(replaced(base, c.from, c.to), c.message);
    }
    // Names in any letter case and single characters stay as the editor takes them.
    FrameDocument doc;
    int comPort = 0;
    RecordingUi ui;
    ASSERT_TRUE(
        importFrameJson(replaced(replaced(base, "\"header\": \"\"", "\"header\": \"[stx][a]\""),
                                 "[ETX][BCC]", "[etx][bcc]"),
                        doc, comPort, ui))
        << (ui.messages.empty() ? "" : ui.messages[0].text);
    // The name is found despite its small letters and gives STX, byte 2. The single character
    // keeps its case, so 'a' is not turned into 'A'.
    EXPECT_EQ(doc.record(5).header()[0], 2);
    EXPECT_EQ(doc.record(5).header()[1], 'a');
    // 254 is the byte that stands for BCC in a tail.
    EXPECT_EQ(doc.record(5).tail()[1], 254);
}

TEST_F(FrameJsonImport, SyntaxErrorsGiveTheirLineAndColumn) {
    std::string broken = base;
    const std::size_t at = broken.find("\"station\": 0");
    ASSERT_NE(at, std::string::npos);
    // The piece replaced is 12 characters long, so the added space is the 13th character and the
    // second 0 the 14th, an offset of 13 from the opening quote.
    broken.replace(at, 12, "\"station\": 0 0");
    // Line and column are worked out from the text itself, so keys added before this one do not
    // break the test.
    const std::size_t line = 1 + std::count(broken.begin(), broken.begin() + at, '\n');
    // The second 0, 13 characters after the key's opening quote.
    const std::size_t column = at - broken.rfind('\n', at) + 13;
    expectRefused(broken, "input: not a JSON text: line " + std::to_string(line) + ", column " +
                              std::to_string(column) +
                              ": syntax error while parsing object - unexpected number "
                              "literal; expected '}'");
}

TEST_F(FrameJsonImport, UndefinedRecordsMayNotDefineAFrame) {
    // The byte 41 at offset 4 falls into the record's name, and a record with a name counts as a
    // frame.
    std::string text = replaced(
        base, "\"frames\": [",
        "\"undefinedRecords\": [{\"record\": 1, \"keep\": {\"4\": \"41\"}}], \"frames\": [");
    expectRefused(text,
                  "undefinedRecords[0].keep: gives the record a name; a defined frame belongs "
                  "under \"frames\"");
    // This byte gives no name, so the repeated record is the sole fault. The undefined entry is
    // blamed although it comes first in the text, so the order of the keys does not decide which
    // one is the duplicate.
    std::string twice = replaced(
        base, "\"frames\": [",
        "\"undefinedRecords\": [{\"record\": 5, \"keep\": {\"20\": \"00\"}}], \"frames\": [");
    expectRefused(twice, "undefinedRecords[0].record: record 5 given twice");
}

TEST_F(FrameJsonImport, BadFramesGiveTheEditorsMessageWithTheRecordNumber) {
    struct Case {
        std::string from, to, message, caption;
    };
    // These texts have a valid form and fail in the editor's own checks. Size 300 lies within the
    // 0 to 65535 of the key but beyond the 255 of an array. The record number is added at the end
    // of the message's first line, and the caption names the segment where one is at fault.
    const Case cases[] = {
        {"\"name\": \"BASE\"", "\"name\": \"\"", "Frame Name is not defined. (record 5)",
         "Input Error"},
        {"\"direction\": \"Send\"", "\"direction\": \"none\"", "Tx/Rx is not selected. (record 5)",
         "Input Error"},
        {"\"ascii\": \"abc\"", "\"ascii\": \"\"", "Constant is not defined. (record 5)",
         "Input Error:1th Segment"},
        {"\"ascii\": \"abc\"", "\"ascii\": \"" + std::string(32, 'a') + "\"",
         "ASCII Constant's Max input number is 31. (record 5)", "Input Error:1th Segment"},
        {"\"ascii\": \"abc\"", "\"hex\": \"0001\"",
         "Invalid Constant. (record 5)\nA hexadecimal constant is pairs of hex digits, 1 to 31 "
         "bytes, without 00, e.g. 0D0A",
         "Input Error:1th Segment"},
        {"\"size\": 4", "\"size\": 300",
         "Invalid Array Size (record 5)\nAn array's size is a number from 1 to 255.",
         "Input Error:2th Segment"},
        {"\"array\": \"SD1\"", "\"array\": \"RD1\"",
         "Invalid Array (record 5)\nA Send frame's arrays are named SD1, SD2, SD3, SD4 in "
         "segment order, or all alike SD1., SD2., SD3. or SD4. (with the full stop).",
         "Input Error:2th Segment"},
        {"\"ascii\": \"abc\"", "\"kind\": 6", "Segment Type is not selected. (record 5)",
         "Input Error:1th Segment"},
        {"\"header\": \"\"", "\"header\": \"[1][2][3][4][5][6][7][8][9]\"",
         "Header's Max input number is 8. (record 5)", "Input Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        expectRefused(replaced(base, c.from, c.to), c.message, c.caption);
    }
}

TEST_F(FrameJsonImport, FramesInAnyOrderAndRecordGivenTwice) {
    Documents docs = newDocuments();
    FrameBuilder b(docs);
    for (int i : {1, 7}) {
        SegmentEditorState e = b.editor(i, "N" + std::to_string(i));
        b.ascii(e, 1, "x");
        b.store(e);
    }
    std::string json = exportFrameJson(docs.working, 0);
    // The swap goes by way of 99 because replaced changes the first match: 1 becomes 99, 7 becomes
    // 1 and 99 becomes 7. Without the detour both frames would carry the same number for a moment
    // and could not be told apart. 99 is outside the valid range but is gone before the import.
    std::string swapped = replaced(replaced(json, "\"record\": 1", "\"record\": 99"),
                                   "\"record\": 7", "\"record\": 1");
    swapped = replaced(swapped, "\"record\": 99", "\"record\": 7");
    FrameDocument doc;
    int comPort = 0;
    RecordingUi ui;
    ASSERT_TRUE(importFrameJson(swapped, doc, comPort, ui));
    // The list now starts with record 7, so a frame must be placed by its number and not by its
    // position.
    EXPECT_EQ(doc.record(7).name(), "N1");
    EXPECT_EQ(doc.record(1).name(), "N7");
    // The second entry is the one blamed, as the first has already taken record 1.
    expectRefused(replaced(json, "\"record\": 7", "\"record\": 1"),
                  "frames[1].record: record 1 given twice");
}

}  // namespace
}  // namespace tarn
