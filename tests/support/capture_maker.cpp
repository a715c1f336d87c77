/*
 * Fills a document with frames that differ in name, header letters and array sizes, then strings
 * randomly chosen frames together into a byte stream and damages a few bytes. One generator,
 * seeded by the caller, makes every random choice in turn, so adding or moving a draw changes all
 * bytes after it.
 */
#include "support/capture_maker.h"

#include <algorithm>
#include <random>
#include <string>

#include "editing/control_names.h"
#include "monitor/frame_decoder.h"

namespace tarn::test {

namespace {

// The bytes of frame `line` with its arrays and BCC filled in.
void appendFrame(std::vector<std::uint8_t>& out, const FrameLine& line, std::mt19937& random) {
    static const char* hex = "0123456789ABCDEF";
    for (const LineField& f : line.fields) {
        // Fixed bytes are copied as they are. Other fields get random characters, so no check
        // value is computed from the bytes before it.
        if (f.fixed()) {
            out.insert(out.end(), f.bytes.begin(), f.bytes.end());
        } else {
            for (std::size_t k = 0; k < f.width; ++k) {
                out.push_back(f.hexDigits ? static_cast<std::uint8_t>(hex[random() % 16])
                                          : static_cast<std::uint8_t>('a' + random() % 26));
            }
        }
    }
}

}  // namespace

void fillCaptureDocument(FrameDocument& doc) {
    for (int i = 0; i < kRecordCount; ++i) {
        RecordView r = doc.record(i);
        clearRecord(r, i % 2 == 0 ? 1 : 2);
        r.setName("F" + std::to_string(i));
        // Both lists are filled with the end mark first, so whatever follows the entries set below
        // ends the list.
        std::fill(r.header().begin(), r.header().end(), kListEnd);
        std::fill(r.tail().begin(), r.tail().end(), kListEnd);
        r.header()[0] = 0x02;
        // The pair tells the frames apart: record 27 gets 'B' and 'b', record 63 gets 'C' and 'l'.
        r.header()[1] = static_cast<std::uint8_t>('A' + i / 26);
        r.header()[2] = static_cast<std::uint8_t>('a' + i % 26);
        r.slot(0).setKind(SegmentKind::ConstAscii);
        r.slot(0).setText("K" + std::to_string(i % 10));
        r.slot(0).setSize(2);
        r.slot(1).setKind(SegmentKind::ArrayConvert);
        r.slot(1).setText("SD" + std::to_string(i));
        r.slot(1).setSize(static_cast<std::uint16_t>(2 + i % 7));
        r.slot(2).setKind(SegmentKind::ArrayNone);
        r.slot(2).setText("RD" + std::to_string(i));
        r.slot(2).setSize(static_cast<std::uint16_t>(4 + i % 13));
        r.tail()[0] = 0x03;
        r.tail()[1] = kBccMarker;
        r.bcc().setDataType(1);
    }
}

// For a size above 0 the document must yield at least one frame, since the choice is taken modulo
// their number.
std::vector<std::uint8_t> makeCapture(const FrameDocument& doc, std::size_t size, unsigned seed) {
    const FrameDecoder lines(doc);
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes;
    while (bytes.size() < size) {
        appendFrame(bytes, lines.frames()[random() % lines.frames().size()], random);
    }
    // The last frame may overshoot the size and is then cut off in the middle.
    bytes.resize(size);
    for (std::size_t k = 0; k < bytes.size(); k += 2000) {
        // Flipping 0x20 always changes the byte, for instance 'A' to 'a'. In a short last block
        // the position wraps: with 5000 bytes, 4000 + 1500 lands on 500.
        bytes[(k + random() % 2000) % bytes.size()] ^= 0x20;
    }
    return bytes;
}

}  // namespace tarn::test
