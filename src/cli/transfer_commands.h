#pragma once

// tarn-frame write, read, run and stop.

namespace CLI {
class App;
}

namespace tarn {

struct CliRun;

void addTransferCommands(CLI::App& app, CliRun& run);

}  // namespace tarn
