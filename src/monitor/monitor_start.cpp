/*
 * Makes a monitor's start-up result: the buffer is checked first, with a warning when it is
 * missing, and the send monitor then gets its port through `run` and its line timing.
 */
#include "monitor/monitor_start.h"

#include <utility>

#include "link/link_context.h"
#include "monitor/capture_clock.h"
#include "monitor/monitor_session.h"
#include "monitor/send_capture.h"
#include "serial/line_settings.h"

namespace tarn {

namespace {

CaptureBuffer checked(Ui& ui, MonitorKind kind, CaptureBuffer buffer) {
    if (!buffer.ok()) {
        showWarning(ui, "Insufficient Memory.", monitorCaption(kind));
    }
    return buffer;
}

}  // namespace

MonitorStart startReceiveMonitor(Ui& ui, CaptureBuffer buffer) {
    MonitorStart start;
    start.buffer = checked(ui, MonitorKind::Receive, std::move(buffer));
    return start;
}

MonitorStart startSendMonitor(Ui& ui, const LinkRunner& run, int comPort,
                              const SendMonitorSettings& settings, CaptureBuffer buffer) {
    MonitorStart start;
    start.buffer = checked(ui, MonitorKind::Send, std::move(buffer));
    // Connect's port keeps its own settings; a port the monitor opens has the chosen ones.
    std::optional<LineSettings> line = linkLineSettings(comPort);
    // Without a buffer the port is left alone, and portReady keeps its default of true.
    if (start.buffer.ok()) {
        start.portReady = run([&](LinkContext& ctx) {
            // Asked before openSendMonitorPort: once that has opened the port, the chosen settings
            // could no longer be told from the link's.
            if (!ctx.port.isOpen()) {
                line = sendLineSettings(comPort, settings);
            }
            return openSendMonitorPort(ctx, comPort, settings);
        });
    }
    if (line) {
        start.line = lineTimingOf(*line);
    }
    return start;
}

}  // namespace tarn
