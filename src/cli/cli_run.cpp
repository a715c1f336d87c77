#include "cli/cli_run.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <ostream>

#include "cli/commands.h"

namespace tarn {

int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CliRun run{out, err};
    CLI::App app{"tarn-frame: inspect, check and compile Tarn frame files, and talk to a module",
                 "tarn-frame"};
    app.set_version_flag("--version", std::string("tarn-frame 0.1.0"));
    app.require_subcommand(1);
    addCommands(app, run);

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
        err << "tarn-frame: " << what << '\n';
        return kExitUsage;
    }
    return run.exitCode;
}

}  // namespace tarn
