#include "cli/commands.h"

#include <CLI/CLI.hpp>

#include "cli/cli_run.h"
#include "cli/file_commands.h"
#include "cli/online_commands.h"
#include "cli/ports_command.h"
#include "cli/text_commands.h"

namespace tarn {

void addCommands(CLI::App& app, CliRun& run) {
    addFileCommands(app, run);
    addTextCommands(app, run);
    addOnlineCommands(app, run);
    addPortsCommand(app, run);
}

}  // namespace tarn
