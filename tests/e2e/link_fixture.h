#pragma once

// The link core in this process, over QSerialLinkPort, against a tarn-sim of its own.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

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
    ~LinkTest() override { stopWatching(); }

    void start(QStringList simArgs = {}) {
        startSim(std::move(simArgs));
        if (!sim || !sim->started()) {
            return;
        }
        port = std::make_unique<QSerialLinkPort>(
            PortOverrides{sim->device().toStdString(), "", "", ""});
        Clock& linkClock = withheldTime ? static_cast<Clock&>(withheldClock)
                           : fastTime   ? static_cast<Clock&>(fastClock)
                                        : clock;
        ctx = std::make_unique<LinkContext>(*port, linkClock, ui, busy);
        if (withheldTime) {
            watchForWithheldAnswers(sim->logPath().toStdString());
        }
    }
    // Before start(): the link's time limits pass kFastTimeFactor times as fast (a time-out in
    // half a second).
    void useFastTime() { fastTime = true; }
    // Before start(): the link's time is the machine's but while tarn-sim withholds an answer
    // or spoils it (its log's "fault" line), kWithheldTimeFactor times as fast then (a time-out
    // in a tenth of a second), until its log shows the next request.
    void useFastTimeWhileWithheld() { withheldTime = true; }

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
    test::FastClock withheldClock{test::kWithheldTimeFactor, false};
    bool fastTime = false;
    bool withheldTime = false;
    test::RecordingUi ui;
    bool busy = false;
    // Declared last so that it is destroyed first, while the port, clock and recorder it was built
    // from still exist.
    std::unique_ptr<LinkContext> ctx;

  private:
    // Follows the simulator's log as it is written (a line a request, "<- ...", and a line a
    // fault it commits, "   fault...").
    void watchForWithheldAnswers(const std::string& logPath) {
        watcher_ = std::thread([this, logPath] {
            const int fd = ::open(logPath.c_str(), O_RDONLY | O_CLOEXEC);
            std::string pending;
            while (fd >= 0 && !stopWatch_) {
                char chunk[4096];
                const ssize_t got = ::read(fd, chunk, sizeof chunk);
                if (got <= 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    continue;
                }
                pending.append(chunk, static_cast<std::size_t>(got));
                for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
                    const std::string line = pending.substr(0, end);
                    pending.erase(0, end + 1);
                    if (line.find("] <- ") != std::string::npos) {
                        withheldClock.slowDown();
                    } else if (line.find("]    fault") != std::string::npos) {
                        withheldClock.speedUp();
                    }
                }
            }
            if (fd >= 0) {
                ::close(fd);
            }
        });
    }
    void stopWatching() {
        stopWatch_ = true;
        if (watcher_.joinable()) {
            watcher_.join();
        }
    }

    std::atomic<bool> stopWatch_{false};
    std::thread watcher_;
};

}  // namespace tarn::e2e
