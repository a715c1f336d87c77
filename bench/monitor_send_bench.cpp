// The send monitor's window capturing a tarn-sim flood on a pseudo-terminal, offscreen:
//   monitor_send_bench [--plain] TARN_SIM BYTES [BAUD [PASS_MS]]   (BAUD 0 or absent: unpaced;
//   PASS_MS: the window's pass on a steady line, 17 ms unless given)
// Prints the bytes sent and captured (and whether they match the generated stream), the
// wall and processor time, the throughput, and how far the painted display lagged behind the
// bytes stored (the worst and the 99th percentile, against one screen refresh). The processor
// time is split: the window's thread (its paint events, and the rest: event loop, showing,
// repaint machinery) and the capture, which is every other thread of the process (the
// reading thread).
// --plain: the editor's window as it is, measured from outside (bench/monitor_cpu_bench.sh):
// no timing of the port's calls or of the paint events, no floor thread; "capturing" is
// printed on standard output when the capture starts.

#include <sys/resource.h>
#include <time.h>

#include <QApplication>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string_view>
#include <thread>
#include <vector>

#include "document/frame_document.h"
#include "link/link_context.h"
#include "monitor/monitor_text_area.h"
#include "monitor/monitor_window.h"
#include "monitor/send_capture_thread.h"
#include "seams/silent_ui.h"
#include "serial/clock.h"
#include "serial/qserial_link_port.h"
#include "sim/sim_server.h"
#include "ui_MONITOR2.h"

namespace {

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Processor time of this thread, to tell the painting apart from the capture.
double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Times the calling thread went to sleep of its own accord: its wake-ups, near enough.
long threadSleeps() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_nvcsw;
}

// Adds up the processor time of the text area's paint events (from the event to the end of
// its paintEvent, which emits painted()).
class PaintTimer : public QObject {
  public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            start_ = threadCpuSeconds();
        }
        return false;
    }
    void painted() {
        if (start_ >= 0) {
            total += threadCpuSeconds() - start_;
            start_ = -1;
        }
    }
    double total = 0;

  private:
    double start_ = -1;
};

std::uint64_t nowUs() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

// The port with the processor time of its reads and waits added up: what the reading thread
// spends on the line itself, apart from its wake-ups and the notices to the window.
class TimedPort : public tarn::QSerialLinkPort {
  public:
    using QSerialLinkPort::QSerialLinkPort;
    int read(std::uint8_t* buffer, int count) override {
        if (!timed) {
            return QSerialLinkPort::read(buffer, count);
        }
        const double t0 = threadCpuSeconds();
        const int n = QSerialLinkPort::read(buffer, count);
        cpu += threadCpuSeconds() - t0;
        return n;
    }
    bool waitReadable(int ms) override {
        if (!timed) {
            return QSerialLinkPort::waitReadable(ms);
        }
        const double t0 = threadCpuSeconds();
        const bool readable = QSerialLinkPort::waitReadable(ms);
        cpu += threadCpuSeconds() - t0;
        return readable;
    }
    bool timed = true;
    double cpu = 0;  // one thread uses the port at a time
};

// Serves the window messages as the editor does.
class ServingUi : public tarn::SilentUi {
  public:
    void serveMessages() override { QCoreApplication::processEvents(QEventLoop::AllEvents); }
    void keepPainted() override {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool plain = argc > 1 && std::string_view(argv[1]) == "--plain";
    if (plain) {
        --argc;
        ++argv;
    }
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: monitor_send_bench [--plain] TARN_SIM BYTES [BAUD [PASS_MS]]\n");
        return 2;
    }
    const QString simPath = argv[1];
    const std::uint32_t bytes = static_cast<std::uint32_t>(std::stoul(argv[2]));
    const unsigned baud = argc > 3 ? static_cast<unsigned>(std::stoul(argv[3])) : 0;
    // How often the window reads a steady line (what a longer pass would save, and cost).
    const std::uint32_t passMs =
        argc > 4 ? static_cast<std::uint32_t>(std::stoul(argv[4])) : tarn::kSendPassMs;

    QProcess sim;
    // More than the buffer holds: what the pseudo-terminal took before Start is emptied then.
    const std::uint32_t sent = bytes + 100'000;
    QStringList args = {QString("--flood=%1").arg(sent)};
    if (baud != 0) {
        args << "--pace" << QString::number(baud);
    }
    sim.start(simPath, args);
    if (!sim.waitForReadyRead(10000)) {
        std::fprintf(stderr, "tarn-sim did not start\n");
        return 1;
    }
    const QString device = QString::fromUtf8(sim.readLine()).trimmed();

    TimedPort port({device.toStdString(), "", "", ""});
    port.timed = !plain;
    tarn::SteadyClock clock;
    ServingUi ui;
    bool busy = false;
    tarn::LinkContext ctx(port, clock, ui, busy);
    // The flood starts at once; the port is opened before the pseudo-terminal fills (4 KiB),
    // and Start empties the queue: what was sent before Start counts as not sent.
    if (!port.open("COM1", tarn::kSendMonitorReceiveQueue, tarn::kSendMonitorTransmitQueue)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(device));
        return 1;
    }
    tarn::MonitorBehaviour behaviour;
    behaviour.kind = tarn::MonitorKind::Send;
    tarn::SendStats stats;
    behaviour.capture = [&](tarn::LinkContext& c, tarn::MonitorSession& s) {
        tarn::runSendCaptureOnThread(c, s, stats, passMs);
        return std::string();
    };
    behaviour.cancel = tarn::cancelSendMonitor;
    tarn::FrameDocument doc;
    tarn::MonitorWindow window(
        nullptr, behaviour, ui,
        [&](const std::function<bool(tarn::LinkContext&)>& ex) { return ex(ctx); }, doc,
        tarn::CaptureBuffer(bytes));
    window.show();

    struct Paint {
        std::uint64_t atUs;
        std::uint32_t shown;
    };
    std::vector<Paint> paints;
    PaintTimer paintTimer;
    if (!plain) {
        window.form().textArea->installEventFilter(&paintTimer);
    }
    QObject::connect(window.form().textArea, &tarn::MonitorTextArea::painted,
                     [&](std::uint32_t shown) {
                         paintTimer.painted();
                         paints.push_back({nowUs(), shown});
                     });

    double wall = 0;
    double cpu = 0;
    double paintCpu = 0;
    double windowCpu = 0;
    long windowSleeps = 0;
    // The machine's floor, measured beside the capture: a thread that does nothing but sleep
    // one pass and wake. On a virtual machine a wake-up alone can cost a good part of what a
    // pass does, and that cost varies with the host.
    std::atomic<bool> floorRuns = baud != 0 && !plain;
    double floorCpu = 0;
    std::thread floor([&] {
        const double start = threadCpuSeconds();
        while (floorRuns) {
            std::this_thread::sleep_for(std::chrono::milliseconds(passMs));
        }
        floorCpu = threadCpuSeconds() - start;
    });
    QTimer::singleShot(0, [&] {
        const double cpu0 = cpuSeconds();
        const double window0 = threadCpuSeconds();
        const long sleeps0 = threadSleeps();
        const double paint0 = paintTimer.total;
        const auto t0 = std::chrono::steady_clock::now();
        // Ends by itself once the buffer is full and shown; a minute of silence also ends it.
        QTimer::singleShot(baud ? 3'600'000 : 120'000, [&] { window.form().stopButton->click(); });
        if (plain) {
            std::printf("capturing\n");
            std::fflush(stdout);
        }
        window.form().startButton->click();
        wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        cpu = cpuSeconds() - cpu0;
        windowCpu = threadCpuSeconds() - window0;
        windowSleeps = threadSleeps() - sleeps0;
        paintCpu = paintTimer.total - paint0;
        QApplication::exit(0);
    });
    QApplication::exec();
    floorRuns = false;
    floor.join();

    const tarn::CaptureBuffer& buffer = window.session().buffer();
    const auto captured = buffer.bytes();
    const std::string got(captured.begin(), captured.end());
    // Lost: compared with the generated stream from the first frame captured on.
    const std::size_t first = got.find('\x02');
    const std::size_t frameSize = tarn::sim::floodBytes(0, 14).size();
    bool exact = false;
    std::uint64_t lost = 0;
    if (first != std::string::npos && got.size() > first + 10) {
        const std::uint64_t frame = std::stoul(got.substr(first + 5, 5));
        const std::string want = tarn::sim::floodBytes(frame * frameSize, got.size() - first);
        exact = want == got.substr(first);
        lost = bytes - got.size();  // the buffer not filled
    }
    // Display lag: for every stored chunk, the first paint that showed all of it.
    std::vector<double> lags;
    std::size_t p = 0;
    for (const tarn::CaptureChunk& c : buffer.chunks()) {
        while (p < paints.size() && paints[p].shown < c.offset + c.length) {
            ++p;
        }
        if (p == paints.size()) {
            break;
        }
        lags.push_back((static_cast<double>(paints[p].atUs) - c.arrivalUs) / 1000.0);
    }
    std::sort(lags.begin(), lags.end());
    const double worst = lags.empty() ? 0 : lags.back();
    const double p99 = lags.empty() ? 0 : lags[lags.size() * 99 / 100];
    const double median = lags.empty() ? 0 : lags[lags.size() / 2];
    std::printf(
        "baud %u  captured %zu into a buffer of %u  from the first frame byte-exact: %s  "
        "lost: %llu\n",
        baud, got.size(), bytes, exact ? "yes" : "NO", static_cast<unsigned long long>(lost));
    cpu -= floorCpu;  // the process without the floor's thread
    std::printf("wall %.2f s  cpu %.3f s  cpu/wall %.2f %%  throughput %.0f bytes/s  passes %u\n",
                wall, cpu, 100.0 * cpu / wall, got.size() / wall, stats.passes);
    const double captureCpu = cpu - windowCpu;
    std::printf(
        "window thread cpu %.3f s (%.2f %% of wall): painting %.3f s (%.2f %%), the rest %.3f s "
        "(%.2f %%); %.1f wake-ups per s\n",
        windowCpu, 100.0 * windowCpu / wall, paintCpu, 100.0 * paintCpu / wall,
        windowCpu - paintCpu, 100.0 * (windowCpu - paintCpu) / wall, windowSleeps / wall);
    std::printf(
        "capture cpu (the other threads) %.3f s (%.2f %% of wall); in it the port's reads and "
        "waits %.3f s (%.2f %%)\n",
        captureCpu, 100.0 * captureCpu / wall, port.cpu, 100.0 * port.cpu / wall);
    if (baud != 0 && !plain) {
        std::printf(
            "beside it, a thread that only sleeps %u ms and wakes: %.3f s (%.2f %% of wall)\n",
            passMs, floorCpu, 100.0 * floorCpu / wall);
    }
    std::printf(
        "paints %zu (%.1f per s)  display lag: worst %.1f ms, 99%% %.1f ms, median %.1f ms, "
        "refresh %d ms\n",
        paints.size(), paints.size() / wall, worst, p99, median,
        window.form().textArea->refreshIntervalMs());
    window.form().cancelButton->click();
    sim.terminate();
    sim.waitForFinished(5000);
    return exact ? 0 : 1;
}
