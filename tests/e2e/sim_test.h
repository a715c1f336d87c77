#pragma once

// A test with a temporary directory and a tarn-sim of its own (verbose, with a state file in
// that directory); on failure the end of the simulator's log is printed.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <iostream>
#include <memory>
#include <string>

#include "e2e/sim_process.h"
#include "sim/module_state.h"
#include "sim/state_file.h"

namespace tarn::e2e {

class SimTest : public ::testing::Test {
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

    // Stops the simulator and gives the module's state as it saved it.
    sim::ModuleState stopSim() {
        sim::ModuleState state;
        EXPECT_EQ(sim->stop(), 0);
        simLog = sim->log();
        std::string error;
        EXPECT_TRUE(sim::loadState(statePath().toStdString(), state, error)) << error;
        return state;
    }

    QString statePath() const { return dir.filePath("module.json"); }

    QTemporaryDir dir;
    std::unique_ptr<SimProcess> sim;
    std::string simLog;
};

}  // namespace tarn::e2e
