// tarn-frame-editor: the desktop editor.

#include <QApplication>
#include <QIcon>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "app/command_line.h"
#include "app/editor_assembly.h"
#include "app/editor_ui.h"
#include "app/file_dialogs.h"
#include "app/files_directory.h"
#include "app/program_start.h"
#include "app/stop_signal_close.h"
#include "document/long_path_memory.h"
#include "process/stop_signals.h"
#include "serial/clock.h"
#include "serial/link_port_factory.h"
#include "serial/port_settings.h"
#include "serial/system_serial_devices.h"
#include "version/version.h"

int main(int argc, char** argv) {
    // A write past the file-size limit or into a closed pipe then fails with EFBIG or EPIPE
    // and is reported like any other failed write.
    tarn::ignoreFailingWriteSignals();
    // The options first: --help and --version work without a display.
    QStringList args;
    for (int i = 0; i < argc; ++i) {
        args << QString::fromLocal8Bit(argv[i]);
    }
    tarn::EditorOptions options = tarn::parseEditorCommandLine(args);
    if (options.exitNow) {
        std::fputs(qPrintable(options.output), stdout);
        std::fputs(qPrintable(options.error), stderr);
        return options.exitCode;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName("tarn-frame-editor");
    QApplication::setApplicationVersion(tarn::kVersion);
    QApplication::setWindowIcon(QIcon(":/Pelkor.svg"));
    QApplication::setDesktopFileName("tarn-frame-editor");

    tarn::EditorUi ui;
    std::unique_ptr<tarn::ProgramState> state = tarn::createProgramState(ui);
    if (!state) {
        return 1;
    }
    state->filesDir = tarn::chooseFilesDirectory();
    // A frame file's path too long for the history record waits in the user's settings.
    tarn::SettingsLongPathMemory longPaths;
    state->longPaths = &longPaths;
    // COM1..COM4 as every program resolves them: options, environment, the user's
    // assignments, the defaults.
    tarn::SettingsPortAssignments assignments;
    tarn::SystemSerialDevices devices;
    state->ports = {options.comPaths, &assignments, &devices};
    tarn::NamedLinkPort port(state->ports);
    tarn::SteadyClock clock;

    tarn::QtFileDialogs files(nullptr, ui);
    tarn::EditorAssembly editor({*state, ui, files, port, clock});
    tarn::MainWindow& window = editor.window();

    window.show();
    // A window manager activates a new window by itself; a bare X server does not, and the
    // station list's focus would take no keys.
    window.activateWindow();
    // The initialisation runs once the window is on the screen, so that its messages have
    // an owner to stand in front of.
    QTimer::singleShot(0, &window, [&window, &options] { window.initialise(options.file); });
    // From here a stop signal closes the editor without a question and keeps its work.
    tarn::StopSignalClose stopSignalClose(window, editor.link(), state->filesDir);
    const int status = QApplication::exec();
    return stopSignalClose.exitStatus(status == 0 && window.historyLost() ? 1 : status);
}
