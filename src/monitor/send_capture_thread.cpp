#include "monitor/send_capture_thread.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "link/link_context.h"
#include "monitor/monitor_session.h"

namespace tarn {

namespace {

// Who reads the line now.
enum class Reader { Window, Thread };

}  // namespace

void runSendCaptureOnThread(LinkContext& ctx, MonitorSession& session, SendStats& stats,
                            std::uint32_t passMs, std::uint32_t watchMs) {
    ExchangeGuard guard(ctx);
    if (!guard) {
        session.stopFlag = true;
        return;
    }
    beginSendCapture(ctx, session);

    // The hand-over. Every read and store (the port, the clock, the buffer's bytes from the
    // count on, its chunk list, `stats`, `chunk`) happens under `lock`, by whichever thread
    // `reader` names, or by the watching thread when the window is late; the one exception,
    // the reading thread's wait for the next byte, happens only while `reader` is Thread,
    // when the window's thread leaves the port alone. The window's thread shows only the bytes
    // below a count it loaded (the buffer publishes the count after the bytes). What the
    // reading thread wrote is the window's once `readerDone` is seen.
    std::mutex lock;
    std::condition_variable wake;
    Reader reader = Reader::Thread;
    bool stop = false;
    SendPass failed;  // the pass on which the line failed
    std::vector<std::uint8_t> chunk(kSendMonitorReadSize);
    std::atomic<bool> readerDone = false;
    CaptureBuffer& buffer = session.buffer();

    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(static_cast<int>(passMs));

    // A pass that reads what is waiting, under `lock`. A failed line ends the capture.
    auto readPass = [&] {
        ++stats.passes;
        SendPass pass = readSendPass(ctx.port, ctx.clock, buffer, chunk, stats, 0);
        if (pass.failed) {
            failed = pass;
            stop = true;
            wake.notify_all();
        }
        return pass;
    };

    // On the window's thread.
    auto show = [&] {
        showSendPending(session);
        if (session.stopFlag) {
            std::lock_guard held(lock);
            stop = true;
            wake.notify_all();
        }
    };
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        {
            std::lock_guard held(lock);
            if (stop || reader != Reader::Window) {
                return;
            }
            const SendPass pass = readPass();
            if (!pass.failed && pass.read == 0) {
                // A quiet line: the reading thread waits for it, so the window sleeps.
                reader = Reader::Thread;
                tick.stop();
                wake.notify_all();
            }
        }
        show();
    });
    // Posted by the reading thread when it has read bytes and handed the line back.
    auto resume = [&] {
        show();
        tick.start();
    };

    std::unique_ptr<QThread> thread(QThread::create([&] {
        std::unique_lock held(lock);
        while (!stop) {
            if (reader == Reader::Thread) {
                held.unlock();
                ctx.port.waitReadable(static_cast<int>(kSendServeIntervalMs));
                held.lock();
                if (stop) {
                    break;
                }
                const SendPass pass = readPass();
                if (!pass.failed && pass.read > 0) {
                    reader = Reader::Window;
                    QMetaObject::invokeMethod(&loop, resume, Qt::QueuedConnection);
                }
                continue;
            }
            // The window reads; a watch without a single pass of its own means it is busy,
            // and its line is read for it.
            const std::uint32_t passes = stats.passes;
            if (!wake.wait_for(held, std::chrono::milliseconds(watchMs),
                               [&] { return stop || reader == Reader::Thread; }) &&
                stats.passes == passes) {
                readPass();
            }
        }
        readerDone.store(true, std::memory_order_release);
    }));
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit,
                     Qt::QueuedConnection);
    // Stop is a button: the flag is looked at whenever the window's thread has handled what
    // it had and is about to sleep, so no timer wakes it.
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     &loop, [&] {
                         if (session.stopFlag) {
                             std::lock_guard held(lock);
                             stop = true;
                             wake.notify_all();
                         }
                     });

    ctx.port.releaseThread();
    thread->start();
    ctx.serveWhile([&] { loop.exec(); });
    // The loop also ends when something else ends it (quitting the application ends every
    // loop of the thread): the reading thread is told to stop in every case before it is
    // waited for.
    tick.stop();
    {
        std::lock_guard held(lock);
        stop = true;
        wake.notify_all();
    }
    session.stopFlag = true;
    thread->wait();
    readerDone.load(std::memory_order_acquire);
    ctx.port.adoptThread();

    if (failed.failed) {
        reportSendFailure(ctx, failed);
        stats.linkFailed = true;
    }
    showSendPending(session);
}

}  // namespace tarn
