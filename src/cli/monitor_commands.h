#pragma once

// tarn-frame monitor receive|send: the two monitors on a terminal. Live lines in hex or ASCII,
// an end after a number of bytes or seconds or at Ctrl-C, and the capture saved at the end.

namespace CLI {
class App;
}

namespace tarn {

struct CliRun;

void addMonitorCommands(CLI::App& app, CliRun& run);

}  // namespace tarn
