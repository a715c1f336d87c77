// A response reader waiting out its whole time limit on a real port (a pseudo-terminal
// whose far end never answers). The reader must sleep in the port, not spin: compare the
// CPU column with the wall-clock Time column.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <QCoreApplication>
#include <cstdlib>

#include "link/link_codec.h"
#include "link/link_context.h"
#include "link/response.h"
#include "seams/silent_ui.h"
#include "serial/clock.h"
#include "serial/qserial_link_port.h"

namespace {

void BM_ResponseReaderFullWait(benchmark::State& state) {
    const auto limit = static_cast<std::uint32_t>(state.range(0));
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    tarn::QSerialLinkPort port(tarn::PortOverrides{::ptsname(master), "", "", ""});
    if (!port.open("COM1", tarn::kLinkReceiveQueue, tarn::kLinkTransmitQueue)) {
        state.SkipWithError("cannot open the pseudo-terminal");
        ::close(master);
        return;
    }
    tarn::SteadyClock clock;
    tarn::SilentUi ui;
    bool busy = false;
    tarn::LinkContext ctx(port, clock, ui, busy);
    int timeOuts = 0;
    for (auto _ : state) {
        tarn::sendRequestFrame(port, tarn::stopBody(0, 232));
        auto r = tarn::readResponse(ctx, limit, tarn::kShortKeep);
        timeOuts += r ? 0 : 1;
        benchmark::DoNotOptimize(r);
    }
    state.counters["timeOuts"] = timeOuts;
    port.close();
    ::close(master);
}
BENCHMARK(BM_ResponseReaderFullWait)->Arg(1000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResponseReaderFullWait)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
