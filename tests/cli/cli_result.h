#pragma once

// The file and text commands of tarn-frame run in this process, with what they printed. The
// tool knows only its offline commands here, so these tests link no link or serial code.

#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_run.h"
#include "cli/offline_commands.h"

namespace tarn::test {

struct CliResult {
    int code;
    std::string out;
    std::string err;
};

inline CliResult runTool(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    int code = runCommands(args, out, err, addOfflineCommands);
    return {code, out.str(), err.str()};
}

}  // namespace tarn::test
