#include "app/qt_editor_dialogs.h"

#include "app/about_dialog.h"
#include "app/link_controller.h"
#include "app/main_window.h"
#include "app/port_dialog.h"
#include "editing/segment_editor_dialog.h"
#include "link/link_context.h"
#include "monitor/monitor_setup_dialogs.h"
#include "monitor/monitor_window.h"
#include "monitor/receive_capture.h"
#include "monitor/send_capture.h"
#include "serial/line_settings.h"
#include "state/program_state.h"

namespace tarn {

QtEditorDialogs::QtEditorDialogs(ProgramState& state, Ui& ui, LinkController& link,
                                 MainWindow& owner)
    : state_(state), ui_(ui), link_(link), owner_(&owner) {}

QWidget* QtEditorDialogs::owner() const {
    return owner_.data();
}

LinkRunner QtEditorDialogs::linkRunner() {
    return
        [this](const std::function<bool(LinkContext&)>& exchange) { return link_.run(exchange); };
}

bool QtEditorDialogs::has(EditorWindow window) const {
    switch (window) {
        case EditorWindow::SegmentEditor:
        case EditorWindow::Port:
        case EditorWindow::About:
        case EditorWindow::ReceiveMonitor:
        case EditorWindow::SendMonitor:
            return true;
        // Not part of this build yet: a window moves up once its member below opens it.
        case EditorWindow::ReadWrite:
        case EditorWindow::RunStop:
        case EditorWindow::OperationMode:
        case EditorWindow::SystemInfo:
        case EditorWindow::LibraryWrite:
        case EditorWindow::LibraryOpen:
            return false;
    }
    return false;
}

// The windows below are not part of this build: has() says so and the main window never
// opens them. Each becomes a few lines here when its dialog lands.

bool QtEditorDialogs::readFromModule() {
    return false;
}

void QtEditorDialogs::writeToModule() {}

void QtEditorDialogs::changeRunStop() {}

void QtEditorDialogs::changeMode() {}

void QtEditorDialogs::showSystemInfo() {}

void QtEditorDialogs::writeLibrary() {}

bool QtEditorDialogs::openLibrary() {
    return false;
}

// The windows of this build.

bool QtEditorDialogs::editFrame(int index) {
    return runSegmentEditor(owner(), state_.docs.working, index, ui_);
}

void QtEditorDialogs::receiveMonitor() {
    if (runMonitorGateDialog(owner(), state_.receiveMonitor) != 1) {
        return;
    }
    CaptureBuffer buffer;
    const bool obtained = buffer.ok();
    if (!obtained) {
        ui_.showMessage("Insufficient Memory.", "Monitoring Received Data", Icon::Warning);
    }
    MonitorBehaviour behaviour;
    behaviour.kind = MonitorKind::Receive;
    behaviour.capture = [settings = state_.receiveMonitor](LinkContext& ctx,
                                                           MonitorSession& session) {
        ReceiveStats stats;
        runReceiveCapture(ctx, session, settings, stats);
        return receiveNote(stats);
    };
    behaviour.cancel = cancelReceiveMonitor;
    MonitorWindow window(owner(), std::move(behaviour), ui_, linkRunner(), state_.docs.working,
                         std::move(buffer));
    window.exec();
}

void QtEditorDialogs::sendMonitor() {
    if (runMonitorParameterDialog(owner(), state_.sendMonitor) == 0) {
        return;
    }
    CaptureBuffer buffer;
    MonitorBehaviour behaviour;
    behaviour.kind = MonitorKind::Send;
    behaviour.capture = [](LinkContext& ctx, MonitorSession& session) {
        SendStats stats;
        runSendCapture(ctx, session, stats);
        return std::string();
    };
    behaviour.cancel = cancelSendMonitor;
    // Connect's port keeps its own settings; a port the monitor opens has the chosen ones.
    behaviour.line = lineTimingOf(LineSettings{"", kLinkBaud, Parity::None, 8, 1});
    const bool obtained = buffer.ok();
    if (!obtained) {
        ui_.showMessage("Insufficient Memory.", "Send Frames", Icon::Warning);
    } else {
        const bool wasOpen = state_.linkPort != nullptr && state_.linkPort->isOpen();
        const int comPort = state_.comPort;
        const SendMonitorSettings settings = state_.sendMonitor;
        if (!link_.run(
                [&](LinkContext& ctx) { return openSendMonitorPort(ctx, comPort, settings); })) {
            return;  // the message has been shown; the port is closed again
        }
        if (!wasOpen) {
            behaviour.line = lineTimingOf(*sendLineSettings(comPort, settings));
        }
    }
    MonitorWindow window(owner(), std::move(behaviour), ui_, linkRunner(), state_.docs.working,
                         std::move(buffer));
    window.exec();
}

bool QtEditorDialogs::selectPort() {
    return runPortDialog(owner(), state_.comPort, state_.cpuMode, state_.ports, ui_) == 1;
}

void QtEditorDialogs::about() {
    AboutDialog about(owner());
    about.exec();
}

}  // namespace tarn
