// The editor's Connect and Disconnect against tarn-sim over a pseudo-terminal and the real
// serial adapter, and through a serial device server that a saved assignment names.

#include <gtest/gtest.h>

#include <QAction>
#include <QTemporaryDir>

#include "app/editor_assembly.h"
#include "app/file_dialogs.h"
#include "e2e/ser2net_process.h"
#include "e2e/sim_process.h"
#include "serial/clock.h"
#include "serial/link_port_factory.h"
#include "serial/qserial_link_port.h"
#include "support/port_stand_ins.h"
#include "support/recording_ui.h"
#include "ui_RoDodozi.h"

namespace tarn::e2e {
namespace {

// Answers both file questions with an empty path, so no real file dialog can open and hold up the
// test.
class NoFileDialogs : public FileDialogs {
  public:
    QString openPath(const QString&) override { return {}; }
    QString saveAsPath(const QString&) override { return {}; }
};

TEST(EditorConnect, ConnectAndDisconnectThroughTheMenu) {
    QTemporaryDir dir;
    SimProcess sim({});
    ASSERT_TRUE(sim.started());

    ProgramState state;
    state.filesDir = dir.path();
    QSerialLinkPort port({sim.device().toStdString(), "", "", ""});
    SteadyClock clock;
    test::RecordingUi ui;
    NoFileDialogs files;
    EditorAssembly editor({state, ui, files, port, clock});
    MainWindow& window = editor.window();
    window.initialise();

    window.command(107);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Connection is completed.");
    EXPECT_FALSE(window.commandAction(107)->isEnabled());
    EXPECT_TRUE(window.commandAction(108)->isEnabled());
    EXPECT_EQ(window.form().statusLabel->text(), "CPU : Single");

    window.command(108);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text, "Disconnection is completed.");
    EXPECT_TRUE(window.commandAction(107)->isEnabled());
    EXPECT_FALSE(window.commandAction(108)->isEnabled());
    EXPECT_EQ(window.form().statusLabel->text(), "");
    EXPECT_FALSE(port.isOpen());
}

// COM2 assigned a device server's address, as the Port dialog keeps it: Connect opens the
// port of that kind through the factory, as the editor's main does.
TEST(EditorConnect, ConnectThroughADeviceServerTheSavedAssignmentNames) {
    if (ser2netPath().isEmpty()) {
        GTEST_SKIP() << "ser2net is not installed (scripts/install-deps.sh installs it)";
    }
    QTemporaryDir dir;
    SimProcess sim({});
    ASSERT_TRUE(sim.started());
    Ser2netProcess server(dir.path(), sim.device(), true);
    ASSERT_TRUE(server.started()) << server.log().toStdString();

    test::MemoryPortAssignments assignments;
    assignments.saved[1] = server.address().toStdString();
    ProgramState state;
    state.filesDir = dir.path();
    state.comPort = 1;
    state.ports = {{}, &assignments, nullptr};
    NamedLinkPort port(state.ports);
    SteadyClock clock;
    test::RecordingUi ui;
    NoFileDialogs files;
    EditorAssembly editor({state, ui, files, port, clock});
    MainWindow& window = editor.window();
    window.initialise();
    state.comPort = 1;  // as the Port dialog leaves it

    window.command(107);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Connection is completed.");
    EXPECT_EQ(port.deviceName(), server.address().toStdString());
    EXPECT_TRUE(window.commandAction(108)->isEnabled());
    window.command(108);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text, "Disconnection is completed.");
    EXPECT_FALSE(port.isOpen());
}

}  // namespace
}  // namespace tarn::e2e
