// The editor's monitors against tarn-sim over a pseudo-terminal and the real serial adapter:
// the receive monitor shows the frames the module's side received; the send monitor captures
// a stream byte for byte and closes Connect's port at Cancel.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/editor_assembly.h"
#include "app/file_dialogs.h"
#include "e2e/monitor_e2e.h"
#include "e2e/sim_process.h"
#include "monitor/monitor_setup_dialogs.h"
#include "monitor/monitor_text_area.h"
#include "monitor/monitor_window.h"
#include "serial/clock.h"
#include "serial/qserial_link_port.h"
#include "support/modal_dialogs.h"
#include "support/recording_ui.h"
#include "ui_MONITOR2.h"
#include "ui_MONITORGATE.h"

namespace tarn::e2e {
namespace {

class NoFileDialogs : public FileDialogs {
  public:
    QString openPath(const QString&) override { return {}; }
    QString saveAsPath(const QString&) override { return {}; }
};

// Serving the window messages reaches the event loop, where Stop is pressed.
class ServingUi : public test::RecordingUi {
  public:
    void serveMessages() override {
        RecordingUi::serveMessages();
        QApplication::processEvents();
    }
};

struct Editor {
    explicit Editor(const QString& device) : port({device.toStdString(), "", "", ""}) {
        state.filesDir = dir.path();
        editor = std::make_unique<EditorAssembly>(EditorParts{state, ui, files, port, clock});
        window = &editor->window();
        window->initialise();
        window->show();
    }
    QTemporaryDir dir;
    ProgramState state;
    QSerialLinkPort port;
    SteadyClock clock;
    ServingUi ui;
    NoFileDialogs files;
    std::unique_ptr<EditorAssembly> editor;
    MainWindow* window = nullptr;
};

std::string captured(MonitorWindow* m) {
    auto b = m->session().buffer().bytes();
    return {b.begin(), b.end()};
}

TEST(EditorMonitor, ReceiveMonitorShowsTheGeneratedFrames) {
    SimProcess sim({"--traffic=15", "--pace", "38400"});
    ASSERT_TRUE(sim.started());
    Editor e(sim.device());
    e.window->command(107);
    ASSERT_TRUE(e.editor->link().connected());
    std::string rx;
    QString firstLine;
    test::whenModalsOpen({[](QWidget* modal) {
                              auto* d = qobject_cast<MonitorGateDialog*>(modal);
                              ASSERT_NE(d, nullptr);
                              d->form().slotList->setCurrentIndex(1);
                              d->accept();
                          },
                          [&](QWidget* modal) {
                              auto* m = qobject_cast<MonitorWindow*>(modal);
                              ASSERT_NE(m, nullptr);
                              QTimer::singleShot(500, [m] { m->form().stopButton->click(); });
                              m->form().startButton->click();
                              rx = captured(m);
                              firstLine = m->form().textArea->lineText(0);
                              m->form().viewRadio->click();
                              while (m->form().previousButton->isEnabled()) {
                                  m->form().previousButton->click();
                              }
                              firstLine = m->form().textArea->lineText(0);
                              m->form().cancelButton->click();
                          }});
    e.window->command(701);
    int frames = 0;
    std::string why;
    ASSERT_TRUE(isGeneratedRun(rx, 1, 0, frames, why)) << why;
    EXPECT_GE(frames, 5);
    EXPECT_TRUE(firstLine.startsWith("sx D 0 1 A 0 0 0 0 0 ")) << firstLine.toStdString();
    EXPECT_TRUE(e.editor->link().connected());
    EXPECT_TRUE(e.port.isOpen());
    e.window->command(108);
    EXPECT_FALSE(e.port.isOpen());
}

TEST(EditorMonitor, SendMonitorCapturesAPacedFloodByteForByteAndClosesThePort) {
    // The two captures' lengths; at 38400 baud the line carries 3.84 characters a millisecond.
    constexpr int kFirstMs = 750;
    constexpr int kAgainMs = 250;
    SimProcess sim({"--flood=40000", "--pace", "38400"});
    ASSERT_TRUE(sim.started());
    Editor e(sim.device());
    // The send monitor uses Connect's port as it is; the simulator answers nothing while it
    // floods, so the port is opened here as Connect leaves it.
    ASSERT_TRUE(e.port.open("COM1", 1024, 512));
    // Two captures: the port goes to the reading thread and back each time.
    std::string tx;
    std::string again;
    int paints = 0;
    test::whenModalsOpen({[](QWidget* modal) { qobject_cast<QDialog*>(modal)->accept(); },
                          [&](QWidget* modal) {
                              auto* m = qobject_cast<MonitorWindow*>(modal);
                              ASSERT_NE(m, nullptr);
                              QTimer::singleShot(kFirstMs, [m] { m->form().stopButton->click(); });
                              m->form().startButton->click();
                              tx = captured(m);
                              paints = m->form().textArea->paintCount();
                              QTimer::singleShot(kAgainMs, [m] { m->form().stopButton->click(); });
                              m->form().startButton->click();
                              again = captured(m);
                              m->form().cancelButton->click();
                          }});
    e.window->command(702);
    for (const std::string* capture : {&tx, &again}) {
        const std::size_t first = capture->find('\x02');
        ASSERT_NE(first, std::string::npos);
        int frames = 0;
        std::string why;
        EXPECT_TRUE(isGeneratedRun(capture->substr(first), 0, 0, frames, why)) << why;
    }
    // At least half of what the line carried in each capture's time.
    EXPECT_GE(tx.size(), kFirstMs * 384u / 200);
    EXPECT_GE(again.size(), kAgainMs * 384u / 200);
    EXPECT_GT(paints, 0);
    EXPECT_LE(paints, kFirstMs / 16 + 10);  // at most about one paint per screen refresh
    EXPECT_FALSE(e.port.isOpen());
}

}  // namespace
}  // namespace tarn::e2e
