#include "cli/commands.h"

#include "cli/cli_run.h"
#include "cli/offline_commands.h"
#include "cli/online_commands.h"
#include "cli/ports_command.h"
#include "serial/port_settings.h"
#include "serial/system_serial_devices.h"

namespace tarn {

void addCommands(CLI::App& app, CliRun& run) {
    addOfflineCommands(app, run);
    addOnlineCommands(app, run);
    addPortsCommand(app, run);
}

int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const CliInput& input) {
    // Both are passed on by address and live until the inner runCli has returned.
    SettingsPortAssignments assignments;
    SystemSerialDevices devices;
    return runCli(args, out, err, assignments, devices, input);
}

int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           PortAssignments& assignments, const SerialDeviceLister& devices, const CliInput& input,
           Clock* clock) {
    return runCommands(args, out, err, addCommands, &assignments, &devices, input, clock);
}

}  // namespace tarn
