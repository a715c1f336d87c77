// What waking and painting cost on this machine, apart from any capture: the floors under the
// send monitor's window. One process, one way of passing the time, for S seconds:
//   paint_floor_bench MODE [SECONDS] [PERIOD_MS]
// MODE: sleep    a plain thread that sleeps PERIOD_MS and wakes (no event loop)
//       timer    the window thread's event loop woken by a precise timer, doing nothing
//       notify   a plain thread that sleeps and posts a call to the window thread (two wakes)
//       repaint  a precise timer repainting a small rectangle (3 lines of 20 cells) of a widget
//       update   the same through update() (painted by the event loop)
// Prints the processor time of the whole process as % of one core over the wall time.

#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

class Area : public QWidget {
  public:
    Area() {
        setAttribute(Qt::WA_OpaquePaintEvent);
        resize(640, 420);
    }
    int paints = 0;

  protected:
    void paintEvent(QPaintEvent* e) override {
        ++paints;
        QPainter p(this);
        p.fillRect(e->rect(), (paints & 1) != 0 ? Qt::white : Qt::lightGray);
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: paint_floor_bench sleep|timer|notify|repaint|update [S] [MS]\n");
        return 2;
    }
    const std::string mode = argv[1];
    const int seconds = argc > 2 ? std::stoi(argv[2]) : 20;
    const int periodMs = argc > 3 ? std::stoi(argv[3]) : 17;
    Area area;
    area.show();
    const QRect dirty(2, 2 + 21 * 5, 30 * 20, 21 * 3);
    std::atomic<bool> run = true;
    std::thread worker;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(periodMs);
    int wakes = 0;
    if (mode == "sleep" || mode == "notify") {
        const bool notify = mode == "notify";
        worker = std::thread([&] {
            while (run) {
                std::this_thread::sleep_for(std::chrono::milliseconds(periodMs));
                if (notify) {
                    QMetaObject::invokeMethod(
                        &area, [&] { ++wakes; }, Qt::QueuedConnection);
                }
            }
        });
    } else if (mode == "timer") {
        QObject::connect(&timer, &QTimer::timeout, [&] { ++wakes; });
    } else if (mode == "repaint") {
        QObject::connect(&timer, &QTimer::timeout, [&] { area.repaint(dirty); });
    } else if (mode == "update") {
        QObject::connect(&timer, &QTimer::timeout, [&] { area.update(dirty); });
    } else {
        std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
        return 2;
    }
    double cpu0 = 0;
    QElapsedTimer wall;
    // Measured from a second on, when the window is up.
    QTimer::singleShot(1000, [&] {
        cpu0 = cpuSeconds();
        wall.start();
        area.paints = 0;
        wakes = 0;
        timer.start();
        QTimer::singleShot(seconds * 1000, [&] { QApplication::exit(0); });
    });
    QApplication::exec();
    const double cpu = cpuSeconds() - cpu0;
    const double w = wall.nsecsElapsed() / 1e9;
    run = false;
    if (worker.joinable()) {
        worker.join();
    }
    std::printf("%-8s %s %d ms: %.3f %% of one core over %.0f s (%d paints, %d calls)\n",
                mode.c_str(), qPrintable(QGuiApplication::platformName()), periodMs,
                100.0 * cpu / w, w, area.paints, wakes);
    return 0;
}
