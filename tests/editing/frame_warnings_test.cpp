/*
 * Checks which warnings the frames of a document give, in which order and with what text. The
 * helpers write frames, constants and BCC settings straight into the working copy; a table of
 * cases then compares the formatted warnings of the whole document, pairing conditions that warn
 * with close ones that must stay silent. The last two tests ask for the warnings of a single
 * record, which may be a separate buffer that has not been stored yet.
 */
#include "editing/frame_warnings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editing/control_names.h"

namespace tarn {
namespace {

using Range = std::array<std::uint8_t, 9>;

// The helpers are public because the case lambdas call them through a FrameWarningsTest reference,
// which protected access from a derived test class does not permit.
class FrameWarningsTest : public ::testing::Test {
  public:
    void SetUp() override {
        resetDocument(docs);
        copySavedToWorking(docs);
    }

    // The returned view refers to the record inside the working copy, so what the other helpers
    // write through it lands in the document. An empty name leaves the record undefined, and the
    // document check then skips it.
    RecordView frame(int index, const std::string& name, std::uint16_t txRx,
                     const std::string& header, const std::string& tail) {
        RecordView r = docs.working.record(index);
        r.setName(name);
        r.setTxRx(txRx);
        std::ranges::copy(parseHeader(header).bytes, r.header().begin());
        std::ranges::copy(parseTail(tail).bytes, r.tail().begin());
        return r;
    }
    // Segments count from 1 as in the warning texts, slots from 0. The size is stored separately
    // from the text and has to be set to match it.
    static void ascii(RecordView r, int n, const std::string& text) {
        r.slot(n - 1).setKind(SegmentKind::ConstAscii);
        r.slot(n - 1).setText(text);
        r.slot(n - 1).setSize(static_cast<std::uint16_t>(text.size()));
    }
    // The digits are stored as raw bytes: "410D42" becomes 41 0D 42 with size 3, not six
    // characters.
    static void hex(RecordView r, int n, const std::string& digits) {
        const std::vector<std::uint8_t> bytes = hexToBytes(digits);
        r.slot(n - 1).setKind(SegmentKind::ConstHex);
        std::ranges::copy(bytes, r.slot(n - 1).textBytes().begin());
        r.slot(n - 1).setSize(static_cast<std::uint16_t>(bytes.size()));
    }
    // A range is nine bytes: area letter, bracket, index, bracket, tilde, then the same four for
    // the end. The indexes are byte values and not digits, so 1 is printed as H[1].
    static void bcc(RecordView r, std::uint8_t rule, Range range) {
        r.bcc().setRule(rule);
        std::ranges::copy(range, r.bcc().range().begin());
    }

    // Keeps the order in which the warnings are reported, so the comparisons check order as well
    // as content.
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const FrameWarning& w : documentWarnings(docs.working)) {
            out.push_back(warningLine(w));
        }
        return out;
    }

    Documents docs;
};

constexpr std::uint16_t kSend = 1;
constexpr std::uint16_t kReceive = 2;

// An empty list of lines means that the arranged document must give no warning at all.
struct WarningCase {
    const char* what;
    std::function<void(FrameWarningsTest&)> arrange;
    std::vector<std::string> lines;
};

TEST_F(FrameWarningsTest, EachWarningAndItsNearMiss) {
    const WarningCase cases[] = {
        {"a new document", [](FrameWarningsTest&) {}, {}},
        {"a receive frame with an empty header",
         [](FrameWarningsTest& t) { t.frame(3, "R", kReceive, "", "[ETX]"); },
         {"Frame 3: A receive frame with an empty header: the module cannot tell where it "
          "begins."}},
        {"near miss: a send frame with an empty header",
         [](FrameWarningsTest& t) { t.frame(3, "S", kSend, "", "[ETX]"); },
         {}},
        {"two receive frames with the same header, reported at the later one",
         [](FrameWarningsTest& t) {
             // The tails differ on purpose: only the headers decide whether two receive frames can
             // be told apart.
             t.frame(2, "A", kReceive, "[STX][A]", "[ETX]");
             t.frame(7, "B", kReceive, "[STX][A]", "[CR]");
         },
         {"Frame 7: Receive frame 2 has the same header: the module cannot tell the two "
          "apart."}},
        {"three receive frames with one header",
         [](FrameWarningsTest& t) {
             // Each pair gives its own line, sorted by the later frame and then by the earlier
             // one: 1 with 0, 2 with 0, 2 with 1.
             t.frame(0, "A", kReceive, "[STX]", "[ETX]");
             t.frame(1, "B", kReceive, "[STX]", "[ETX]");
             t.frame(2, "C", kReceive, "[STX]", "[ETX]");
         },
         {"Frame 1: Receive frame 0 has the same header: the module cannot tell the two apart.",
          "Frame 2: Receive frame 0 has the same header: the module cannot tell the two apart.",
          "Frame 2: Receive frame 1 has the same header: the module cannot tell the two "
          "apart."}},
        {"near miss: headers differing in their last byte",
         [](FrameWarningsTest& t) {
             t.frame(2, "A", kReceive, "[STX][A]", "[ETX]");
             t.frame(7, "B", kReceive, "[STX][B]", "[ETX]");
         },
         {}},
        {"near miss: one header a prefix of the other",
         [](FrameWarningsTest& t) {
             // Headers must be equal as a whole; sharing the leading 02 is not enough.
             t.frame(2, "A", kReceive, "[STX]", "[ETX]");
             t.frame(7, "B", kReceive, "[STX][B]", "[ETX]");
         },
         {}},
        {"near miss: the same header on a send and a receive frame",
         [](FrameWarningsTest& t) {
             // Only receive frames are compared with each other, so the send frame does not count.
             t.frame(2, "A", kSend, "[STX][A]", "[ETX]");
             t.frame(7, "B", kReceive, "[STX][A]", "[ETX]");
         },
         {}},
        {"near miss: the same header in a record that is not defined",
         [](FrameWarningsTest& t) {
             t.frame(2, "", kReceive, "[STX][A]", "[ETX]");
             t.frame(7, "B", kReceive, "[STX][A]", "[ETX]");
         },
         {}},
        {"the tail's first byte inside a hex constant",
         [](FrameWarningsTest& t) {
             // The match sits in the middle of 41 0D 42. Segment 1 holds 41 42 and gives no line.
             RecordView r = t.frame(4, "S", kSend, "[STX]", "[CR][LF]");
             t.ascii(r, 1, "AB");
             t.hex(r, 3, "410D42");
         },
         {"Frame 4: The tail's first byte 0D[CR] also occurs in the constant of segment 3: the "
          "frame may seem to end there."}},
        {"the first byte after a leading BCC, in two ASCII constants",
         [](FrameWarningsTest& t) {
             // The leading BCC marker is passed over, so the byte searched for is 5A. It is
             // printable and is shown without a bracketed name, unlike 0D[CR]. Each segment
             // containing it gets one line.
             RecordView r = t.frame(4, "R", kReceive, "[STX]", "[BCC][Z]");
             t.ascii(r, 2, "XYZ");
             t.ascii(r, 5, "Z");
         },
         {"Frame 4: The tail's first byte 5A also occurs in the constant of segment 2: the "
          "frame may seem to end there.",
          "Frame 4: The tail's first byte 5A also occurs in the constant of segment 5: the "
          "frame may seem to end there."}},
        {"near miss: only the tail's second byte in a constant",
         [](FrameWarningsTest& t) {
             // The constant holds 0A, the second byte of the tail, and only the first byte, 0D, is
             // searched for.
             RecordView r = t.frame(4, "S", kSend, "[STX]", "[CR][LF]");
             t.hex(r, 1, "0A0A");
         },
         {}},
        {"near miss: the byte in an array name or in the hidden text of a null slot",
         [](FrameWarningsTest& t) {
             // The byte is 41. An array's text is its name rather than frame content, and a null
             // slot contributes nothing even when text is left in it.
             RecordView r = t.frame(4, "S", kSend, "[STX]", "[A]");
             r.slot(0).setKind(SegmentKind::ArrayConvert);
             r.slot(0).setText("SDA");
             r.slot(0).setSize(3);
             r.slot(1).setText("AAA");  // kind Null
         },
         {}},
        {"a BCC range past the header",
         [](FrameWarningsTest& t) {
             // The header has one byte, so H[0] is its only valid position and H[1] lies just past
             // it.
             RecordView r = t.frame(1, "S", kSend, "[STX]", "[ETX][BCC]");
             t.bcc(r, 2, {'H', '[', 1, ']', '~', 'T', '[', 0, ']'});
         },
         {"Frame 1: The BCC range H[1]~T[0] reaches outside the frame's header or tail."}},
        {"a BCC range on the BCC itself",
         [](FrameWarningsTest& t) {
             // In this tail T[0] is ETX and T[1] is the BCC, which cannot be part of its own
             // range.
             RecordView r = t.frame(1, "S", kSend, "[STX]", "[ETX][BCC]");
             t.bcc(r, 3, {'H', '[', 0, ']', '~', 'T', '[', 1, ']'});
         },
         {"Frame 1: The BCC range H[0]~T[1] reaches the BCC itself or beyond it."}},
        {"a BCC range that ends before it starts",
         [](FrameWarningsTest& t) {
             // Both ends exist here, so only their order is wrong: H[0], H[1] and T[0] are
             // positions 0, 1 and 2, and the range runs from 2 back to 1.
             RecordView r = t.frame(1, "S", kSend, "[STX][A]", "[ETX][BCC]");
             t.bcc(r, 4, {'T', '[', 0, ']', '~', 'H', '[', 1, ']'});
         },
         {"Frame 1: The BCC range T[0]~H[1] ends before it starts."}},
        {"a BCC range in an area of another letter, not echoed",
         [](FrameWarningsTest& t) {
             // The letter is a control character, so the warning describes the problem without
             // repeating the range text.
             RecordView r = t.frame(1, "S", kSend, "[STX]", "[ETX][BCC]");
             t.bcc(r, 2, {'\x1B', '[', 0, ']', '~', 'T', '[', 0, ']'});
         },
         {"Frame 1: The BCC range names an area other than H (header) or T (tail)."}},
        {"near miss: the last byte before the BCC",
         [](FrameWarningsTest& t) {
             // T[0] is the ETX directly before the BCC, the furthest end a range may have in this
             // tail.
             RecordView r = t.frame(1, "S", kSend, "[STX]", "[ETX][BCC]");
             t.bcc(r, 2, {'H', '[', 0, ']', '~', 'T', '[', 0, ']'});
         },
         {}},
        {"near miss: the same range under Default, which is the module's own",
         [](FrameWarningsTest& t) {
             // Rule 1 is Default, under which the stored range is not used, so even indexes far
             // outside the frame are ignored.
             RecordView r = t.frame(1, "S", kSend, "[STX]", "[ETX][BCC]");
             t.bcc(r, 1, {'H', '[', 9, ']', '~', 'T', '[', 9, ']'});
         },
         {}},
        {"near miss: a range outside a frame whose tail has no BCC",
         [](FrameWarningsTest& t) {
             RecordView r = t.frame(1, "S", kSend, "[STX]", "[ETX]");
             t.bcc(r, 2, {'H', '[', 9, ']', '~', 'T', '[', 9, ']'});
         },
         {}},
        {"near miss: warnings of a record that is not defined are not looked for",
         [](FrameWarningsTest& t) {
             // With a name this record would warn about its empty header and its range; without
             // one it is skipped.
             RecordView r = t.frame(1, "", kReceive, "", "[ETX][BCC]");
             t.bcc(r, 2, {'H', '[', 9, ']', '~', 'T', '[', 9, ']'});
         },
         {}},
    };
    for (const WarningCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework prepares the fixture once per test, not per case. Without this reset,
        // frames from earlier cases would stay in the document and add warnings.
        SetUp();
        c.arrange(*this);
        EXPECT_EQ(texts(), c.lines);
    }
}

TEST_F(FrameWarningsTest, SeveralWarningsOfOneFrameComeInOrder) {
    // One frame meets three conditions: its header is empty, the constant 03 equals the ETX that
    // starts the tail, and H[0] does not exist in an empty header. The order is header, constants,
    // BCC range.
    RecordView r = frame(9, "R", kReceive, "", "[ETX][BCC]");
    hex(r, 1, "03");
    bcc(r, 2, {'H', '[', 0, ']', '~', 'T', '[', 0, ']'});
    EXPECT_EQ(frameWarnings(docs.working, 9, r),
              (std::vector<std::string>{
                  "A receive frame with an empty header: the module cannot tell where it begins.",
                  "The tail's first byte 03[ETX] also occurs in the constant of segment 1: the "
                  "frame may seem to end there.",
                  "The BCC range H[0]~T[0] reaches outside the frame's header or tail.",
              }));
}

TEST_F(FrameWarningsTest, AFrameBeingEditedIsComparedWithFramesOnBothSides) {
    // Frames 2 and 9 lie on either side of record 5 and must both be found. Frame 12 has the same
    // header but is sent, so it must not be.
    frame(2, "A", kReceive, "[STX]", "[ETX]");
    frame(9, "B", kReceive, "[STX]", "[ETX]");
    frame(12, "C", kSend, "[STX]", "[ETX]");
    // Record 5 as the editor would store it; it need not be defined yet.
    std::array<std::uint8_t, kRecordSize> built;
    // The array starts uninitialised, so the whole record is copied before single fields are
    // changed.
    std::ranges::copy(docs.working.record(5).bytes(), built.begin());
    // The view writes into the local array, so the document keeps its old record 5 while the
    // edited one is checked.
    RecordView edited(built.data());
    edited.setTxRx(kReceive);
    std::ranges::copy(parseHeader("[STX]").bytes, edited.header().begin());
    EXPECT_EQ(frameWarnings(docs.working, 5, edited),
              (std::vector<std::string>{
                  "Receive frame 2 has the same header: the module cannot tell the two apart.",
                  "Receive frame 9 has the same header: the module cannot tell the two apart.",
              }));
    // The record's own stored bytes do not count against it.
    frame(5, "OLD", kReceive, "[STX]", "[ETX]");
    EXPECT_EQ(frameWarnings(docs.working, 5, edited).size(), 2u);
}

}  // namespace
}  // namespace tarn
