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

void addCommands(CLI::App& app, CliRun& run);

// Runs tarn-frame with `args` (without the program name); gives the exit status.
int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tarn
