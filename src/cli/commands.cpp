#include "cli/commands.h"

#include <CLI/CLI.hpp>

#include "cli/cli_run.h"

namespace tarn {

void addCommands(CLI::App& app, CliRun& run) {
    (void)app;
    (void)run;
}

}  // namespace tarn
