/*
 * Builds the online part of the command line: five registration functions, called in turn, receive
 * the same app and the same CliRun.
 */
#include "cli/online_commands.h"

#include "cli/deploy_command.h"
#include "cli/maintenance_commands.h"
#include "cli/monitor_commands.h"
#include "cli/rack_command.h"
#include "cli/transfer_commands.h"

namespace tarn {

void addOnlineCommands(CLI::App& app, CliRun& run) {
    addTransferCommands(app, run);
    addMaintenanceCommands(app, run);
    addMonitorCommands(app, run);
    addDeployCommand(app, run);
    addRackCommand(app, run);
}

}  // namespace tarn
