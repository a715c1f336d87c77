#pragma once

// The whole tarn-frame: every group of commands registered on one tool.

#include <iosfwd>
#include <string>
#include <vector>

#include "cli/cli_run.h"

namespace CLI {
class App;
}

namespace tarn {

struct CliRun;
class Clock;
class PortAssignments;
class SerialDeviceLister;

void addCommands(CLI::App& app, CliRun& run);

// Runs tarn-frame with `args` (without the program name); gives the exit status. The COM port
// assignments are the user's settings, the devices the system's.
// `input` is where questions can be answered before connecting (none: only --yes answers).
int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const CliInput& input = {});
// The same with the assignments and the devices given, and the link's clock (none: the
// machine's).
int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           PortAssignments& assignments, const SerialDeviceLister& devices,
           const CliInput& input = {}, Clock* clock = nullptr);

}  // namespace tarn
