#pragma once

// tarn-frame diff A.frm B.frm: what differs between two frame files, worded as Verify words
// it; exit status 0 when they describe the same, 1 when they differ.

namespace CLI {
class App;
}

namespace tarn {

struct CliRun;

void addDiffCommand(CLI::App& app, CliRun& run);

}  // namespace tarn
