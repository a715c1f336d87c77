/*
 * Starts the simulator and the command-line tool as child processes and turns the way they end
 * into exit codes. The simulator's first line on standard output becomes its device path, which
 * also marks it as started, while its standard error goes to a file that can be read as it runs.
 * The tool runs to its end within one call, its output gathered afterwards. For both, -1 stands
 * for a process that crashed or had to be killed.
 */
#include "e2e/sim_process.h"

#include <grp.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>

namespace tarn::e2e {

QString simPath() {
    return QStringLiteral(TARN_SIM_PATH);
}
QString toolPath() {
    return QStringLiteral(TARN_FRAME_PATH);
}

SimProcess::SimProcess(const QStringList& args, const QString& workDir)
    : proc_(std::make_unique<QProcess>()) {
    if (!workDir.isEmpty()) {
        proc_->setWorkingDirectory(workDir);
    }
    proc_->setStandardErrorFile(logDir_.filePath("tarn-sim.log"));
    proc_->start(simPath(), args);
    if (!proc_->waitForStarted(10000)) {
        return;
    }
    QDeadlineTimer deadline(10000);
    // Only a whole line counts, so a path that arrives in pieces is waited for under one common
    // deadline. A simulator that ends without a line leaves device_ empty.
    while (!proc_->canReadLine() && !deadline.hasExpired() && proc_->state() == QProcess::Running) {
        proc_->waitForReadyRead(static_cast<int>(deadline.remainingTime()));
    }
    if (proc_->canReadLine()) {
        device_ = QString::fromLocal8Bit(proc_->readLine()).trimmed();
    }
}

SimProcess::~SimProcess() {
    if (proc_->state() != QProcess::NotRunning) {
        stop();
    }
}

int SimProcess::stop() {
    if (proc_->state() == QProcess::NotRunning) {
        return proc_->exitStatus() == QProcess::NormalExit ? proc_->exitCode() : -1;
    }
    proc_->terminate();
    if (!proc_->waitForFinished(10000)) {
        proc_->kill();
        proc_->waitForFinished(5000);
        return -1;
    }
    return proc_->exitStatus() == QProcess::NormalExit ? proc_->exitCode() : -1;
}

int SimProcess::waitForExit(int ms) {
    // waitForFinished() also gives false for a process that had ended before the call; the state
    // tells that case from a timeout.
    if (!proc_->waitForFinished(ms) && proc_->state() != QProcess::NotRunning) {
        return -1;
    }
    return proc_->exitStatus() == QProcess::NormalExit ? proc_->exitCode() : -1;
}

std::string SimProcess::log() const {
    QFile f(logDir_.filePath("tarn-sim.log"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

ToolResult runTool(const QStringList& args, const QString& workDir, int timeoutMs, ToolUser user) {
    QProcess proc;
    proc.setWorkingDirectory(workDir);
    proc.setStandardInputFile(QProcess::nullDevice());
    if (user == ToolUser::NotRoot && ::geteuid() == 0) {
        // Runs in the child before the tool is executed. The groups go first, because after
        // setuid() the process may no longer change them; if a step fails, the child ends instead
        // of running the tool as root.
        proc.setChildProcessModifier([] {
            constexpr uid_t kNobody = 65534;
            if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
                ::_exit(125);
            }
        });
    }
    proc.start(toolPath(), args);
    ToolResult r;
    if (!proc.waitForStarted(10000)) {
        r.err = "tarn-frame did not start";
        return r;
    }
    if (!proc.waitForFinished(timeoutMs)) {
        proc.kill();
        proc.waitForFinished(5000);
        r.err = "tarn-frame did not finish";
    }
    r.out = proc.readAllStandardOutput().toStdString();
    r.err += proc.readAllStandardError().toStdString();
    if (proc.exitStatus() == QProcess::NormalExit) {
        r.exitCode = proc.exitCode();
    }
    return r;
}

}  // namespace tarn::e2e
