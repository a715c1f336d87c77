#include "cli/cli_run.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <ostream>

#include "cli/terminal_text.h"
#include "version/version.h"

namespace tarn {

namespace {

// CLI11 reports a misspelt or missing command as "A subcommand is required", which names
// neither the word it did not know nor where to look. Walks the leading words the way the
// parser will and says what is wrong in the tool's own terms; empty when the words are fine.
std::string commandWordsError(CLI::App& app, const std::vector<std::string>& args) {
    CLI::App* current = &app;
    std::string path = "tarn-frame";
    for (const std::string& arg : args) {
        if (current->get_require_subcommand_min() == 0 || (!arg.empty() && arg[0] == '-')) {
            return {};
        }
        auto found = current->get_subcommands([&](CLI::App* sub) { return sub->check_name(arg); });
        if (found.empty()) {
            return path + ": " + arg + " is not a command (see " + path + " --help)";
        }
        current = found.front();
        path += " " + current->get_name();
    }
    if (current->get_require_subcommand_min() > 0) {
        return path + ": a command is required (see " + path + " --help)";
    }
    return {};
}

}  // namespace

int runCommands(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                CommandSet commands, PortAssignments* assignments,
                const SerialDeviceLister* devices, const CliInput& input, Clock* clock) {
    CliRun run{out, err, kExitOk, assignments, devices, input, clock};
    CLI::App app{"tarn-frame: inspect, check and compile Tarn frame files, and talk to a module",
                 "tarn-frame"};
    app.set_version_flag("--version", std::string("tarn-frame ") + kVersion);
    app.require_subcommand(1);
    commands(app, run);

    if (std::string error = commandWordsError(app, args); !error.empty()) {
        err << shownText(error) << '\n';
        return kExitUsage;
    }

    // CLI11 parses the last argument first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp& e) {
        out << app.help();
        return kExitOk;
    } catch (const CLI::CallForAllHelp& e) {
        out << app.help("", CLI::AppFormatMode::All);
        return kExitOk;
    } catch (const CLI::CallForVersion& e) {
        out << e.what() << '\n';
        return kExitOk;
    } catch (const CLI::ParseError& e) {
        // One line, whatever CLI11 would print.
        std::string what = e.what();
        std::replace(what.begin(), what.end(), '\n', ' ');
        err << "tarn-frame: " << shownName(what) << '\n';
        return kExitUsage;
    }
    return run.exitCode;
}

}  // namespace tarn
