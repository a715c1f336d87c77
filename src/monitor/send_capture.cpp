/*
 * Listens on a serial port and stores what arrives in the session's buffer until the session's
 * stopFlag is set. Each turn of runSendCapture serves the window, has readSendPass read and store,
 * shows the pending bytes, calls the drain hook and lets paceSendPass sleep after a trickle. A
 * failed read comes back inside the SendPass and is reported before the reconnect hook is tried.
 * runSendCapture holds one ExchangeGuard for the whole capture; beginSendCapture, readSendPass and
 * showSendPending take none and leave that to their caller.
 */
#include "monitor/send_capture.h"

#include <algorithm>
#include <string>
#include <vector>

#include "link/link_context.h"
#include "link/port_opening.h"
#include "monitor/capture_clock.h"
#include "monitor/monitor_session.h"
#include "seams/silent_ui.h"
#include "serial/com_port.h"

namespace tarn {

bool openSendMonitorPort(LinkContext& ctx, int comPort, const SendMonitorSettings& settings) {
    ExchangeGuard guard(ctx);
    if (!guard) {
        return false;
    }
    if (ctx.port.isOpen()) {
        return true;  // Connect's port, with its own settings
    }
    return openLinkPort(ctx,
                        {comPortName(comPort), kSendMonitorReceiveQueue, kSendMonitorTransmitQueue,
                         sendLineSettings(comPort, settings), "Can't open port."});
}

SendPass readSendPass(LinkPort& port, Clock& clock, CaptureBuffer& buffer,
                      std::vector<std::uint8_t>& chunk, SendStats& stats, int waitMs) {
    SendPass pass;
    pass.startUs = clock.nowMicros();
    // A paced pass mostly finds bytes waiting: it reads them without waiting first.
    int n = port.read(chunk.data(), static_cast<int>(chunk.size()));
    if (n == 0 && waitMs > 0) {
        port.waitReadable(waitMs);
        n = port.read(chunk.data(), static_cast<int>(chunk.size()));
    }
    pass.atUs = clock.nowMicros();
    if (n < 0) {
        pass.failed = true;
        pass.failure = port.lineFailure();
        if (pass.failure.empty()) {
            pass.failure = "The serial device is gone.";
        }
        pass.lostWallUs = clock.wallMicros();
        // `emptied` counts what the drain hook has already written away: 5000 bytes written away
        // and 200 still in the buffer are reported as 5200.
        pass.captured = stats.emptied + buffer.count();
        return pass;
    }
    pass.read = n;
    if (buffer.full()) {
        // The port is still read when the buffer is full, so later bytes leave the queue and are
        // counted instead of stored.
        port.dropDtr();
        stats.refused += static_cast<std::uint64_t>(n);
    } else if (n > 0) {
        buffer.store({chunk.data(), static_cast<std::size_t>(n)}, pass.atUs);
        if (buffer.full()) {
            port.dropDtr();
        }
    } else if (port.takeError() == kLineErrorOverrun) {
        // Reached only when the read returned 0 and the buffer has room, so bytes already waiting
        // are stored before an overrun empties the queue. The result of the second takeError() is
        // dropped and not counted.
        ++stats.overruns;
        port.flush(Queue::Receive);
        port.takeError();
    }
    return pass;
}

void paceSendPass(Clock& clock, const SendPass& pass) {
    // In microseconds: a clock counted in whole milliseconds makes passes up to 1 ms short,
    // and a pass shorter than a refresh has to wait for its paint.
    constexpr std::uint64_t passUs = std::uint64_t{kSendPassMs} * 1000;
    constexpr std::uint64_t serveUs = std::uint64_t{kSendServeIntervalMs} * 1000;
    if (pass.read > 0 && pass.read < kSendTrickleBytes) {
        // A pass starting at 0 whose byte comes at 10 ms sleeps until 27 ms; one whose byte comes
        // at 40 ms would reach 57 ms and is held to 50.
        const std::uint64_t until = std::min(pass.atUs + passUs, pass.startUs + serveUs);
        const std::uint64_t now = clock.nowMicros();
        if (now < until) {
            clock.sleepMicros(until - now);
        }
    }
}

void beginSendCapture(LinkContext& ctx, MonitorSession& session) {
    ctx.port.flush(Queue::Receive);
    session.stopFlag = false;
    ctx.port.raiseDtr();
    session.live().begin();
    // Flushed a second time because bytes may arrive between raising DTR and the start of the
    // display; the wall clock starts after that.
    ctx.port.flush(Queue::Receive);
    startWallClock(session.buffer(), ctx.clock);
}

void reportSendFailure(LinkContext& ctx, const SendPass& pass) {
    showWarning(ctx.ui,
                pass.failure + "\nThe line was lost at " + timeOfDayText(pass.lostWallUs) +
                    ", with " + std::to_string(pass.captured) + " bytes captured.",
                "Communication Error");
}

void showSendPending(MonitorSession& session) {
    LiveDisplay& live = session.live();
    if (!live.showAllPending(session.displayMode())) {
        session.stopFlag = true;  // every byte of the full buffer has been shown
    }
    live.display().flush();
}

void runSendCapture(LinkContext& ctx, MonitorSession& session, SendStats& stats,
                    const SendHooks& hooks) {
    ExchangeGuard guard(ctx);
    if (!guard) {
        session.stopFlag = true;
        return;
    }
    beginSendCapture(ctx, session);
    std::vector<std::uint8_t> chunk(kSendMonitorReadSize);
    while (!session.stopFlag) {
        ++stats.passes;
        ctx.serveMessages();
        const SendPass pass = readSendPass(ctx.port, ctx.clock, session.buffer(), chunk, stats);
        if (pass.failed) {
            reportSendFailure(ctx, pass);
            stats.linkFailed = true;
            if (hooks.reconnect && hooks.reconnect(ctx, session)) {
                stats.linkFailed = false;
                ++stats.reconnects;
            } else {
                session.stopFlag = true;
            }
        }
        showSendPending(session);
        // Runs on the last pass too, even with stopFlag set, so the hook still gets the bytes that
        // pass stored.
        if (hooks.drain && !hooks.drain(session)) {
            session.stopFlag = true;
        }
        if (!session.stopFlag) {
            paceSendPass(ctx.clock, pass);
        }
    }
}

bool awaitSendMonitorPort(LinkContext& ctx, MonitorSession& session, int comPort,
                          const SendMonitorSettings& settings, std::uint32_t retryMs) {
    ctx.port.close();
    SilentUi silent;
    bool busy = false;
    // Shares the port and clock of `ctx` but has a silent UI and its own busy flag; window
    // messages are still served through `ctx`.
    LinkContext quiet(ctx.port, ctx.clock, silent, busy);
    const PortOpening opening{comPortName(comPort), kSendMonitorReceiveQueue,
                              kSendMonitorTransmitQueue, sendLineSettings(comPort, settings),
                              "Can't open port."};
    while (!session.stopFlag) {
        if (openLinkPort(quiet, opening)) {
            ctx.port.raiseDtr();
            return true;
        }
        const std::uint32_t start = ctx.clock.now();
        // Short sleeps, so that a stop is seen within one serve interval.
        while (!session.stopFlag && elapsedSince(start, ctx.clock.now()) < retryMs) {
            ctx.serveMessages();
            // With retryMs at 120 the sleeps are 50 ms each, so the next attempt comes after about
            // 150 ms.
            ctx.clock.sleep(std::min(retryMs, kSendServeIntervalMs));
        }
    }
    return false;
}

void cancelSendMonitor(LinkContext& ctx) {
    ExchangeGuard guard(ctx);
    // Without the guard nothing is touched: the port stays open and DTR stays as it was.
    if (!guard) {
        return;
    }
    ctx.port.disableNotifications();
    ctx.port.dropDtr();
    ctx.port.close();
}

}  // namespace tarn
