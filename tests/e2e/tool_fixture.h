#pragma once

// One end-to-end run: a temporary directory, a tarn-sim of its own (verbose, with a state
// file) and tarn-frame run against its pseudo-terminal.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <iostream>
#include <memory>
#include <string>

#include "e2e/sim_process.h"
#include "sim/module_state.h"
#include "sim/state_file.h"

namespace tarn::e2e {

class ToolTest : public ::testing::Test {
  protected:
    void TearDown() override { printSimLogOnFailure(); }

    // The end of the simulator's log, to see what the module saw.
    void printSimLogOnFailure() {
        if (!HasFailure() || !sim) {
            return;
        }
        sim->stop();
        std::string log = sim->log();
        std::size_t from = log.size() > 4000 ? log.size() - 4000 : 0;
        std::cerr << "--- tarn-sim log (end) ---\n" << log.substr(from) << '\n';
    }

    void startSim(QStringList args = {}) {
        ASSERT_TRUE(dir.isValid());
        args << "--verbose"
             << "--state" << statePath();
        sim = std::make_unique<SimProcess>(args, dir.path());
        ASSERT_TRUE(sim->started()) << sim->log();
    }

    QString statePath() const { return dir.filePath("module.json"); }
    QString path(const QString& name) const { return dir.filePath(name); }

    // Runs tarn-frame against the simulator, questions answered yes.
    ToolResult tool(QStringList args) {
        args << "--device" << sim->device() << "--yes";
        ToolResult r = runTool(args, dir.path());
        lastErr = r.err;
        return r;
    }

    // Stops the simulator and gives the module's state as it saved it.
    sim::ModuleState stopSim() {
        sim::ModuleState state;
        EXPECT_EQ(sim->stop(), 0);
        simLog = sim->log();
        std::string error;
        EXPECT_TRUE(sim::loadState(statePath().toStdString(), state, error)) << error;
        return state;
    }

    // Requests the simulator logged (lines starting "<- ").
    static int requestCount(const std::string& log) {
        int n = 0;
        for (std::size_t at = log.find("] <- "); at != std::string::npos;
             at = log.find("] <- ", at + 1)) {
            ++n;
        }
        return n;
    }

    static QByteArray fileBytes(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    std::unique_ptr<SimProcess> sim;
    std::string lastErr;
    std::string simLog;
};

// True when `text` holds `line` as a whole line.
inline bool hasLine(const std::string& text, const std::string& line) {
    std::size_t at = 0;
    while ((at = text.find(line, at)) != std::string::npos) {
        bool startOk = at == 0 || text[at - 1] == '\n';
        bool endOk = at + line.size() == text.size() || text[at + line.size()] == '\n';
        if (startOk && endOk) {
            return true;
        }
        at += 1;
    }
    return false;
}

}  // namespace tarn::e2e
