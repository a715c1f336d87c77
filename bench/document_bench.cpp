// The document passes and files on the largest document: 64 frames of 8 slots.

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QTemporaryDir>

#include "document/document_passes.h"
#include "document/download_image.h"
#include "document/frame_file.h"
#include "seams/silent_ui.h"

namespace {

// Fills every frame and slot of a document, then times three kinds of work on it: the check with
// the layout, building the download image, and a save followed by an open. Each benchmark makes
// its own document before its timed loop, so the filling is not measured.
tarn::Documents fullDocuments() {
    tarn::Documents docs;
    tarn::resetDocument(docs);
    for (int i = 0; i < tarn::kRecordCount; ++i) {
        tarn::RecordView r = docs.saved.record(i);
        r.setName("FRAME" + std::to_string(i));
        for (int j = 0; j < tarn::kSlotCount; ++j) {
            r.slot(j).setKind(tarn::SegmentKind::ArrayConvert);
        }
        r.setResponseName("FRAME0");
    }
    // The loop filled docs.saved, but the check, layout and image benchmarks use docs.working;
    // without this copy they would miss the filled frames.
    tarn::copySavedToWorking(docs);
    return docs;
}

void BM_CheckAndLayout(benchmark::State& state) {
    tarn::Documents docs = fullDocuments();
    tarn::SilentUi ui;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tarn::checkResponseFrames(docs.working, ui));
        // Works on the same document each time, so from the second iteration on both passes meet
        // one already laid out.
        tarn::layoutDocument(docs.working);
    }
}
BENCHMARK(BM_CheckAndLayout);

void BM_BuildDownloadImage(benchmark::State& state) {
    tarn::Documents docs = fullDocuments();
    tarn::layoutDocument(docs.working);
    for (auto _ : state) {
        benchmark::DoNotOptimize(tarn::buildDownloadImage(docs.working));
    }
}
BENCHMARK(BM_BuildDownloadImage);

void BM_SaveAndOpenFrameFile(benchmark::State& state) {
    tarn::Documents docs = fullDocuments();
    QTemporaryDir dir;
    QString path = dir.filePath("bench.frm");
    tarn::SilentUi ui;
    int comPort = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tarn::saveFrameFileAt(path, docs, comPort, ui));
        // Opens the file just written; docs and comPort carry over into the next save.
        benchmark::DoNotOptimize(tarn::openFrameFileAt(path, docs, comPort, ui));
    }
}
BENCHMARK(BM_SaveAndOpenFrameFile);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
