#pragma once

// tarn-frame's commands that read captures in the words of a frame file, with no port:
// decode (a saved capture, field by field) and dissector (a Wireshark dissector made from
// the frame file).

namespace CLI {
class App;
}

namespace tarn {

struct CliRun;

void addDecodeCommands(CLI::App& app, CliRun& run);

}  // namespace tarn
