#pragma once

// Each group of tarn-frame commands registers its subcommands here.

namespace CLI {
class App;
}

namespace tarn {

struct CliRun;

void addCommands(CLI::App& app, CliRun& run);

}  // namespace tarn
