// Shows the main window as the editor starts (first run, in a scratch directory) and saves a
// picture of the screen: tarn-editor-screenshot OUT.png
// [--menu|--missing|--filled|--port|--cpu|--about]. The options add the Online menu, the Monitor
// menu with the tip of a greyed item, or one of the small dialogs. Run it on a display.

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QHelpEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "app/about_dialog.h"
#include "app/editor_ui.h"
#include "app/file_dialogs.h"
#include "app/link_controller.h"
#include "app/main_window.h"
#include "app/port_dialog.h"
#include "app/qt_editor_dialogs.h"
#include "link/select_cpu_dialog.h"
#include "ui_RoDodozi.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 2) {
        std::fputs(
            "usage: tarn-editor-screenshot OUT.png "
            "[--menu|--missing|--filled|--port|--cpu|--about]\n",
            stderr);
        return 2;
    }
    const QString out = QDir::current().absoluteFilePath(args.at(1));
    const QString extra = args.size() > 2 ? args.at(2) : QString();

    QTemporaryDir scratch;
    tarn::ProgramState state;
    state.filesDir = scratch.path();
    tarn::EditorUi ui;
    tarn::LinkController link(state, ui);
    tarn::QtFileDialogs files(nullptr, ui);
    tarn::MainWindow window(state, ui, files, link);
    tarn::QtEditorDialogs dialogs(state, ui, link, window);
    dialogs.setComDevices({"/dev/ttyS0", "/dev/pts/3", "/dev/ttyUSB0", "/dev/ttyS3"});
    window.setDialogs(&dialogs);
    ui.setOwner(&window);
    window.initialise();
    if (extra == "--filled") {
        // The widest texts the pane takes: a 15-character name, a long header, the longest
        // BCC rule, the longest status text.
        tarn::RecordView r = state.docs.working.record(63);
        r.setName("WWWWWWWWWWWWWWW");
        const std::uint8_t header[] = {2, 3, 4, 6, 21, 1, 5, 7};
        std::copy(std::begin(header), std::end(header), r.header().begin());
        r.tail()[0] = 3;
        r.tail()[1] = tarn::kBccMarker;
        r.bcc().setRule(8);
        r.setTxRx(2);
        r.slot(0).setKind(tarn::SegmentKind::ArrayConvert);
        window.form().frameList->item(63)->setText("63 WWWWWWWWWWWWWWW");
        window.form().frameList->setCurrentRow(63);
        window.setStatusText("CPU : Redundancy-B");
        window.form().rs422Radio->click();
    }
    window.move(0, 0);
    window.show();

    std::unique_ptr<QDialog> dialog;
    if (extra == "--port") {
        dialog = std::make_unique<tarn::PortDialog>(
            &window, 1, 0,
            std::array<QString, 4>{"/dev/ttyS0", "/dev/pts/3", "/dev/ttyUSB0", "/dev/ttyS3"});
    } else if (extra == "--cpu") {
        dialog = std::make_unique<tarn::SelectCpuDialog>(&window, 1);
    } else if (extra == "--about") {
        dialog = std::make_unique<tarn::AboutDialog>(&window);
    }

    int rc = 1;
    QTimer::singleShot(500, [&] {
        if (extra == "--menu" || extra == "--missing") {
            QMenuBar* bar = window.form().RoDodoziMenu;
            QMenu* menu = extra == "--menu" ? window.form().menuOnline : window.form().menuMonitor;
            menu->popup(bar->mapToGlobal(bar->actionGeometry(menu->menuAction()).bottomLeft()));
            if (extra == "--missing") {
                // The tip a greyed item gives while its window is missing.
                QTimer::singleShot(200, [menu, &window] {
                    QAction* send = window.commandAction(tarn::cmd::kSendFrame);
                    const QPoint at = menu->actionGeometry(send).center();
                    QHelpEvent help(QEvent::ToolTip, at, menu->mapToGlobal(at));
                    QApplication::sendEvent(menu, &help);
                });
            }
        } else if (dialog) {
            dialog->move(window.geometry().right() + 20, 40);
            dialog->show();
        }
        QTimer::singleShot(500, [&] {
            QPixmap shot = window.screen()->grabWindow(0);
            rc = shot.save(out) ? 0 : 1;
            QApplication::exit(rc);
        });
    });
    QApplication::exec();
    return rc;
}
