#pragma once

// Runs tarn-sim and tarn-frame as the end-to-end tests need them: each test starts its own
// simulator on a fresh pseudo-terminal and runs the tool in its own temporary directory.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <string>

namespace tarn::e2e {

// A running tarn-sim; stopped (SIGTERM) when destroyed.
class SimProcess {
  public:
    explicit SimProcess(const QStringList& args, const QString& workDir = QString());
    ~SimProcess();

    // True once the simulator has printed its device path.
    bool started() const { return !device_.isEmpty(); }
    const QString& device() const { return device_; }

    // Sends SIGTERM and waits; gives the exit status (-1 when it did not end).
    int stop();
    // Waits for the simulator to end on its own (a fault closed the line).
    int waitForExit(int ms);
    // Everything the simulator wrote on standard error so far.
    std::string log() const;
    // The file that log is written to as the simulator goes.
    QString logPath() const { return logDir_.filePath("tarn-sim.log"); }

  private:
    // Standard error goes to a file: a pipe nobody drains while the test waits on the link
    // would fill up and stall the simulator's log, and with it the simulator.
    QTemporaryDir logDir_;
    std::unique_ptr<QProcess> proc_;
    QString device_;
};

struct ToolResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Who runs tarn-frame: the test's user, or one that a file's permissions hold for (the user
// nobody when the test runs as root, who may read anything).
enum class ToolUser { Test, NotRoot };

// Runs tarn-frame with `args` in `workDir`; standard input is empty.
ToolResult runTool(const QStringList& args, const QString& workDir, int timeoutMs = 120000,
                   ToolUser user = ToolUser::Test);

QString simPath();
QString toolPath();

}  // namespace tarn::e2e
