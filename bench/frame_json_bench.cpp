// The JSON text form on the largest document: 64 frames of 8 slots each.

#include <benchmark/benchmark.h>

#include "editing/frame_json.h"
#include "editing/segment_editor_state.h"
#include "seams/silent_ui.h"

namespace {

// Fills the frames through the segment editor's open, edit and store steps, then times turning
// that document into JSON text and back. The export benchmark reuses one document; the import
// benchmark exports once beforehand and parses the same text each time.
tarn::FrameDocument fullDocument() {
    tarn::Documents docs;
    tarn::resetDocument(docs);
    tarn::copySavedToWorking(docs);
    tarn::SilentUi ui;
    for (int i = 0; i < tarn::kRecordCount; ++i) {
        tarn::SegmentEditorState e = tarn::openSegmentEditor(docs.working, i);
        e.name = "FRAME" + std::to_string(i);
        e.header = "[STX][ETX][EOT][ACK][NAK][SOH][ENQ][BEL]";
        e.tail = "[CR][LF][BCC]";
        for (int n = 1; n <= tarn::kSlotCount; ++n) {
            // Slots count from 1 but the array from 0, so slot 8 is segments[7]. Slots 1 to 4
            // become arrays SD1 to SD4, slots 5 to 8 constants CONSTANT5 to CONSTANT8.
            tarn::SegmentControls& c = e.segments[n - 1];
            if (n <= 4) {
                tarn::selectSegmentType(e, n, tarn::kTypeArray);
                c.text = "SD" + std::to_string(n);
                c.sizeText = "10";
            } else {
                tarn::selectSegmentType(e, n, tarn::kTypeConst);
                c.firstChecked = false;
                c.secondChecked = true;
                c.text = "CONSTANT" + std::to_string(n);
            }
        }
        e.bcc.rule = 3;
        // A refused frame stops the program, so no timing can come from a partly filled document.
        if (!tarn::storeEditedFrame(e, docs.working, i, ui)) {
            std::abort();
        }
    }
    return docs.working;
}

void BM_Export(benchmark::State& state) {
    tarn::FrameDocument doc = fullDocument();
    for (auto _ : state) {
        benchmark::DoNotOptimize(tarn::exportFrameJson(doc, 0));
    }
}
BENCHMARK(BM_Export);

void BM_Import(benchmark::State& state) {
    std::string text = tarn::exportFrameJson(fullDocument(), 0);
    tarn::SilentUi ui;
    for (auto _ : state) {
        // Each import starts from a new document; constructing it counts in the measured time.
        tarn::FrameDocument doc;
        int comPort = 0;
        if (!tarn::importFrameJson(text, doc, comPort, ui)) {
            state.SkipWithError("import failed");
        }
        benchmark::DoNotOptimize(doc);
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_Import);

}  // namespace

BENCHMARK_MAIN();
