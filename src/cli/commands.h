#pragma once

// The whole tarn-frame: every group of commands registered on one tool.

#include <iosfwd>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace tarn {

struct CliRun;
class PortAssignments;
class SerialDeviceLister;

void addCommands(CLI::App& app, CliRun& run);

// Runs tarn-frame with `args` (without the program name); gives the exit status. The COM port
// assignments are the user's settings, the devices the system's.
int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// The same with the assignments and the devices given.
int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           PortAssignments& assignments, const SerialDeviceLister& devices);

}  // namespace tarn
