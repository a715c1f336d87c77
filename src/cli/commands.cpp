#include "cli/commands.h"

#include "cli/cli_run.h"
#include "cli/offline_commands.h"
#include "cli/online_commands.h"

namespace tarn {

void addCommands(CLI::App& app, CliRun& run) {
    addOfflineCommands(app, run);
    addOnlineCommands(app, run);
}

int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return runCommands(args, out, err, addCommands);
}

}  // namespace tarn
