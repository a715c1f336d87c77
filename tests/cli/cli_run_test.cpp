/*
 * Runs the complete command line in the test's own process through runCli, with string streams in
 * place of standard output and error, and checks the exit code together with the exact text. Wrong
 * input has to give the usage code and one line that names the mistake, while help and version
 * succeed without a word on the error stream. The tables hold a whole argument list per case, and
 * each case gets fresh streams so that one run's output cannot satisfy the next.
 */
#include "cli/cli_run.h"
#include "cli/commands.h"
#include "serial/com_option_help.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tarn {
namespace {

TEST(CliRun, UnknownOptionIsOneLineAndExitTwo) {
    std::ostringstream out, err;
    EXPECT_EQ(runCli({"--bogus"}, out, err), kExitUsage);
    std::string e = err.str();
    ASSERT_FALSE(e.empty());
    // The first newline being the last character proves both that the line is ended and that there
    // is only one.
    EXPECT_EQ(e.find('\n'), e.size() - 1);
}

TEST(CliRun, MisspeltOrMissingCommandIsNamed) {
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // The message names the level at which the word was missing or wrong: below mode it begins
    // with tarn-frame mode and points to that command's help, and options after the wrong word,
    // such as --slot, do not change it.
    for (const Case& c : std::vector<Case>{
             {{}, "tarn-frame: a command is required (see tarn-frame --help)\n"},
             {{"shwo", "a.frm"}, "tarn-frame: shwo is not a command (see tarn-frame --help)\n"},
             {{"mode"}, "tarn-frame mode: a command is required (see tarn-frame mode --help)\n"},
             {{"mode", "raed", "--slot", "1"},
              "tarn-frame mode: raed is not a command (see tarn-frame mode --help)\n"},
         }) {
        std::ostringstream out, err;
        EXPECT_EQ(runCli(c.args, out, err), kExitUsage) << c.err;
        EXPECT_EQ(err.str(), c.err);
        EXPECT_EQ(out.str(), "");
    }
}

// A word an option does not know is named with the words it takes, on one line.
TEST(CliRun, UnknownChoiceNamesTheWordsTaken) {
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // The words belong to the option and not to the program: tolvan passes for --rs232 in the last
    // case and is refused for --rs422. Choice errors start with the bare program name even below
    // mode.
    for (const Case& c : std::vector<Case>{
             {{"info", "--slot", "1", "--what", "lib"},
              "tarn-frame: --what: lib is not one of library, os\n"},
             {{"write", "a.frm", "--slot", "1", "--what", "1"},
              "tarn-frame: --what: 1 is not one of basic, frames, all\n"},
             {{"mode", "read", "--slot", "1", "--location", "far"},
              "tarn-frame: --location: far is not one of local, remote\n"},
             {{"mode", "write", "--slot", "1", "--rs232", "tolvan", "--rs422", "tolvan",
               "--operation", "interlock"},
              "tarn-frame: --rs422: tolvan is not one of user, dedicated, library\n"},
         }) {
        std::ostringstream out, err;
        EXPECT_EQ(runCli(c.args, out, err), kExitUsage) << c.err;
        EXPECT_EQ(err.str(), c.err);
    }
}

TEST(CliRun, HelpAndVersionBeforeAnyCommand) {
    // The flags are complete without a command, although an empty command line is a usage error.
    for (const char* flag : {"--help", "-h", "--version"}) {
        std::ostringstream out, err;
        EXPECT_EQ(runCli({flag}, out, err), kExitOk) << flag;
        EXPECT_EQ(err.str(), "") << flag;
    }
    std::ostringstream out, err;
    EXPECT_EQ(runCli({"mode", "--help"}, out, err), kExitOk);
    EXPECT_NE(out.str().find("read"), std::string::npos);
}

TEST(CliRun, HelpGoesToStandardOutput) {
    std::ostringstream out, err;
    EXPECT_EQ(runCli({"--help"}, out, err), kExitOk);
    EXPECT_NE(out.str().find("tarn-frame"), std::string::npos);
}

// Every command that takes --com1..--com4 lists them with the one help text of its kind.
TEST(CliRun, ComOptionsCarryTheirHelpInEveryCommand) {
    const struct {
        std::vector<std::string> args;
        // Says which of the help wordings the command is expected to show, as ports has one of its
        // own.
        ComOptionHelp where;
    } cases[] = {
        {{"write", "--help"}, ComOptionHelp::Command},
        {{"monitor", "send", "--help"}, ComOptionHelp::Command},
        {{"deploy", "--help"}, ComOptionHelp::Command},
        {{"ports", "--help"}, ComOptionHelp::Ports},
    };
    // Help is requested for each command and searched for all four ports, so a command that wrote
    // its own text for one of them fails here.
    for (const auto& c : cases) {
        std::ostringstream out, err;
        ASSERT_EQ(runCli(c.args, out, err), kExitOk) << c.args[0];
        for (int i = 0; i < 4; ++i) {
            const std::string line = "--" + comOptionName(i) + " PATH";
            const std::size_t at = out.str().find(line);
            ASSERT_NE(at, std::string::npos) << c.args[0] << "\n" << out.str();
            // Cuts the output down to the one line of this option; otherwise the text of a
            // neighbouring port could satisfy the search.
            const std::string rest = out.str().substr(at, out.str().find('\n', at) - at);
            EXPECT_NE(rest.find(comOptionHelp(i, c.where)), std::string::npos) << rest;
        }
    }
}

}  // namespace
}  // namespace tarn
