// The saved COM port assignments across programs: tarn-frame ports --set keeps them where
// the editor reads them, and the online commands and tarn-sim resolve COM names through them.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

#include "e2e/sim_process.h"
#include "e2e/tool_fixture.h"
#include "serial/port_settings.h"

namespace tarn::e2e {
namespace {

// Each test runs in its own process, so the settings and the environment are its own.
class ToolPortsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(config.isValid());
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        for (const char* v : {"TARN_COM1", "TARN_COM2", "TARN_COM3", "TARN_COM4"}) {
            qunsetenv(v);
        }
    }
    QString settingsFile() const {
        return config.path() + "/tarn-frame-editor/tarn-frame-editor.conf";
    }

    QTemporaryDir config;
    QTemporaryDir work;
};

TEST_F(ToolPortsTest, ASavedAssignmentIsTheEditorsAndTheOnlineCommandsUseIt) {
    SimProcess sim({});
    ASSERT_TRUE(sim.started());
    ToolResult set = runTool({"ports", "--set", "COM3", sim.device()}, work.path());
    ASSERT_EQ(set.exitCode, 0) << set.err;
    EXPECT_TRUE(QFile::exists(settingsFile()));
    EXPECT_NE(set.out.find("Assignments are kept in " + settingsFile().toStdString() + ".\n"),
              std::string::npos)
        << set.out;
    // The editor's settings hold it.
    EXPECT_EQ(SettingsPortAssignments().load()[2], sim.device().toStdString());

    ToolResult list = runTool({"ports"}, work.path());
    EXPECT_EQ(list.exitCode, 0);
    EXPECT_NE(list.out.find("  COM3  " + sim.device().toStdString()), std::string::npos)
        << list.out;
    EXPECT_NE(list.out.find("saved\n"), std::string::npos) << list.out;

    // COM3 leads to the simulator without --device or --com3.
    ToolResult run =
        runTool({"run", "--slot", "0", "--side", "232", "--port", "COM3", "--yes"}, work.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;

    ToolResult unset = runTool({"ports", "--unset", "COM3"}, work.path());
    EXPECT_EQ(unset.exitCode, 0);
    EXPECT_EQ(SettingsPortAssignments().load()[2], "");
}

TEST_F(ToolPortsTest, AMissingSavedDeviceSaysWhatCOMStandsFor) {
    ASSERT_EQ(runTool({"ports", "--set", "COM2", "/dev/tarn-unplugged"}, work.path()).exitCode, 0);
    ToolResult run =
        runTool({"run", "--slot", "0", "--side", "232", "--port", "COM2", "--yes"}, work.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.rfind("Communication Error: Can't open port\n"
                            "/dev/tarn-unplugged: No such file or directory\n",
                            0),
              0u)
        << run.err;
    EXPECT_NE(run.err.find("Serial devices present: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("\nCOM2 stands for /dev/tarn-unplugged (saved).\n"), std::string::npos)
        << run.err;
    // The option wins over the saved assignment, and says so.
    ToolResult option = runTool({"run", "--slot", "0", "--side", "232", "--port", "COM2", "--com2",
                                 "/dev/tarn-other", "--yes"},
                                work.path());
    EXPECT_NE(option.err.find("\nCOM2 stands for /dev/tarn-other (option).\n"), std::string::npos)
        << option.err;
}

TEST_F(ToolPortsTest, TheSimulatorServesTheDeviceACOMNameStandsFor) {
    // A pseudo-terminal of the test's own stands for the serial line.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const QString line = QString::fromLocal8Bit(::ptsname(master));
    ToolResult set = runTool({"ports", "--set", "COM4", line}, work.path());
    ASSERT_EQ(set.exitCode, 0) << set.err;
    SimProcess sim({"--device", "COM4"});
    EXPECT_TRUE(sim.started()) << sim.log();
    EXPECT_EQ(sim.device(), line);
    sim.stop();
    ::close(master);
}

}  // namespace
}  // namespace tarn::e2e
