#include "monitor/send_capture.h"

#include <algorithm>
#include <string>
#include <vector>

#include "link/link_context.h"
#include "monitor/monitor_session.h"
#include "serial/com_port.h"
#include "serial/line_settings.h"

namespace tarn {

namespace {

void warn(Ui& ui, std::string_view text) {
    ui.showMessage(text, "Communication Error", Icon::Warning, Buttons::Ok);
}

bool closeAndFail(LinkContext& ctx) {
    ctx.port.close();
    return false;
}

}  // namespace

bool openSendMonitorPort(LinkContext& ctx, int comPort, const SendMonitorSettings& settings) {
    ExchangeGuard guard(ctx);
    if (!guard) {
        return false;
    }
    if (ctx.port.isOpen()) {
        return true;  // Connect's port, with its own settings
    }
    if (!ctx.port.open(comPortName(comPort), kSendMonitorReceiveQueue, kSendMonitorTransmitQueue)) {
        std::string text = "Can't open port.";
        if (std::string why = ctx.port.openFailure(); !why.empty()) {
            text += "\n" + why;
        }
        warn(ctx.ui, text);
        ctx.port.close();
        return false;
    }
    std::optional<LineSettings> line = sendLineSettings(comPort, settings);
    if (!line) {
        warn(ctx.ui, "DCB Error");
        return closeAndFail(ctx);
    }
    if (!ctx.port.applySettings(*line)) {
        warn(ctx.ui, "SET COMM STATE Error");
        return closeAndFail(ctx);
    }
    const bool transmitFlushed = ctx.port.flush(Queue::Transmit);
    if (!transmitFlushed || !ctx.port.flush(Queue::Receive)) {
        warn(ctx.ui, "System Error");
        return closeAndFail(ctx);
    }
    return true;
}

void runSendCapture(LinkContext& ctx, MonitorSession& session, SendStats& stats) {
    ExchangeGuard guard(ctx);
    if (!guard) {
        session.stopFlag = true;
        return;
    }
    ctx.port.flush(Queue::Receive);
    session.stopFlag = false;
    ctx.port.raiseDtr();

    LiveDisplay& live = session.live();
    CaptureBuffer& buffer = session.buffer();
    live.begin();
    ctx.port.flush(Queue::Receive);
    std::vector<std::uint8_t> chunk(kSendMonitorReadSize);
    while (!session.stopFlag) {
        const std::uint32_t passStart = ctx.clock.now();
        ++stats.passes;
        ctx.serveMessages();
        ctx.port.waitReadable(static_cast<int>(kSendServeIntervalMs));
        const int n = ctx.port.read(chunk.data(), kSendMonitorReadSize);
        if (n < 0) {
            std::string why = ctx.port.lineFailure();
            warn(ctx.ui, why.empty() ? "The serial device is gone." : why);
            session.stopFlag = true;
        } else if (buffer.full()) {
            ctx.port.dropDtr();
            stats.refused += static_cast<std::uint64_t>(n);
        } else if (n > 0) {
            buffer.store({chunk.data(), static_cast<std::size_t>(n)}, ctx.clock.nowMicros());
            if (buffer.full()) {
                ctx.port.dropDtr();
            }
        } else if (ctx.port.takeError() == kLineErrorOverrun) {
            ++stats.overruns;
            ctx.port.flush(Queue::Receive);
            ctx.port.takeError();
        }
        if (!live.showAllPending(session.displayMode())) {
            session.stopFlag = true;  // every byte of the full buffer has been shown
        }
        live.display().flush();
        if (n > 0 && n < kSendTrickleBytes && !session.stopFlag) {
            const std::uint32_t spent = elapsedSince(passStart, ctx.clock.now());
            if (spent < kSendPassMs) {
                ctx.clock.sleep(kSendPassMs - spent);
            }
        }
    }
}

void cancelSendMonitor(LinkContext& ctx) {
    ExchangeGuard guard(ctx);
    if (!guard) {
        return;
    }
    ctx.port.disableNotifications();
    ctx.port.dropDtr();
    ctx.port.close();
}

}  // namespace tarn
