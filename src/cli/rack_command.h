#pragma once

// tarn-frame rack --device D [--slots 0-55]: which slots of a rack hold a module, and each
// one's operation mode and the descriptions of its library and OS. It only reads, so it asks
// nothing; a slot that does not answer (no module there) is listed as empty.

namespace CLI {
class App;
}

namespace tarn {

struct CliRun;

void addRackCommand(CLI::App& app, CliRun& run);

}  // namespace tarn
