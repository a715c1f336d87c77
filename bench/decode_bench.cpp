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
#include <string>

#include "cli/terminal_ui.h"
#include "document/frame_file.h"
#include "monitor/capture_buffer.h"
#include "monitor/capture_export.h"
#include "monitor/capture_times.h"
#include "monitor/frame_decoder.h"
#include "seams/silent_ui.h"
#include "support/capture_maker.h"

namespace {

using namespace tarn;

constexpr int kRuns = 7;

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
    test::fillCaptureDocument(docs.working);
    const FrameDecoder lines(docs.working);
    const std::vector<std::uint8_t> bytes = test::makeCapture(docs.working, kCaptureSize);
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
