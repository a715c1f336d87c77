// The capture decoder and the times file of a raw capture. The capture is made of the random
// document's own frames (their arrays and BCC places filled from the input), with stray and
// changed bytes between and inside them. Properties: the pieces cover every byte once, in
// order; a frame fits its layout; reading the capture in random steps gives the pieces of the
// whole; every field lies inside the capture; a times file is accepted only when its chunks
// cover the capture's bytes exactly.

#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include "fuzz/memory_line.h"
#include "fuzz/random_document.h"
#include "fuzz/reached.h"
#include "monitor/capture_export.h"
#include "monitor/frame_decoder.h"

using namespace tarn;
using namespace tarn::fuzz;

namespace {

Reached reached("fuzz_capture_decoder");

std::vector<std::uint8_t> captureOf(FuzzedDataProvider& in, const FrameDecoder& decoder) {
    std::vector<std::uint8_t> bytes;
    const int pieces = in.ConsumeIntegralInRange(0, 40);
    for (int k = 0; k < pieces && bytes.size() < 20000; ++k) {
        const int what = in.ConsumeIntegralInRange(0, 3);
        if (what == 0 || decoder.frames().empty()) {
            const std::string stray = in.ConsumeBytesAsString(in.ConsumeIntegralInRange(0, 8));
            bytes.insert(bytes.end(), stray.begin(), stray.end());
            continue;
        }
        const FrameLine& line =
            decoder
                .frames()[in.ConsumeIntegralInRange<std::size_t>(0, decoder.frames().size() - 1)];
        if (line.length > 4096) {
            continue;  // damaged sizes: keep each run short
        }
        const std::size_t start = bytes.size();
        for (const LineField& f : line.fields) {
            if (f.fixed()) {
                bytes.insert(bytes.end(), f.bytes.begin(), f.bytes.end());
            } else {
                for (std::size_t b = 0; b < f.width; ++b) {
                    bytes.push_back(in.ConsumeIntegral<std::uint8_t>());
                }
            }
        }
        if (what == 2 && bytes.size() > start) {  // one byte changed
            bytes[start + in.ConsumeIntegralInRange<std::size_t>(0, bytes.size() - start - 1)] ^=
                in.ConsumeIntegralInRange<std::uint8_t>(1, 255);
        }
        if (what == 3 && bytes.size() > start) {  // cut short
            bytes.resize(start + in.ConsumeIntegralInRange<std::size_t>(0, bytes.size() - start));
        }
    }
    return bytes;
}

void checkPieces(const FrameDecoder& decoder, const std::vector<DecodedFrame>& pieces,
                 std::span<const std::uint8_t> bytes) {
    std::uint32_t at = 0;
    for (const DecodedFrame& p : pieces) {
        require(p.offset == at && p.length > 0, "the pieces cover every byte once, in order");
        at = p.end();
        if (p.kind == PieceKind::Frame) {
            const FrameLine* line = decoder.lineOf(p.record);
            require(line != nullptr && p.length == line->length, "a frame has its layout's length");
            reached("frame");
        }
        if (p.kind == PieceKind::Near) {
            require(p.nearAt >= p.offset && p.nearAt <= p.end(), "a near frame differs inside it");
            reached("near");
        }
        if (p.kind == PieceKind::Cut) {
            require(p.end() == bytes.size(), "a cut-off frame ends with the capture");
            reached("cut off");
        }
        for (const DecodedField& f : decoder.fields(p, bytes)) {
            require(f.bytes.size() <= f.width || f.kind == FieldKind::Extra,
                    "a field holds at most its width");
            // A field the piece ends before keeps its place on the layout, with no bytes.
            require(f.bytes.empty() || f.offset + f.bytes.size() <= p.end(),
                    "a field's bytes lie inside its piece");
            if (p.kind == PieceKind::Frame && !f.expected.empty()) {
                require(!f.differsAt, "a frame's constants and tail match");
            }
        }
    }
    require(at == bytes.size(), "the pieces reach the end of the capture");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const FrameDocument doc = randomDocument(in);
    FrameDecoder whole(doc);
    const std::vector<std::uint8_t> bytes = captureOf(in, whole);
    const std::vector<DecodedFrame> pieces = whole.advance(bytes, true);
    checkPieces(whole, pieces, bytes);

    // The same capture read in random steps.
    FrameDecoder steps(doc);
    std::vector<DecodedFrame> stepped;
    std::size_t n = 0;
    while (n < bytes.size()) {
        n = std::min(bytes.size(), n + in.ConsumeIntegralInRange<std::size_t>(1, 64));
        for (DecodedFrame& d : steps.advance(std::span(bytes).first(n), false)) {
            stepped.push_back(std::move(d));
        }
    }
    for (DecodedFrame& d : steps.advance(bytes, true)) {
        stepped.push_back(std::move(d));
    }
    require(stepped == pieces, "reading in steps gives the pieces of the whole");

    // A times file for the capture, from the rest of the input.
    const std::string text = in.ConsumeRemainingBytesAsString();
    std::string why;
    if (const auto read = parseTimesFile(text, bytes.size(), why)) {
        std::uint64_t covered = 0;
        for (const CaptureChunk& c : read->chunks) {
            require(c.offset == covered && c.length > 0, "chunks follow on each other");
            covered += c.length;
        }
        require(covered == bytes.size(), "the chunks cover the capture");
        reached("times accepted");
    } else {
        require(!why.empty(), "a refused times file says why");
    }
    return 0;
}
