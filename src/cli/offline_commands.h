#pragma once

// tarn-frame's commands that need no module: new, show, check, compile, export and import.

namespace CLI {
class App;
}

namespace tarn {

struct CliRun;

void addOfflineCommands(CLI::App& app, CliRun& run);

}  // namespace tarn
