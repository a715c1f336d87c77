// Shows the main window as the editor starts (first run, in a scratch directory) and saves a
// picture of the screen: tarn-editor-screenshot OUT.png [--menu]. Run it on a display.

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "app/editor_ui.h"
#include "app/file_dialogs.h"
#include "app/main_window.h"
#include "ui_RoDodozi.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 2) {
        std::fputs("usage: tarn-editor-screenshot OUT.png [--menu]\n", stderr);
        return 2;
    }
    const QString out = QDir::current().absoluteFilePath(args.at(1));
    const bool withMenu = args.contains("--menu");

    QTemporaryDir scratch;
    tarn::ProgramState state;
    state.filesDir = scratch.path();
    tarn::EditorUi ui;
    tarn::QtFileDialogs files(nullptr, ui);
    tarn::MainWindow window(state, ui, files);
    ui.setOwner(&window);
    window.initialise();
    window.move(0, 0);
    window.show();

    int rc = 1;
    QTimer::singleShot(500, [&] {
        if (withMenu) {
            window.form().menuOnline->popup(window.mapToGlobal(
                window.form()
                    .RoDodoziMenu->actionGeometry(window.form().menuOnline->menuAction())
                    .bottomLeft()));
        }
        QTimer::singleShot(500, [&] {
            QPixmap shot = window.screen()->grabWindow(0);
            rc = shot.save(out) ? 0 : 1;
            QApplication::quit();
        });
    });
    QApplication::exec();
    return rc;
}
