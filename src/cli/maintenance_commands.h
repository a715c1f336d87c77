#pragma once

// tarn-frame mode, info and flash.

namespace CLI {
class App;
}

namespace tarn {

struct CliRun;

void addMaintenanceCommands(CLI::App& app, CliRun& run);

}  // namespace tarn
