/*
 * Builds the offline part of the command line by passing one app and one CliRun through four
 * registration functions.
 */
#include "cli/offline_commands.h"

#include "cli/decode_commands.h"
#include "cli/diff_command.h"
#include "cli/file_commands.h"
#include "cli/text_commands.h"

namespace tarn {

void addOfflineCommands(CLI::App& app, CliRun& run) {
    addFileCommands(app, run);
    addTextCommands(app, run);
    addDiffCommand(app, run);
    addDecodeCommands(app, run);
}

}  // namespace tarn
