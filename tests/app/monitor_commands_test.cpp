// The Monitor menu with the editor's own windows against a scripted module: the setup
// dialog first, then the monitor; the send monitor's Cancel ends a connection at once.

#include <QAction>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>

#include "editor_fixture.h"
#include "monitor/monitor_setup_dialogs.h"
#include "monitor/monitor_window.h"
#include "support/scripted_port.h"
#include "support/virtual_clock.h"
#include "ui_MONITOR2.h"
#include "ui_MONITORGATE.h"
#include "ui_MTR2PARA.h"

namespace tarn::test {
namespace {

// Serving the window messages inside a capture reaches the real event loop, where Stop is.
class ServingUi : public RecordingUi {
  public:
    void serveMessages() override {
        RecordingUi::serveMessages();
        QApplication::processEvents();
    }
};

// The tests start unconnected with the window shown, and call connect when they need the module.
// The editor is declared after the parts it is built from, so it is destroyed before them.
class MonitorCommandsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        state.filesDir = dir.path();
        editor = std::make_unique<EditorAssembly>(EditorParts{state, ui, files, port, clock});
        window = &editor->window();
        window->initialise();
        window->show();
    }
    // Clearing the messages lets a test count its own from zero. A failed ASSERT here leaves this
    // helper alone, and the calling test still goes on.
    void connect() {
        port.answer(ack("y79"));
        window->command(107);
        ASSERT_TRUE(editor->link().connected());
        ui.messages.clear();
    }
    // Reads the menu rather than the link: Connect, command 107, is disabled while the menu shows
    // a connection. Tests compare this with link().connected() to see that the two agree.
    bool connectedMenu() { return !window->commandAction(107)->isEnabled(); }

    QTemporaryDir dir;
    VirtualClock clock;
    ScriptedPort port{clock};
    ProgramState state;
    ServingUi ui;
    ScriptedFileDialogs files;
    std::unique_ptr<EditorAssembly> editor;
    MainWindow* window = nullptr;
};

TEST_F(MonitorCommandsTest, ReceiveFrameOnlyWhileConnectedSendFrameAlways) {
    // 701 is Receive Frame and 702 is Send Frame.
    EXPECT_FALSE(window->commandAction(701)->isEnabled());
    EXPECT_TRUE(window->commandAction(702)->isEnabled());
    EXPECT_EQ(window->commandAction(702)->statusTip(), "");
    connect();
    EXPECT_TRUE(window->commandAction(701)->isEnabled());
    EXPECT_TRUE(window->commandAction(702)->isEnabled());
}

TEST_F(MonitorCommandsTest, CancelInTheSetupDialogOpensNoMonitor) {
    connect();
    // Taken after connecting, so the comparison at the end covers just what the command itself
    // sent.
    const std::size_t sent = port.written.size();
    // Registered before the command, because the command does not return until its modal windows
    // have closed.
    whenModalOpens([](QWidget* modal) {
        auto* d = qobject_cast<MonitorGateDialog*>(modal);
        ASSERT_NE(d, nullptr);
        // A choice is made and then rejected, so the check for default settings below proves that
        // Cancel discards it.
        d->form().slotList->setCurrentIndex(9);
        d->reject();
    });
    window->command(701);  // returns as soon as the dialog has gone: no monitor in between
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(state.receiveMonitor, ReceiveMonitorSettings{});
    EXPECT_EQ(port.written.size(), sent);
}

TEST_F(MonitorCommandsTest, ReceiveMonitorPollsTheChosenSideAndCancelKeepsTheConnection) {
    connect();
    // One reply carries two bytes, and the responder gives empty data for later polls, so the text
    // stays at those two bytes however many polls fit in before Stop.
    port.answer(dataResponseText(false, 0, std::vector<std::uint8_t>{'h', 'i'}));
    port.responder = [](const std::vector<std::uint8_t>&) {
        return std::optional<Reply>(Reply{{1, dataResponseText(false, 0, {})}});
    };
    // The callbacks are used in the order the windows open: first the setup dialog, then the
    // monitor.
    whenModalsOpen({[](QWidget* modal) {
                        auto* d = qobject_cast<MonitorGateDialog*>(modal);
                        ASSERT_NE(d, nullptr);
                        d->form().slotList->setCurrentIndex(2);
                        d->form().rs422Radio->click();
                        d->accept();
                    },
                    [](QWidget* modal) {
                        auto* m = qobject_cast<MonitorWindow*>(modal);
                        ASSERT_NE(m, nullptr);
                        EXPECT_EQ(m->windowTitle(), "Monitoring Received Data");
                        // Stop is armed before Start is clicked, because that click returns only
                        // when the capture has ended. The 20 ms are real time, unlike the port's
                        // virtual clock.
                        QTimer::singleShot(20, [m] { m->form().stopButton->click(); });
                        m->form().startButton->click();
                        // Each byte is shown as its character and a space, so 'h' and 'i' give "h
                        // i ".
                        EXPECT_EQ(m->form().textArea->lineText(0), "h i ");
                        m->form().cancelButton->click();
                    }});
    window->command(701);
    EXPECT_EQ(state.receiveMonitor, (ReceiveMonitorSettings{2, 422}));
    // Body 0 is the connect frame, so body 1 is the first poll, and three bodies mean that polling
    // went on after the first reply. The assertion also guards the index below.
    ASSERT_GE(port.bodies().size(), 3u);
    EXPECT_EQ(port.bodies()[1], "z40266003C");
    EXPECT_TRUE(port.isOpen());
    EXPECT_TRUE(editor->link().connected());
    EXPECT_TRUE(connectedMenu());
    EXPECT_EQ(port.log.back(), "dtr-");
}

TEST_F(MonitorCommandsTest, SendMonitorCancelClosesConnectsPortAndTheMenuFollowsAtOnce) {
    connect();
    // Starts as true, so the check after the command fails if the monitor callback never ran.
    bool menuAtCancel = true;
    whenModalsOpen({[](QWidget* modal) {
                        auto* d = qobject_cast<MonitorParameterDialog*>(modal);
                        ASSERT_NE(d, nullptr);
                        d->form().baudList->setCurrentIndex(0);  // not applied: the port is open
                        d->accept();
                    },
                    [&](QWidget* modal) {
                        auto* m = qobject_cast<MonitorWindow*>(modal);
                        ASSERT_NE(m, nullptr);
                        EXPECT_EQ(m->windowTitle(), "Send Frames");
                        m->form().cancelButton->click();
                        menuAtCancel = connectedMenu();  // before the window has gone
                    }});
    window->command(702);
    EXPECT_FALSE(menuAtCancel);
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(editor->link().connected());
    EXPECT_FALSE(connectedMenu());
    EXPECT_FALSE(window->commandAction(701)->isEnabled());
    EXPECT_EQ(window->form().statusLabel->text(), "");
    EXPECT_EQ(std::count(port.log.begin(), port.log.end(), "settings"), 1);  // Connect's only
    // Although the open port kept its settings, the choice made in the dialog is still remembered
    // in the state.
    EXPECT_EQ(state.sendMonitor.baud, 0);
}

TEST_F(MonitorCommandsTest, SendMonitorOpensTheClosedPortAndSaysWhenItCannot) {
    // With the open failing, just one callback is given: the setup dialog is accepted, the error
    // is reported and no monitor follows.
    port.failOpen = true;
    whenModalsOpen({[](QWidget* modal) { qobject_cast<QDialog*>(modal)->accept(); }});
    window->command(702);
    // Fatal, since the lines below index the first message.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Can't open port.\n/dev/null: No such file or directory");
    EXPECT_EQ(ui.messages[0].caption, "Communication Error");
    EXPECT_FALSE(port.isOpen());

    // The second half repeats the command with a port that opens. The log is emptied so that its
    // first entry is this opening and not the failed one.
    port.failOpen = false;
    port.log.clear();
    // Starts as false, so the test fails if the monitor callback is never run; it turns true when
    // the buffer is found empty.
    bool captured = false;
    whenModalsOpen({[](QWidget* modal) { qobject_cast<QDialog*>(modal)->accept(); },
                    [&](QWidget* modal) {
                        auto* m = qobject_cast<MonitorWindow*>(modal);
                        ASSERT_NE(m, nullptr);
                        EXPECT_TRUE(port.isOpen());
                        port.arrive("abc");  // before Start: the flush drops it
                        QTimer::singleShot(30, [m] { m->form().stopButton->click(); });
                        m->form().startButton->click();
                        captured = m->session().buffer().count() == 0;  // flushed at Start
                        m->form().cancelButton->click();
                    }});
    window->command(702);
    EXPECT_TRUE(captured);
    EXPECT_EQ(port.log.front(), "open COM1 10000 32");
    // The dialog was accepted unchanged both times, so this is the rate the settings start with.
    EXPECT_EQ(port.applied->baud, 38400);
    // Closing the monitor also closes the port it opened, and having the port open for monitoring
    // does not leave the link connected.
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(editor->link().connected());
}

}  // namespace
}  // namespace tarn::test
