#pragma once

// tarn-frame's commands on the text form of a frame file: export and import.

namespace CLI {
class App;
}

namespace tarn {

struct CliRun;

void addTextCommands(CLI::App& app, CliRun& run);

}  // namespace tarn
