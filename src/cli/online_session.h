#pragma once

// One online command from start to end: connect (with the CPU selection), run the exchange,
// disconnect. The options every online command shares live here.

#include <functional>
#include <memory>
#include <string>

#include "serial/port_resolver.h"

namespace CLI {
class App;
}

namespace tarn {

class LinkContext;
class LinkPort;
class OnlineUi;
class Ui;
struct CliRun;
struct ProgramState;
struct Question;

struct LinkOptions {
    std::string port;            // "COM1".."COM4"; empty: the command's default
    std::string device;          // a device path used in place of the port's own
    PortOverrides com;           // --com1..--com4
    std::string cpu = "single";  // single, A, B
    bool yes = false;            // answer the questions yes
};

// Adds --port, --device, --com1..--com4, --cpu and --yes to `sub`.
void addLinkOptions(CLI::App& sub, LinkOptions& options);

// The COM port the command talks through: --port, else `fallback` (0..3).
int commandComPort(const LinkOptions& options, int fallback);

// The CPU --cpu names: 0 single, 1 CPU A, 2 CPU B.
int cpuModeOf(const LinkOptions& options);

// The step before connecting for an exchange that asks `question` first. With --yes it gives
// true at once: the exchange asks and the answer is yes. Without it, on a terminal, the
// question is asked here and answered [y/N]; elsewhere it is shown and refused. A refused
// question fails the command before anything is opened. `coversTheRest`: a yes at the
// terminal answers every later question of the command too.
bool confirmedUpFront(CliRun& run, OnlineUi& ui, const LinkOptions& options,
                      const Question& question, bool coversTheRest = false);

// The port a command talks through when it names `comPort` (0..3): the COM ports resolved
// through --com1..--com4 (and --device for `comPort` itself), the environment, the user's
// assignments and the devices present. Nothing is opened yet.
std::unique_ptr<LinkPort> commandPort(const CliRun& run, const LinkOptions& options, int comPort);

// Connects through `comPort`, runs `exchange` and disconnects; gives the exit status: ok,
// failed, or 128 + the signal when a stop signal (Ctrl-C, SIGTERM, SIGHUP) came meanwhile. The
// signal cancels a transfer as its Cancel button would; one that came while connecting skips
// the exchange. Either way cancelledLine() is said.
int runOnline(CliRun& run, OnlineUi& ui, ProgramState& state, const LinkOptions& options,
              int comPort, const std::function<bool(LinkContext&)>& exchange);

// "tarn-frame: cancelled" after Ctrl-C, "tarn-frame: cancelled by SIGTERM" after another.
std::string cancelledLine(int signal);

// Whether the command's standard error is a terminal (for the progress bar).
bool errIsTerminal(const CliRun& run);

}  // namespace tarn
