#include "app/qt_editor_dialogs.h"

#include "app/about_dialog.h"
#include "app/main_window.h"
#include "app/port_dialog.h"
#include "editing/segment_editor_dialog.h"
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
        case EditorWindow::SegmentEditor:
        case EditorWindow::Port:
        case EditorWindow::About:
            return true;
        // Not part of this build yet: a window moves up once its member below opens it.
        case EditorWindow::ReadWrite:
        case EditorWindow::RunStop:
        case EditorWindow::OperationMode:
        case EditorWindow::SystemInfo:
        case EditorWindow::LibraryWrite:
        case EditorWindow::LibraryOpen:
        case EditorWindow::ReceiveMonitor:
        case EditorWindow::SendMonitor:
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

void QtEditorDialogs::receiveMonitor() {}

void QtEditorDialogs::sendMonitor() {}

// The windows of this build.

bool QtEditorDialogs::editFrame(int index) {
    return runSegmentEditor(owner(), state_.docs.working, index, ui_);
}

bool QtEditorDialogs::selectPort() {
    return runPortDialog(owner(), state_.comPort, state_.cpuMode, state_.ports, ui_) == 1;
}

void QtEditorDialogs::about() {
    AboutDialog about(owner());
    about.exec();
}

}  // namespace tarn
