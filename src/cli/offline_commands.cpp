/*
 * Registers the file commands, then the text commands, on the same app.
 */
#include "cli/offline_commands.h"

#include "cli/file_commands.h"
#include "cli/text_commands.h"

namespace tarn {

void addOfflineCommands(CLI::App& app, CliRun& run) {
    addFileCommands(app, run);
    addTextCommands(app, run);
}

}  // namespace tarn
