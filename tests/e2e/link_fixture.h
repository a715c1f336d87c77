#pragma once

// The link core in this process, over QSerialLinkPort, against a tarn-sim of its own.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <iostream>
#include <memory>

#include "document/frame_document.h"
#include "e2e/sim_process.h"
#include "link/connection.h"
#include "link/link_context.h"
#include "serial/clock.h"
#include "serial/qserial_link_port.h"
#include "sim/module_state.h"
#include "sim/state_file.h"
#include "support/recording_ui.h"

namespace tarn::e2e {

class LinkTest : public ::testing::Test {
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

    void start(QStringList simArgs = {}) {
        ASSERT_TRUE(dir.isValid());
        simArgs << "--verbose"
                << "--state" << dir.filePath("module.json");
        sim = std::make_unique<SimProcess>(simArgs, dir.path());
        ASSERT_TRUE(sim->started()) << sim->log();
        port = std::make_unique<QSerialLinkPort>(
            PortOverrides{sim->device().toStdString(), "", "", ""});
        ctx = std::make_unique<LinkContext>(*port, clock, ui, busy);
    }

    bool connect(int cpuMode = 0) { return connectLink(*ctx, 0, cpuMode); }

    sim::ModuleState stopSim() {
        sim::ModuleState state;
        EXPECT_EQ(sim->stop(), 0);
        simLog = sim->log();
        std::string error;
        EXPECT_TRUE(sim::loadState(dir.filePath("module.json").toStdString(), state, error))
            << error;
        return state;
    }

    bool shown(const std::string& text, const std::string& caption) const {
        for (const auto& m : ui.messages) {
            if (m.text == text && m.caption == caption) {
                return true;
            }
        }
        return false;
    }

    std::string allMessages() const {
        std::string s;
        for (const auto& m : ui.messages) {
            s += m.caption + ": " + m.text + "\n";
        }
        return s;
    }

    static FrameDocument newDocument() {
        Documents docs;
        resetDocument(docs);
        return docs.saved;
    }

    QTemporaryDir dir;
    std::unique_ptr<SimProcess> sim;
    std::unique_ptr<QSerialLinkPort> port;
    SteadyClock clock;
    test::RecordingUi ui;
    bool busy = false;
    std::unique_ptr<LinkContext> ctx;
    std::string simLog;
};

}  // namespace tarn::e2e
