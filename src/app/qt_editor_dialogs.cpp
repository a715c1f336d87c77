#include "app/qt_editor_dialogs.h"

#include "app/about_dialog.h"
#include "app/link_controller.h"
#include "app/main_window.h"
#include "app/port_dialog.h"
#include "document/frame_file.h"
#include "link/run_stop_dialog.h"
#include "maintenance/library_chooser.h"
#include "maintenance/library_write_dialog.h"
#include "maintenance/mode_dialog.h"
#include "maintenance/system_info_dialog.h"
#include "state/program_state.h"

namespace tarn {

QtEditorDialogs::QtEditorDialogs(ProgramState& state, Ui& ui, LinkController& link,
                                 MainWindow& owner)
    : state_(state), ui_(ui), link_(link), owner_(&owner) {}

QWidget* QtEditorDialogs::owner() const {
    return owner_.data();
}

bool QtEditorDialogs::has(EditorWindow window) const {
    switch (window) {
        case EditorWindow::ReadWrite:
        case EditorWindow::Verify:
        case EditorWindow::RunStop:
        case EditorWindow::OperationMode:
        case EditorWindow::SystemInfo:
        case EditorWindow::LibraryWrite:
        case EditorWindow::LibraryOpen:
        case EditorWindow::Port:
        case EditorWindow::About:
            return true;
        // Not part of this build yet: a window moves up once its member below opens it.
        case EditorWindow::SegmentEditor:
        case EditorWindow::ReceiveMonitor:
        case EditorWindow::SendMonitor:
            return false;
    }
    return false;
}

LinkRunner QtEditorDialogs::runner() {
    return [this](const Exchange& exchange) { return link_.run(exchange); };
}

bool QtEditorDialogs::runTransferWindow(TransferVariant variant, TransferChoice& choice) {
    TransferWindowSetup setup;
    setup.variant = variant;
    setup.choice = &choice;
    setup.working = &state_.docs.working;
    setup.path = state_.history.path();
    setup.caption = QString::fromLocal8Bit(
        titleCaption(transferButtonText(variant).toStdString(), state_.history));
    setup.directory = state_.filesDir;
    setup.run = runner();
    // The Read window stays open: the main window shows what it read at once.
    setup.documentRead = [owner = owner_] {
        if (owner) {
            owner->showDocument();
        }
    };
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
    RunStopDialog dialog(owner(), state_.runStopChoice, runner());
    dialog.exec();
}

void QtEditorDialogs::changeMode() {
    ModeDialog dialog(owner(), runner());
    dialog.exec();
}

void QtEditorDialogs::showSystemInfo() {
    SystemInfoDialog dialog(owner(), runner());
    dialog.exec();
}

void QtEditorDialogs::writeLibrary() {
    LibraryWriteDialog dialog(owner(), state_.library, runner());
    dialog.exec();
}

bool QtEditorDialogs::openLibrary() {
    return runOpenLibrary(owner(), ui_, state_.library);
}

// The windows below are not part of this build: has() says so and the main window never
// opens them. Each becomes a few lines here when its dialog lands.

bool QtEditorDialogs::editFrame(int /*index*/) {
    return false;
}

void QtEditorDialogs::receiveMonitor() {}

void QtEditorDialogs::sendMonitor() {}

bool QtEditorDialogs::selectPort() {
    return runPortDialog(owner(), state_.comPort, state_.cpuMode, state_.ports, ui_) == 1;
}

void QtEditorDialogs::about() {
    AboutDialog about(owner());
    about.exec();
}

}  // namespace tarn
