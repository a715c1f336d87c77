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

    QEventLoop loop;
    std::atomic<bool> stopReading = false;
    std::atomic<bool> showPending = false;
    SendPass failed;  // the reading thread's last pass when the line failed

    // On the window's thread.
    auto show = [&] {
        showPending = false;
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
            if (pass.read > 0 && !showPending.exchange(true)) {
                QMetaObject::invokeMethod(&loop, show, Qt::QueuedConnection);
            }
            if (!stopReading) {
                paceSendPass(ctx.clock, pass);
            }
        }
        ctx.port.releaseThread();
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
    reader->wait();
    ctx.port.adoptThread();

    if (failed.failed) {
        reportSendFailure(ctx, failed);
        session.stopFlag = true;
    }
    show();
}

}  // namespace tarn
