// The capture decoder on the largest case: a document of 64 frames and a full capture of
// 1,000,000 bytes made of them, one byte in 2,000 changed so that near frames and bytes that
// fit no frame occur too. Times splitting the capture into pieces, and the pieces with every
// field, each the best of several runs. With OUT_DIR it also writes the document
// (decode.frm) and the capture (decode.bin with decode.bin.times) for timing
// `tarn-frame decode` on them (bench/decode_bench.sh).
// Usage: decode_bench [OUT_DIR]

#include <QCoreApplication>
#include <QDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <random>
#include <string>

#include "cli/terminal_ui.h"
#include "document/frame_file.h"
#include "editing/control_names.h"
#include "monitor/capture_buffer.h"
#include "monitor/capture_export.h"
#include "monitor/capture_times.h"
#include "monitor/frame_decoder.h"
#include "seams/silent_ui.h"

namespace {

using namespace tarn;

constexpr int kRuns = 7;

// Frame i: header STX and a letter pair, a constant, a Convert array, a None array, and the
// tail ETX with an ASCII BCC; sizes vary from frame to frame.
void fillDocument(FrameDocument& doc) {
    for (int i = 0; i < kRecordCount; ++i) {
        RecordView r = doc.record(i);
        clearRecord(r, i % 2 == 0 ? 1 : 2);
        r.setName("F" + std::to_string(i));
        std::fill(r.header().begin(), r.header().end(), kListEnd);
        std::fill(r.tail().begin(), r.tail().end(), kListEnd);
        r.header()[0] = 0x02;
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

// The bytes of frame `line` with its arrays and BCC filled in.
void appendFrame(std::vector<std::uint8_t>& out, const FrameLine& line, std::mt19937& random) {
    static const char* hex = "0123456789ABCDEF";
    for (const LineField& f : line.fields) {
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

template <typename F>
double bestMs(F&& run) {
    double best = 1e9;
    for (int k = 0; k < kRuns; ++k) {
        const auto start = std::chrono::steady_clock::now();
        run();
        const auto end = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(end - start).count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Documents docs;
    resetDocument(docs);
    copySavedToWorking(docs);
    fillDocument(docs.working);
    const FrameDecoder lines(docs.working);

    std::mt19937 random(21);
    std::vector<std::uint8_t> bytes;
    while (bytes.size() < kCaptureSize) {
        appendFrame(bytes, lines.frames()[random() % lines.frames().size()], random);
    }
    bytes.resize(kCaptureSize);
    for (std::size_t k = 0; k < bytes.size(); k += 2000) {
        bytes[(k + random() % 2000) % bytes.size()] ^= 0x20;
    }
    // Read in chunks of 64 bytes at 38400 baud, as the send monitor stores a paced line.
    CaptureBuffer buffer;
    for (std::size_t k = 0; k < bytes.size(); k += 64) {
        const std::size_t n = std::min<std::size_t>(64, bytes.size() - k);
        buffer.store({bytes.data() + k, n}, (k + n) * 1'000'000 / 3840);
    }
    const CaptureTimes times(buffer, {38400, 10});

    std::vector<DecodedFrame> pieces;
    const double splitMs = bestMs([&] { pieces = decodeCapture(docs.working, bytes, &times); });
    std::size_t fieldCount = 0;
    const double fieldsMs = bestMs([&] {
        FrameDecoder decoder(docs.working);
        fieldCount = 0;
        for (const DecodedFrame& p : decoder.advance(bytes, true, &times)) {
            fieldCount += decoder.fields(p, bytes).size();
        }
    });
    int counts[4] = {};
    for (const DecodedFrame& p : pieces) {
        ++counts[static_cast<int>(p.kind)];
    }
    std::printf("capture %zu bytes, %d frames in the document\n", bytes.size(),
                static_cast<int>(lines.frames().size()));
    std::printf("pieces %zu: %d frames, %d near, %d cut off, %d no frame; %zu fields\n",
                pieces.size(), counts[0], counts[1], counts[3 - 1], counts[3], fieldCount);
    std::printf("split into pieces: %.1f ms (best of %d)\n", splitMs, kRuns);
    std::printf("pieces and every field: %.1f ms (best of %d; goal 100 ms)\n", fieldsMs, kRuns);

    if (argc > 1) {
        const QDir dir(QString::fromLocal8Bit(argv[1]));
        TerminalUi ui(std::cerr);
        if (!saveFrameFileAt(dir.filePath("decode.frm"), docs, 0, ui)) {
            return 1;
        }
        SilentUi silent;
        ExportOptions o;
        o.line = {38400, 10};
        if (!saveCapture(dir.filePath("decode.bin"), buffer, CaptureFormat::Raw, o, silent)) {
            std::cerr << "decode_bench: cannot write the capture\n";
            return 1;
        }
    }
    return 0;
}
