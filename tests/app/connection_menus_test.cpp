// Connect and Disconnect from the menu against a scripted module: the menu states and the
// CPU status text that follow them.

#include <QAction>
#include <QFile>
#include <QGuiApplication>

#include "editor_fixture.h"
#include "support/scripted_port.h"
#include "support/virtual_clock.h"

namespace tarn::test {
namespace {

// Notes, for every message, whether the menu was in the connected state when it appeared.
class MenuWatchingUi : public RecordingUi {
  public:
    // Connect, command 107, is enabled only while there is no connection, so a disabled item means
    // connected. The state is noted before the base class records the message.
    Answer showMessage(std::string_view text, std::string_view caption, Icon icon,
                       Buttons buttons) override {
        if (window != nullptr) {
            connectedAtMessage.push_back(!window->commandAction(107)->isEnabled());
        }
        return RecordingUi::showMessage(text, caption, icon, buttons);
    }
    // Not owned. Null until the end of SetUp, so messages shown during initialise() are recorded
    // without a menu state.
    MainWindow* window = nullptr;
    std::vector<bool> connectedAtMessage;
};

class ConnectionMenusTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        state.filesDir = dir.path();
        editor = std::make_unique<EditorAssembly>(EditorParts{state, ui, files, port, clock});
        window = &editor->window();
        editor->useDialogs(dialogs);  // windows that open nothing
        window->initialise();
        ui.window = window;
    }
    bool menusConnected() {
        bool connected = !window->commandAction(107)->isEnabled();
        // Every item that follows the connection agrees.
        for (int id : {108, 109, 100, 111, 112, 113, 129, 701}) {
            EXPECT_EQ(window->commandAction(id)->isEnabled(), connected) << id;
        }
        EXPECT_EQ(window->form().menuFlashMemory->menuAction()->isEnabled(), connected);
        EXPECT_FALSE(window->commandAction(128)->isEnabled());  // no library loaded
        return connected;
    }
    QString status() { return window->form().statusLabel->text(); }
    void connect() {
        port.answer(ack("y79"));
        window->command(107);
        ASSERT_TRUE(menusConnected());
        ui.messages.clear();
        ui.connectedAtMessage.clear();
    }

    QTemporaryDir dir;
    VirtualClock clock;
    ScriptedPort port{clock};
    ProgramState state;
    MenuWatchingUi ui;
    ScriptedFileDialogs files;
    StandInDialogs dialogs;
    std::unique_ptr<EditorAssembly> editor;
    MainWindow* window = nullptr;
};

TEST_F(ConnectionMenusTest, ConnectSingleCpu) {
    port.answer(ack("y79"));
    window->command(107);
    EXPECT_TRUE(menusConnected());
    EXPECT_EQ(status(), "CPU : Single");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Connection is completed.");
    EXPECT_EQ(port.bodies(), std::vector<std::string>({"yCFF"}));
    EXPECT_EQ(ui.cpuAsked, 0);
}

// A module that does not answer keeps Connect waiting ten seconds: meanwhile the bottom line
// says what it waits for and the pointer is the wait pointer; both go with the time-out.
TEST_F(ConnectionMenusTest, ConnectShowsThatItIsWaiting) {
    state.comPort = 1;
    state.ports.overrides = {"", "/dev/pts/21", "", ""};
    port.answerNothing();
    std::vector<QString> seen;
    std::vector<Qt::CursorShape> pointers;
    port.onWait = [&] {
        seen.push_back(status());
        const QCursor* pointer = QGuiApplication::overrideCursor();
        pointers.push_back(pointer != nullptr ? pointer->shape() : Qt::BitmapCursor);
    };
    window->command(107);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), QString("Connecting to COM2 (/dev/pts/21)\u2026"));
    EXPECT_EQ(seen.back(), seen.front());
    EXPECT_EQ(pointers.front(), Qt::WaitCursor);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "No Response");
    EXPECT_FALSE(menusConnected());
    EXPECT_EQ(status(), "");
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // A device name too long for the bottom line is cut in the middle.
    state.ports.overrides = {"", "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0",
                             "", ""};
    port.answerNothing();
    seen.clear();
    window->command(107);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(),
              QString("Connecting to COM2 (/dev/serial/by-id/u\u2026_A50285BI-if00-port0)\u2026"));

    // A connect that succeeds ends with the CPU status and the normal pointer too.
    port.onWait = nullptr;
    port.answer(ack("y79"));
    window->command(107);
    EXPECT_EQ(status(), "CPU : Single");
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(ConnectionMenusTest, ConnectRedundantCpuShowsTheChosenCpu) {
    state.cpuMode = 1;
    ui.cpuChoice = 2;
    // A redundant CPU takes two exchanges, the first answered by v76, where a single one needs
    // only y79. The choice 2 then replaces the 1 in cpuMode and shows as Redundancy-B.
    port.answer(ack("v76"));
    port.answer(ack("y79"));
    window->command(107);
    EXPECT_TRUE(menusConnected());
    EXPECT_EQ(ui.cpuAsked, 1);
    EXPECT_EQ(state.cpuMode, 2);
    EXPECT_EQ(status(), "CPU : Redundancy-B");
}

TEST_F(ConnectionMenusTest, ConnectRefusedLeavesTheMenuNotConnected) {
    port.answer(nak("DCxx"));
    window->command(107);
    EXPECT_FALSE(menusConnected());
    EXPECT_EQ(status(), "");
    EXPECT_FALSE(port.isOpen());
    ASSERT_FALSE(ui.messages.empty());
    // Only the success text is ruled out; the wording of the refusal is left open.
    EXPECT_NE(ui.messages.back().text, "Connection is completed.");
}

TEST_F(ConnectionMenusTest, CancellingSelectCpuClosesThePortSilently) {
    state.cpuMode = 1;
    ui.cpuCancel = true;
    window->command(107);
    EXPECT_FALSE(menusConnected());
    EXPECT_FALSE(port.isOpen());
    EXPECT_TRUE(ui.messages.empty());
    // The CPU is asked for before the first frame, so cancelling sends the module nothing.
    EXPECT_TRUE(port.frames().empty());
}

TEST_F(ConnectionMenusTest, DisconnectShowsTheMenuBeforeTheFinalMessage) {
    connect();
    port.answer(ack("y79"));
    window->command(108);
    EXPECT_FALSE(menusConnected());
    EXPECT_EQ(status(), "");
    EXPECT_FALSE(port.isOpen());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Disconnection is completed.");
    EXPECT_EQ(ui.connectedAtMessage, std::vector<bool>({false}));

    // And Connect works again.
    port.answer(ack("y79"));
    window->command(107);
    EXPECT_TRUE(menusConnected());
}

TEST_F(ConnectionMenusTest, UnansweredDisconnectFrameStillDisconnects) {
    connect();
    // From here on the module is silent, so the goodbye runs into the time-out. That gives two
    // messages, first the time-out and then the result, and the port is closed all the same.
    port.answerNothing();
    window->command(108);
    EXPECT_FALSE(menusConnected());
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, timeOutText("COM1"));
    EXPECT_EQ(ui.messages[1], (RecordedMessage{"Disconnection is not completed.", "Disconnct",
                                               Icon::Warning, Buttons::Ok}));
    // The time-out came while the port was still open; the final message after it closed.
    EXPECT_EQ(ui.connectedAtMessage, std::vector<bool>({true, false}));
}

TEST_F(ConnectionMenusTest, APortThatDoesNotReleaseKeepsTheMenuConnected) {
    connect();
    // The module answers the goodbye, hence the usual message, but the port stays open. The menu
    // and the status text follow the port, not the message.
    port.failDtr = true;
    port.answer(ack("y79"));
    window->command(108);
    EXPECT_TRUE(port.isOpen());
    EXPECT_TRUE(menusConnected());
    EXPECT_EQ(status(), "CPU : Single");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Disconnection is completed.");
}

TEST_F(ConnectionMenusTest, PortChoiceTakesEffectAtTheNextConnect) {
    state.comPort = 3;
    port.answer(ack("y79"));
    window->command(107);
    ASSERT_FALSE(port.log.empty());
    // comPort counts from 0, so 3 opens COM4. The first log entry is compared, since opening comes
    // before anything else on the port.
    EXPECT_EQ(port.log.front(), "open COM4 1024 512");
}

// Exit while connected says goodbye to the module first, as Disconnect does, and the
// history is written afterwards; only a failure of the goodbye shows its messages.
TEST_F(ConnectionMenusTest, ExitWhileConnectedDisconnectsFirst) {
    // Shown first, or the check that the window is no longer visible would prove nothing.
    window->show();
    connect();
    port.answer(ack("y79"));
    window->command(106);
    EXPECT_FALSE(window->isVisible());
    // The last frame sent is the goodbye; connecting sent yCFF.
    EXPECT_EQ(port.bodies().back(), "yDFF");
    EXPECT_FALSE(port.isOpen());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(QFile::exists(dir.filePath("dezi_his.dat")));
}

TEST_F(ConnectionMenusTest, ClosingTheWindowWhileConnectedShowsOnlyAFailedGoodbye) {
    window->show();
    connect();
    port.answerNothing();
    // The window's own close instead of the Exit command, with the same goodbye. The missing
    // answer brings up the two messages of a failed disconnect but does not keep the window open.
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(port.bodies().back(), "yDFF");
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, test::timeOutText("COM1"));
    EXPECT_EQ(ui.messages[1].text, "Disconnection is not completed.");
    EXPECT_FALSE(port.isOpen());
}

}  // namespace
}  // namespace tarn::test
