#pragma once

// tarn-frame deploy PLAN.json: commissioning a rack. For each slot of the plan in order: stop
// the side the slot's frame file describes, write all of it, verify it, start it when the plan
// asks; then a summary of every slot.

namespace CLI {
class App;
}

namespace tarn {

struct CliRun;

void addDeployCommand(CLI::App& app, CliRun& run);

}  // namespace tarn
