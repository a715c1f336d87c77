// The capture read in a document's frames: which pieces the bytes make (frames, near frames,
// cut-off frames, bytes that fit no frame) and each piece's fields.

#include "monitor/frame_decoder.h"

#include <gtest/gtest.h>

#include "monitor/capture_times.h"
#include "support/frame_specs.h"

namespace tarn::test {
namespace {

using K = PieceKind;

// ACK: one byte. POLL: every kind of constant and a Convert array, an ASCII BCC (2 bytes).
// DATA: a None array, a hex constant, a Hex BCC (1 byte), an immediate response. DATX: a
// longer header beginning like DATA's. BARE: no header, so it is never found.
FrameDocument decoderDocument() {
    // The frame lengths used in the tables follow from these layouts: ACK 1 byte, POLL 2 + 2 + 4 +
    // 1 + 2 = 11, DATA 2 + 3 + 1 + 1 + 1 = 8 and DATX 3 + 1 + 1 = 5. Changing a segment here
    // shifts the offsets expected by nearly every test below.
    FrameDocument doc;
    putFrame(doc, 0, {"ACK", 1, "[ACK]", {}, ""});
    // The Convert array holds 2 bytes but takes 4 on the line, as each byte is sent as two hex
    // digits.
    putFrame(doc, 3,
             {"POLL",
              1,
              "[STX][P]",
              {{SegmentKind::ConstAscii, "AB"}, {SegmentKind::ArrayConvert, "SD1", 2}},
              "[ETX][BCC]"});
    // The BCC comes before the CR here, whereas in POLL it follows the ETX, so both orders of tail
    // and BCC are covered.
    putFrame(doc, 5,
             {"DATA",
              2,
              "[STX][D]",
              {{SegmentKind::ArrayNone, "RD1", 3}, {SegmentKind::ConstHex, "1E"}},
              "[BCC][CR]",
              2,
              2,
              "ACK"});
    putFrame(doc, 6, {"DATX", 2, "[STX][D][X]", {{SegmentKind::ArrayNone, "RD2", 1}}, "[CR]"});
    putFrame(doc, 9, {"BARE", 1, "", {{SegmentKind::ConstAscii, "Q"}}, "[ETX]"});
    return doc;
}

// The parts of a piece a table compares.
struct Piece {
    K kind;
    // The record number of the matched frame, or -1 for bytes that fit no frame.
    int record;
    std::uint32_t offset;
    std::uint32_t length;
    // The place where a near frame first departs from its layout. For other kinds the tables leave
    // it 0 and expected empty, so the comparison also checks that the decoder sets neither.
    std::uint32_t nearAt = 0;
    // The byte the layout wanted at nearAt. It stays empty where no single byte is required, as
    // when an array is broken off by the next header.
    std::optional<std::uint8_t> expected = std::nullopt;

    friend bool operator==(const Piece&, const Piece&) = default;
};

// GoogleTest prints the pieces through this operator when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Piece& p) {
    os << pieceKindName(p.kind) << " " << p.record << " at " << p.offset << "+" << p.length;
    if (p.kind == K::Near) {
        os << " near " << p.nearAt;
        if (p.expected) {
            // Without the cast the stream would print the byte as a character, and a control code
            // would be unreadable.
            os << " expected " << int(*p.expected);
        }
    }
    return os;
}

std::vector<Piece> piecesOf(const std::vector<DecodedFrame>& frames) {
    std::vector<Piece> out;
    for (const DecodedFrame& f : frames) {
        out.push_back({f.kind, f.record, f.offset, f.length, f.nearAt, f.expected});
    }
    return out;
}

// The literal is broken before 3F because those two characters are hex digits and would be read as
// part of the \x03 escape.
const std::string kPoll =
    "\x02PAB0102\x03"
    "3F";  // 11 bytes
// The D is kept apart from \x02 for the same reason: it is a hex digit.
const std::string kData =
    "\x02"
    "Dxyz\x1E\x55\r";  // 8 bytes
const std::string kAck = "\x06";

struct SplitCase {
    const char* what;
    std::string capture;
    // The expected pieces cover the capture without gaps: each begins where the one before it
    // ends.
    std::vector<Piece> pieces;
};

// A whole frame wins over a near one, and a longer header is tried before a shorter one. When
// nothing fits, the frame that matches furthest is named as near: for DXyz with a wrong last byte,
// DATX fails at 4 and DATA only at 7, so DATA is chosen. A near frame ends with its tail and BCC
// if the tail is found, at the next header if that comes first, and otherwise after the frame's
// own length.
std::vector<SplitCase> splitCases() {
    // In the case with an array one byte short, the array takes the four bytes 010 and ETX, so the
    // tail is missed at offset 8, where a '3' stands. The ETX at 7 still marks the end, and with
    // two BCC characters the near frame has 10 bytes. The BCC's value plays no part in the split:
    // DATA frames ending in 55 and in 11 are both whole frames here.
    return {
        {"a frame with a constant, a Convert array and an ASCII BCC",
         kPoll,
         {{K::Frame, 3, 0, 11}}},
        {"a frame with a None array, a hex constant and a Hex BCC", kData, {{K::Frame, 5, 0, 8}}},
        {"a frame of its header alone", kAck, {{K::Frame, 0, 0, 1}}},
        {"the longer header is tried first",
         "\x02"
         "DX9\r",
         {{K::Frame, 6, 0, 5}}},
        {"a longer header whose frame does not fit gives way to one that does",
         "\x02"
         "DXyz\x1E\x11\r",
         {{K::Frame, 5, 0, 8}}},
        {"frames back to back",
         kPoll + kAck + kData,
         {{K::Frame, 3, 0, 11}, {K::Frame, 0, 11, 1}, {K::Frame, 5, 12, 8}}},
        {"bytes that fit no frame before, between and after frames",
         "zz" + kPoll + "q\x03" + kAck + "!",
         {{K::NoFrame, -1, 0, 2},
          {K::Frame, 3, 2, 11},
          {K::NoFrame, -1, 13, 2},
          {K::Frame, 0, 15, 1},
          {K::NoFrame, -1, 16, 1}}},
        {"a constant that differs: near, up to its tail",
         "\x02PAC0102\x03"
         "3F",
         {{K::Near, 3, 0, 11, 3, 'B'}}},
        {"an array one byte short: near, ending with its tail, the next frame found",
         "\x02PAB010\x03"
         "3F" +
             kAck,
         {{K::Near, 3, 0, 10, 8, 0x03}, {K::Frame, 0, 10, 1}}},
        {"an array one byte long: near, up to the tail after it",
         "\x02PAB01020\x03"
         "3F",
         {{K::Near, 3, 0, 12, 8, 0x03}}},
        {"a header and then garbage: near over the frame's length",
         "\x02Pxx" + std::string(30, 'z'),
         {{K::Near, 3, 0, 11, 2, 'A'}, {K::NoFrame, -1, 11, 23}}},
        {"a near frame ends where another frame's header begins",
         "\x02PAx" + kData,
         {{K::Near, 3, 0, 4, 3, 'B'}, {K::Frame, 5, 4, 8}}},
        {"near the frame that fits longest",
         "\x02"
         "DXyz\x1E\x55\n",
         {{K::Near, 5, 0, 8, 7, '\r'}}},
        {"a frame cut off by the end of the capture", "\x02PAB01", {{K::Cut, 3, 0, 6}}},
        {"a frame cut off by another frame's header: near, ending there",
         "\x02PAB" + kAck,
         {{K::Near, 3, 0, 4, 4}, {K::Frame, 0, 4, 1}}},
        {"a frame without a header is never found", "Q\x03", {{K::NoFrame, -1, 0, 2}}},
        {"nothing captured", "", {}},
    };
}

TEST(FrameDecoderTest, SplitsTheCaptureIntoPieces) {
    const FrameDocument doc = decoderDocument();
    for (const SplitCase& c : splitCases()) {
        EXPECT_EQ(piecesOf(decodeCapture(doc, bytesOf(c.capture))), c.pieces) << c.what;
    }
}

TEST(FrameDecoderTest, ReadingAsTheBytesComeGivesTheSamePieces) {
    const FrameDocument doc = decoderDocument();
    for (const SplitCase& c : splitCases()) {
        const std::vector<std::uint8_t> all = bytesOf(c.capture);
        FrameDecoder decoder(doc);
        std::vector<DecodedFrame> pieces;
        // The decoder is handed the whole capture so far on every call, not just the new byte.
        // Starting at 0 covers a call with no bytes, and the last round passes all of them while
        // more could still come.
        for (std::size_t n = 0; n <= all.size(); ++n) {
            for (DecodedFrame& d : decoder.advance(std::span(all).first(n), false)) {
                pieces.push_back(std::move(d));
            }
        }
        // Passing true says that the capture has ended, which releases pieces still held back,
        // such as a cut-off frame.
        for (DecodedFrame& d : decoder.advance(all, true)) {
            pieces.push_back(std::move(d));
        }
        EXPECT_EQ(piecesOf(pieces), c.pieces) << c.what;
    }
}

TEST(FrameDecoderTest, AWholeFrameIsSettledAsSoonAsItsLastByteIsIn) {
    const FrameDocument doc = decoderDocument();
    FrameDecoder decoder(doc);
    const std::vector<std::uint8_t> bytes = bytesOf(kPoll + kData);
    // Ten of POLL's 11 bytes are in; the second BCC character is missing, so nothing is handed out
    // yet.
    EXPECT_TRUE(decoder.advance(std::span(bytes).first(10), false).empty());
    EXPECT_EQ(piecesOf(decoder.advance(std::span(bytes).first(11), false)),
              (std::vector<Piece>{{K::Frame, 3, 0, 11}}));
    // The position stands behind the last settled piece, so the next call goes on there and does
    // not report POLL again.
    EXPECT_EQ(decoder.position(), 11u);
    // A cut-off frame waits for the end: more bytes could complete it.
    EXPECT_TRUE(decoder.advance(std::span(bytes).first(15), false).empty());
    // Of DATA only 4 of 8 bytes are in, from 11 to 14. Its third byte is x, not X, which rules out
    // DATX.
    EXPECT_EQ(piecesOf(decoder.advance(std::span(bytes).first(15), true)),
              (std::vector<Piece>{{K::Cut, 5, 11, 4}}));
    // After a restart the decoder reads from the first byte again, so both frames are reported
    // anew.
    decoder.restart();
    EXPECT_EQ(decoder.advance(bytes, true).size(), 2u);
}

TEST(FrameDecoderTest, PiecesNameTheirFrameDirectionAndTime) {
    const FrameDocument doc = decoderDocument();
    const std::vector<std::uint8_t> bytes = bytesOf("zz" + kData);
    // Two chunks read at 1 s and 2 s on a 9600-baud line (1041.67 us a character).
    const std::vector<CaptureChunk> chunks = {{0, 4, 1'000'000}, {4, 6, 2'000'000}};
    const CaptureTimes times(chunks, {9600, 10}, 1'700'000'000'000'000);
    const std::vector<DecodedFrame> pieces = decodeCapture(doc, bytes, &times);
    ASSERT_EQ(pieces.size(), 2u);
    // The first piece starts with the first of 4 characters read at 1 s, so it began 4 * 1041.67 =
    // 4167 us earlier.
    EXPECT_EQ(pieces[0].timeUs, 1'700'000'000'000'000 + 1'000'000 - 4167);
    EXPECT_EQ(pieces[1].name, "DATA");
    EXPECT_EQ(pieces[1].txRx, 2);
    // DATA starts at offset 2, with two characters left in the first chunk, so it began 2083 us
    // before 1 s. That its other bytes came with the second chunk does not matter.
    EXPECT_EQ(pieces[1].timeUs, 1'700'000'000'000'000 + 1'000'000 - 2083);
    EXPECT_EQ(pieceLabel(pieces[0]), "no frame");
    EXPECT_EQ(pieceLabel(pieces[1]), "5 DATA");
    // Only the kind is changed in this copy, which shows that the label's wording depends on it.
    DecodedFrame other = pieces[1];
    other.kind = K::Near;
    EXPECT_EQ(pieceLabel(other), "near 5 DATA");
    other.kind = K::Cut;
    EXPECT_EQ(pieceLabel(other), "5 DATA (cut off)");
}

// The parts of a field a table compares.
struct Field {
    FieldKind kind;
    std::string label;
    std::uint32_t offset;
    std::string bytes;
    // Set where a fixed field departs from the layout or is missing; empty when the field matches.
    std::optional<std::uint32_t> differsAt = std::nullopt;
    // The bytes that hex digits stand for, so 0102 gives 01 02. It is empty for fields that are
    // not sent as hex digits and for those with a character that is none.
    std::string value = {};
    std::optional<std::uint32_t> notHexAt = std::nullopt;

    friend bool operator==(const Field&, const Field&) = default;
};

std::ostream& operator<<(std::ostream& os, const Field& f) {
    os << f.label << " at " << f.offset << " [" << f.bytes << "]";
    if (f.differsAt) {
        os << " differs at " << *f.differsAt;
    }
    if (f.notHexAt) {
        os << " not hex at " << *f.notHexAt;
    }
    return os << " value [" << f.value << "]";
}

// Decodes the capture as finished, so near and cut-off pieces are settled too, then returns the
// fields of one piece in comparable form.
std::vector<Field> fieldsOf(const FrameDocument& doc, std::string_view capture, std::size_t piece) {
    FrameDecoder decoder(doc);
    const std::vector<std::uint8_t> bytes = bytesOf(capture);
    const std::vector<DecodedFrame> pieces = decoder.advance(bytes, true);
    std::vector<Field> out;
    // A piece that does not exist gives an empty list, so the mismatch shows up in the comparison
    // and not as a read past the end.
    if (piece >= pieces.size()) {
        return out;
    }
    // The pieces carry offsets into the capture, so the fields must be read from the same bytes
    // that were decoded.
    for (const DecodedField& d : decoder.fields(pieces[piece], bytes)) {
        out.push_back({d.kind, d.label, d.offset, std::string(d.bytes.begin(), d.bytes.end()),
                       d.differsAt, std::string(d.value.begin(), d.value.end()), d.notHexAt});
    }
    return out;
}

// The break after \xD7 keeps the 2 from being taken as a third hex digit of the escape.
const std::string kSd1 =
    "SD1 \xD7"
    "2 Convert: 4 bytes";
const std::string kPollBcc = "BCC Default, ASCII: 2 bytes";

struct FieldCase {
    const char* what;
    std::string capture;
    std::size_t piece;
    std::vector<Field> fields;
};

TEST(FrameDecoderTest, FieldsOfEveryKind) {
    const FrameDocument doc = decoderDocument();
    // Fields stay at their layout positions even in a near frame. In the case with AC for AB, the
    // tail is still read at 8 and finds '0', the BCC takes ETX and '3' at 9 and 10, and the F left
    // at 11 becomes an extra field. In a cut-off frame, unreached fields are listed with no bytes,
    // and a half-received array still gives the value of the digits it has. Hex digits may be
    // lower case, so 3f reads as 3F.
    const std::vector<FieldCase> cases = {
        {"a Convert array and an ASCII BCC with valid hex digits",
         kPoll,
         0,
         {{FieldKind::Header, "Header", 0, "\x02P"},
          {FieldKind::Constant, "Constant", 2, "AB"},
          {FieldKind::Array, kSd1, 4, "0102", std::nullopt, "\x01\x02"},
          {FieldKind::Tail, "Tail", 8, "\x03"},
          {FieldKind::Bcc, kPollBcc, 9, "3F", std::nullopt, "\x3F"}}},
        {"a Convert array whose characters are not all hex digits",
         "\x02PAB01g2\x03"
         "3f",
         0,
         {{FieldKind::Header, "Header", 0, "\x02P"},
          {FieldKind::Constant, "Constant", 2, "AB"},
          {FieldKind::Array, kSd1, 4, "01g2", std::nullopt, "", 6},
          {FieldKind::Tail, "Tail", 8, "\x03"},
          {FieldKind::Bcc, kPollBcc, 9, "3f", std::nullopt, "\x3F"}}},
        {"a None array, a hex constant, a Hex BCC and the immediate response",
         kData,
         0,
         {{FieldKind::Header, "Header", 0,
           "\x02"
           "D"},
          {FieldKind::Array,
           "RD1 \xD7"
           "3 None: 3 bytes",
           2, "xyz"},
          {FieldKind::Constant, "Constant", 5, "\x1E"},
          {FieldKind::Bcc, "BCC SUM 1, Hex: 1 byte", 6, "\x55"},
          {FieldKind::Tail, "Tail", 7, "\r"},
          {FieldKind::Response, "Immediate response", 8, ""}}},
        {"a near frame: the constant that differs, the bytes past the layout",
         "\x02PAC01020\x03"
         "3F",
         0,
         {{FieldKind::Header, "Header", 0, "\x02P"},
          {FieldKind::Constant, "Constant", 2, "AC", 3u},
          {FieldKind::Array, kSd1, 4, "0102", std::nullopt, "\x01\x02"},
          {FieldKind::Tail, "Tail", 8, "0", 8u},
          {FieldKind::Bcc, kPollBcc, 9,
           "\x03"
           "3",
           std::nullopt, "", 9},
          {FieldKind::Extra, "Extra bytes", 11, "F"}}},
        {"a cut-off frame: the fields the capture does not reach are missing",
         "\x02PAB01",
         0,
         {{FieldKind::Header, "Header", 0, "\x02P"},
          {FieldKind::Constant, "Constant", 2, "AB"},
          {FieldKind::Array, kSd1, 4, "01", std::nullopt, "\x01"},
          {FieldKind::Tail, "Tail", 8, "", 8u},
          {FieldKind::Bcc, kPollBcc, 9, ""}}},
        {"bytes that fit no frame have no fields", "zz", 0, {}},
    };
    for (const FieldCase& c : cases) {
        EXPECT_EQ(fieldsOf(doc, c.capture, c.piece), c.fields) << c.what;
    }
}

TEST(FrameDecoderTest, TheImmediateResponseNamesItsRecord) {
    FrameDocument doc = decoderDocument();
    FrameDecoder decoder(doc);
    const std::vector<std::uint8_t> bytes = bytesOf(kData);
    // The piece is taken with at(), so a capture that gave no piece would throw instead of reading
    // past the end.
    const auto fields = decoder.fields(decoder.advance(bytes, true).at(0), bytes);
    ASSERT_EQ(fields.back().kind, FieldKind::Response);
    EXPECT_EQ(fields.back().response, "ACK");
    // ACK is stored as record 0, so 0 is a real result here and only -1 means that no frame has
    // the name.
    EXPECT_EQ(fields.back().responseRecord, 0);
    // A name no frame has.
    doc.record(5).setResponseName("NOPE");
    // A new decoder is built after the name has changed, so the check does not depend on what the
    // first one kept.
    FrameDecoder other(doc);
    const auto missing = other.fields(other.advance(bytes, true).at(0), bytes);
    EXPECT_EQ(missing.back().response, "NOPE");
    EXPECT_EQ(missing.back().responseRecord, -1);
}

TEST(FrameDecoderTest, FramesAreTriedLongestHeaderFirstThenByRecord) {
    FrameDocument doc = decoderDocument();
    // A second frame with POLL's header and layout: the lower record number wins.
    putFrame(doc, 1,
             {"POLL2",
              1,
              "[STX][P]",
              {{SegmentKind::ConstAscii, "AB"}, {SegmentKind::ArrayConvert, "SD9", 2}},
              "[ETX][BCC]"});
    FrameDecoder decoder(doc);
    std::vector<int> order;
    for (const FrameLine& line : decoder.frames()) {
        order.push_back(line.record);
    }
    // Header lengths decide first: DATX has 3 bytes, then records 1, 3 and 5 with 2 each in record
    // order, then ACK with 1.
    EXPECT_EQ(order, (std::vector<int>{6, 1, 3, 5, 0}));  // BARE has no header
    EXPECT_EQ(decodeCapture(doc, bytesOf(kPoll)).at(0).record, 1);
}

TEST(FrameDecoderTest, AMillionBytesOfHeadersWithoutFramesStayLinear) {
    // Headers everywhere, frames nowhere: every near frame ends at the next header.
    const FrameDocument doc = decoderDocument();
    std::string capture;
    while (capture.size() < 1'000'000) {
        // Each round adds POLL's header and four dots, 6 bytes, so POLL's 11 bytes never fit
        // before the next header.
        capture += "\x02P....";
    }
    const auto pieces = decodeCapture(doc, bytesOf(capture));
    // Each group of 6 bytes must come out as a piece of its own; the loop stops at 1,000,002
    // bytes, which makes 166,667 pieces.
    ASSERT_EQ(pieces.size(), capture.size() / 6);
    // The first dot at offset 2 stands where the constant's A belongs, and the piece is cut to 6
    // bytes by the header that follows.
    EXPECT_EQ(piecesOf({pieces.front()}), (std::vector<Piece>{{K::Near, 3, 0, 6, 2, 'A'}}));
}

}  // namespace
}  // namespace tarn::test
