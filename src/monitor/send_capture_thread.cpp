#include "monitor/send_capture_thread.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QThread>
#include <atomic>
#include <memory>
#include <vector>

#include "link/link_context.h"
#include "monitor/monitor_session.h"

namespace tarn {

void runSendCaptureOnThread(LinkContext& ctx, MonitorSession& session, SendStats& stats) {
    ExchangeGuard guard(ctx);
    if (!guard) {
        session.stopFlag = true;
        return;
    }
    beginSendCapture(ctx, session);

    // The capture buffer is the window thread's alone until the reader starts and again once
    // it has been waited for. In between only the reader stores (the bytes from the count on,
    // the count, the chunk list) and the window's thread reads only the bytes below a count it
    // loaded. The last count of a burst reaches the window through `showPending`: the reader
    // sets it after storing, the window clears it before loading the count, both as acq_rel
    // exchanges; so either the reader finds it cleared and sends a new notice, or the window's
    // exchange reads the reader's and the count loaded after it is at least as new.
    QEventLoop loop;
    std::atomic<bool> stopReading = false;
    std::atomic<bool> showPending = false;
    SendPass failed;  // the reading thread's last pass when the line failed
    // The reader's last act: what it wrote (the failure, the statistics, the chunk list) is
    // the window's once this is seen. QThread::wait() orders it too, but inside Qt, where
    // ThreadSanitizer cannot see it.
    std::atomic<bool> readerDone = false;

    // On the window's thread.
    auto show = [&] {
        showPending.exchange(false, std::memory_order_acq_rel);
        showSendPending(session);
        if (session.stopFlag) {
            stopReading = true;
        }
    };

    std::unique_ptr<QThread> reader(QThread::create([&] {
        ctx.port.adoptThread();
        std::vector<std::uint8_t> chunk(kSendMonitorReadSize);
        while (!stopReading) {
            ++stats.passes;
            SendPass pass = readSendPass(ctx.port, ctx.clock, session.buffer(), chunk, stats);
            if (pass.failed) {
                failed = std::move(pass);
                break;
            }
            // One notice at a time: a window that is slow to show gets one, not a backlog.
            if (pass.read > 0 && !showPending.exchange(true, std::memory_order_acq_rel)) {
                QMetaObject::invokeMethod(&loop, show, Qt::QueuedConnection);
            }
            if (!stopReading) {
                paceSendPass(ctx.clock, pass);
            }
        }
        ctx.port.releaseThread();
        readerDone.store(true, std::memory_order_release);
    }));
    QObject::connect(reader.get(), &QThread::finished, &loop, &QEventLoop::quit,
                     Qt::QueuedConnection);
    // Stop is a button: the flag is looked at whenever the window's thread has handled what
    // it had and is about to sleep, so no timer wakes it.
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     &loop, [&] {
                         if (session.stopFlag) {
                             stopReading = true;
                         }
                     });

    ctx.port.releaseThread();
    reader->start();
    ctx.serveWhile([&] { loop.exec(); });
    // The loop also ends when something else ends it (quitting the application ends every
    // loop of the thread): the reader is told to stop in every case before it is waited for.
    stopReading = true;
    session.stopFlag = true;
    reader->wait();
    readerDone.load(std::memory_order_acquire);
    ctx.port.adoptThread();

    if (failed.failed) {
        reportSendFailure(ctx, failed);
        stats.linkFailed = true;
    }
    show();
}

}  // namespace tarn
