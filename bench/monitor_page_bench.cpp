// Painting the monitor's View page offscreen: one page, and paging through all 2,500 pages of
// a full capture (Next, then the page drawn), each paint rendered into an image.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "monitor/capture_buffer.h"
#include "monitor/monitor_text_area.h"
#include "monitor/page_view.h"

namespace {

// Times the text area drawing pages of a full capture into an image. The buffer is built on first
// use and shared by the benchmarks; each run attaches it to its own text area, sizes the area, and
// only then creates an image to match. The single-page runs choose their page once, while the
// paging run changes it before each render.
tarn::CaptureBuffer& fullBuffer() {
    static tarn::CaptureBuffer buffer = [] {
        tarn::CaptureBuffer b;
        std::vector<std::uint8_t> bytes(tarn::kCaptureSize);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            // The cast keeps the product modulo 256: i = 37 gives 259, stored as 3. As 7 is odd,
            // each run of 256 bytes holds every value once.
            bytes[i] = static_cast<std::uint8_t>(i * 7);  // every byte value, names included
        }
        b.store(bytes, 0);
        return b;
    }();
    return buffer;
}

void paintOnePage(benchmark::State& state, tarn::DisplayMode mode) {
    tarn::MonitorTextArea area;
    area.setBuffer(&fullBuffer());
    area.resize(area.sizeHint());
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    // Chosen before the loop, at offset 493,600, so only the render is timed.
    area.showPage(400 * 1234, tarn::kCaptureSize, mode);
    for (auto _ : state) {
        area.render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
}

void BM_PaintViewPageAscii(benchmark::State& state) {
    paintOnePage(state, tarn::DisplayMode::Ascii);
}
void BM_PaintViewPageHex(benchmark::State& state) {
    paintOnePage(state, tarn::DisplayMode::Hex);
}

void BM_PageThroughAllPages(benchmark::State& state) {
    tarn::MonitorTextArea area;
    area.setBuffer(&fullBuffer());
    area.resize(area.sizeHint());
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // The second condition admits the last page, where start + kPageBytes equals the capture
        // size; the break below ends the pass once that page is drawn.
        for (std::uint32_t start = 0; tarn::canPageNext(start, tarn::kCaptureSize) ||
                                      start + tarn::kPageBytes == tarn::kCaptureSize;
             start += tarn::kPageBytes) {
            area.showPage(start, tarn::kCaptureSize, tarn::DisplayMode::Hex);
            area.render(&image);
            if (start + tarn::kPageBytes >= tarn::kCaptureSize) {
                break;
            }
        }
        benchmark::DoNotOptimize(image.bits());
    }
}

BENCHMARK(BM_PaintViewPageAscii)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintViewPageHex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageThroughAllPages)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin while QApplication is constructed, so this must be set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
