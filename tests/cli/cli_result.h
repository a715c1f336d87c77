#pragma once

// tarn-frame run in this process, with what it printed.

#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_run.h"

namespace tarn::test {

struct CliResult {
    int code;
    std::string out;
    std::string err;
};

inline CliResult runTool(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    int code = runCli(args, out, err);
    return {code, out.str(), err.str()};
}

}  // namespace tarn::test
