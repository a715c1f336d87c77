/*
 * Runs the windows behind the editor's commands, modally and on the stack, so a command returns
 * only once its window has closed. The windows work on the program state, and those that talk to
 * the module get a runner that hands their exchanges to the link controller. Read, Write and
 * Verify share one transfer window, while the two monitors first ask for settings, then prepare a
 * start and a capture function for a common monitor window.
 */
#include "app/qt_editor_dialogs.h"

#include "app/about_dialog.h"
#include "app/file_commands.h"
#include "app/link_controller.h"
#include "app/port_dialog.h"
#include "document/frame_file.h"
#include "editing/segment_editor_dialog.h"
#include "link/link_context.h"
#include "link/run_stop_dialog.h"
#include "maintenance/library_chooser.h"
#include "maintenance/library_write_dialog.h"
#include "maintenance/mode_dialog.h"
#include "maintenance/system_info_dialog.h"
#include "monitor/dissector_export_dialog.h"
#include "monitor/monitor_setup_dialogs.h"
#include "monitor/monitor_start.h"
#include "monitor/monitor_window.h"
#include "monitor/receive_capture.h"
#include "monitor/send_capture_thread.h"
#include "state/program_state.h"

namespace tarn {

QtEditorDialogs::QtEditorDialogs(ProgramState& state, Ui& ui, LinkController& link,
                                 DocumentPane& pane, QWidget& owner)
    : state_(state), ui_(ui), link_(link), pane_(pane), owner_(&owner) {}

QWidget* QtEditorDialogs::owner() const {
    return owner_.data();
}

// The returned function holds a pointer to this object, so it must not be called after this object
// is gone.
LinkRunner QtEditorDialogs::runner() {
    return [this](const Exchange& exchange) { return link_.run(exchange); };
}

// The setup points straight at the caller's choice, the slot and the working document, so all
// three must stay in place until exec returns. The result comes from documentChanged and not from
// exec, because a Read window that stays open can have changed the document however it is closed
// later.
bool QtEditorDialogs::runTransferWindow(TransferVariant variant, TransferChoice& choice) {
    TransferWindowSetup setup;
    setup.variant = variant;
    setup.choice = &choice;
    setup.slot = &state_.slot;
    setup.working = &state_.docs.working;
    setup.path = state_.history.path();
    setup.caption = QString::fromLocal8Bit(
        titleCaption(transferButtonText(variant).toStdString(), state_.history));
    setup.directory = state_.filesDir;
    setup.run = runner();
    // The Read window stays open: the main window shows what it read at once.
    setup.documentRead = [this] { pane_.showDocument(); };
    ReadWriteDialog dialog(owner(), std::move(setup));
    dialog.exec();
    return dialog.documentChanged();
}

bool QtEditorDialogs::readFromModule() {
    return runTransferWindow(TransferVariant::Read, state_.readChoice);
}

void QtEditorDialogs::writeToModule() {
    runTransferWindow(TransferVariant::Write, state_.writeChoice);
}

void QtEditorDialogs::verifyModule() {
    runTransferWindow(TransferVariant::Verify, state_.verifyChoice);
}

void QtEditorDialogs::changeRunStop() {
    RunStopDialog dialog(owner(), state_.runStopChoice, state_.slot, runner());
    dialog.exec();
}

void QtEditorDialogs::changeMode() {
    ModeDialog dialog(owner(), state_.slot, runner());
    dialog.exec();
}

void QtEditorDialogs::showSystemInfo() {
    SystemInfoDialog dialog(owner(), state_.slot, runner());
    dialog.exec();
}

void QtEditorDialogs::writeLibrary() {
    LibraryWriteDialog dialog(owner(), state_.library, state_.slot, runner());
    dialog.exec();
}

bool QtEditorDialogs::openLibrary() {
    return runOpenLibrary(owner(), ui_, state_.library);
}

bool QtEditorDialogs::editFrame(int index) {
    return runSegmentEditor(owner(), state_.docs.working, index, ui_);
}

void QtEditorDialogs::receiveMonitor() {
    if (runMonitorGateDialog(owner(), state_.receiveMonitor) != 1) {
        return;
    }
    MonitorStart start = startReceiveMonitor(ui_);
    MonitorBehaviour behaviour;
    behaviour.kind = MonitorKind::Receive;
    // The settings are copied into the function, so a capture keeps the values confirmed in the
    // gate dialog even if the program state changes afterwards. The note made from the statistics
    // is the capture's result.
    behaviour.capture = [settings = state_.receiveMonitor](LinkContext& ctx,
                                                           MonitorSession& session) {
        ReceiveStats stats;
        runReceiveCapture(ctx, session, settings, stats);
        return receiveNote(stats);
    };
    behaviour.cancel = cancelReceiveMonitor;
    behaviour.line = start.line;
    // The buffer is moved into the window, so start.line has to be read before this and the buffer
    // not used after it.
    MonitorWindow window(owner(), std::move(behaviour), ui_, runner(), state_.docs.working,
                         std::move(start.buffer));
    window.exec();
}

void QtEditorDialogs::sendMonitor() {
    if (runMonitorParameterDialog(owner(), state_.sendMonitor) == 0) {
        return;
    }
    // Unlike the receive start, this one needs the runner, the port and the settings, and it can
    // fail. The settings are used up here, which is why the capture function below captures
    // nothing.
    MonitorStart start = startSendMonitor(ui_, runner(), state_.comPort, state_.sendMonitor);
    if (!start.portReady) {
        return;  // the message has been shown; the port is closed again
    }
    MonitorBehaviour behaviour;
    behaviour.kind = MonitorKind::Send;
    behaviour.capture = [](LinkContext& ctx, MonitorSession& session) {
        SendStats stats;
        runSendCaptureOnThread(ctx, session, stats);
        // A send capture has no note to give, so its statistics are dropped and the text is empty.
        return std::string();
    };
    behaviour.cancel = cancelSendMonitor;
    behaviour.line = start.line;
    MonitorWindow window(owner(), std::move(behaviour), ui_, runner(), state_.docs.working,
                         std::move(start.buffer));
    window.exec();
}

void QtEditorDialogs::exportDissector() {
    // The namespace is needed: inside this method the plain name finds the member itself, which
    // takes no arguments, and hides the free function.
    tarn::exportDissector(owner(), state_.docs.working, historyPath(state_.history), ui_);
}

bool QtEditorDialogs::selectPort() {
    // OK on COM 2 with redundancy leaves comPort at 1 and cpuMode at 1 and gives true; Cancel
    // leaves both as they were and gives false.
    return runPortDialog(owner(), state_.comPort, state_.cpuMode, state_.ports, ui_) == 1;
}

void QtEditorDialogs::about() {
    AboutDialog about(owner());
    about.exec();
}

}  // namespace tarn
