#pragma once

// Runs tarn-frame in this process against the simulator's engine on a pseudo-terminal.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_run.h"
#include "cli/commands.h"
#include "serial/port_settings.h"
#include "serial/system_serial_devices.h"
#include "support/engine_peer.h"
#include "support/fast_clock.h"

namespace tarn::test {

class OnlineCommand : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(peer.ok()); }

    // Runs the command with --device pointing at the peer; the peer runs only meanwhile.
    int cli(std::vector<std::string> args) {
        args.push_back("--device");
        args.push_back(peer.devicePath());
        return cliAsGiven(std::move(args));
    }
    // Runs the command as if typed at a terminal where the user then types `typed`.
    int cliAtTerminal(std::vector<std::string> args, const std::string& typed) {
        args.push_back("--device");
        args.push_back(peer.devicePath());
        std::istringstream in(typed);
        return cliAsGiven(std::move(args), CliInput{&in, true});
    }
    // Runs the command as given: the test names the peer's device itself.
    int cliAsGiven(std::vector<std::string> args, const CliInput& input = {}) {
        std::ostringstream o, e;
        peer.start();
        SettingsPortAssignments assignments;
        SystemSerialDevices devices;
        Clock* clock = withheldTime ? &withheldClock : fastTime ? &fastClock : nullptr;
        int rc = runCli(args, o, e, assignments, devices, input, clock);
        peer.stop();
        out = o.str();
        err = e.str();
        return rc;
    }
    bool errHas(const std::string& line) const {
        return err.find(line + "\n") != std::string::npos;
    }
    bool outHas(const std::string& line) const {
        return out.find(line + "\n") != std::string::npos;
    }
    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }
    // The commands that follow keep their time limits kFastTimeFactor times as fast (a
    // time-out in half a second), over the same line.
    void useFastTime() { fastTime = true; }
    // Before the command (it takes the peer's onFrame): its time runs as the machine's but
    // while the module withholds an answer, kWithheldTimeFactor times as fast then (a time-out
    // in a tenth of a second), until the next request comes.
    void useFastTimeOnceWithheld() {
        withheldTime = true;
        peer.onWithheld = [this] { withheldClock.speedUp(); };
        peer.onFrame = [this](const std::string&) { withheldClock.slowDown(); };
    }

    EnginePeer peer;
    FastClock fastClock{kFastTimeFactor};
    FastClock withheldClock{kWithheldTimeFactor, false};
    bool fastTime = false;
    bool withheldTime = false;
    QTemporaryDir dir;
    std::string out;
    std::string err;
};

// The bodies of a session that connected, did `middle` and disconnected.
inline bool framedBySession(const std::vector<std::string>& bodies) {
    return bodies.size() >= 2 && bodies.front() == "yCFF" && bodies.back() == "yDFF";
}

}  // namespace tarn::test
