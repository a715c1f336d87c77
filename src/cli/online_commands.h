#pragma once

// tarn-frame's online commands: write, read, run, stop, mode, info and flash. Each connects,
// runs its exchange and disconnects.

namespace CLI {
class App;
}

namespace tarn {

struct CliRun;

void addOnlineCommands(CLI::App& app, CliRun& run);

}  // namespace tarn
