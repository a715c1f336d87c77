#pragma once

// The link core in this process, over QSerialLinkPort, against a tarn-sim of its own.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <iostream>
#include <memory>

#include "document/frame_document.h"
#include "e2e/sim_test.h"
#include "link/connection.h"
#include "link/link_context.h"
#include "serial/clock.h"
#include "serial/qserial_link_port.h"
#include "support/fast_clock.h"
#include "support/recording_ui.h"

namespace tarn::e2e {

class LinkTest : public SimTest {
  protected:
    void start(QStringList simArgs = {}) {
        startSim(std::move(simArgs));
        if (!sim || !sim->started()) {
            return;
        }
        port = std::make_unique<QSerialLinkPort>(
            PortOverrides{sim->device().toStdString(), "", "", ""});
        Clock& linkClock = fastTime ? static_cast<Clock&>(fastClock) : clock;
        ctx = std::make_unique<LinkContext>(*port, linkClock, ui, busy);
    }
    // Before start(): the link's time limits pass kFastTimeFactor times as fast (a time-out in
    // half a second).
    void useFastTime() { fastTime = true; }

    bool connect(int cpuMode = 0) { return connectLink(*ctx, 0, cpuMode); }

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

    std::unique_ptr<QSerialLinkPort> port;
    SteadyClock clock;
    test::FastClock fastClock{test::kFastTimeFactor};
    bool fastTime = false;
    test::RecordingUi ui;
    bool busy = false;
    std::unique_ptr<LinkContext> ctx;
};

}  // namespace tarn::e2e
