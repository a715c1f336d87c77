// Drives the editor offscreen as a program of its own, for the kill-during-save script and
// the file fault table: the main window over FILES_DIR (where the history file lives), then
//   save TARGET STATION   the station list set to STATION, Save As TARGET;
//   open TARGET           Open TARGET (an existing frame file);
// then the window closes, which writes the history file. Messages go to standard error as
// "Caption: text", every question answered yes. Exit status 0 when every file was written,
// 1 otherwise, 2 for a usage error.

#include <QApplication>
#include <QComboBox>
#include <csignal>
#include <iostream>
#include <string>

#include "app/command_ids.h"
#include "app/editor_assembly.h"
#include "app/file_dialogs.h"
#include "cli/terminal_ui.h"
#include "document/frame_document.h"
#include "serial/clock.h"
#include "serial/qserial_link_port.h"
#include "state/program_state.h"
#include "ui_RoDodozi.h"

namespace {

// Both dialogs choose TARGET.
class ChosenFile : public tarn::FileDialogs {
  public:
    explicit ChosenFile(QString path) : path_(std::move(path)) {}
    QString openPath(const QString&) override { return path_; }
    QString saveAsPath(const QString&) override { return path_; }

  private:
    QString path_;
};

}  // namespace

int main(int argc, char** argv) {
    // As tarn-frame-editor does first of all.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    const bool save = args.size() == 5 && args[2] == "save";
    const bool open = args.size() == 4 && args[2] == "open";
    if (!save && !open) {
        std::cerr << "usage: editor_save_driver FILES_DIR save TARGET STATION\n"
                     "       editor_save_driver FILES_DIR open TARGET\n";
        return 2;
    }
    tarn::ProgramState state;
    state.filesDir = args[1];
    tarn::TerminalUi ui(std::cerr, true);
    ChosenFile files(args[3]);
    // The port is never opened: the driver only saves and opens.
    tarn::QSerialLinkPort port;
    tarn::SteadyClock clock;
    tarn::EditorAssembly editor({state, ui, files, port, clock});
    tarn::MainWindow& window = editor.window();
    window.initialise();
    if (save) {
        window.form().stationList->setCurrentIndex(args[4].toInt());
        window.command(tarn::cmd::kSaveAs);
        // A failed save leaves the document changed; closing would ask again.
        if (!tarn::isUnchanged(state.docs)) {
            return 1;
        }
    } else {
        window.command(tarn::cmd::kOpen);
    }
    window.close();
    return window.historyLost() ? 1 : 0;
}
