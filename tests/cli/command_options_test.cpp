#include "cli/command_options.h"

#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <sstream>

#include "cli/commands.h"
#include "monitor/monitor_settings.h"

namespace tarn {
namespace {

// Parses `args` (program name first) on an app whose only option is the list option; gives
// the index it took, or -1 with `error` set.
int parseList(std::span<const std::string_view> entries, std::uint8_t start,
              std::vector<std::string> args, std::string& error) {
    CLI::App app;
    std::uint8_t index = start;
    addListOption(app, "--pick", index, entries);
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        error = e.what();
        return -1;
    }
    return index;
}

TEST(ListOption, WordsAreTheEntriesInAnyCaseAndGiveTheirIndex) {
    const struct {
        std::vector<std::string> args;
        int index;
    } cases[] = {
        {{}, 1},
        {{"--pick", "none"}, 0},
        {{"--pick", "EVEN"}, 1},
        {{"--pick", "Odd"}, 2},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(parseList(kSendParityEntries, 1, c.args, error), c.index) << error;
    }
    std::string error;
    EXPECT_EQ(parseList(kSendParityEntries, 0, {"--pick", "mark"}, error), -1);
    EXPECT_EQ(error, "--pick: mark is not one of none, even, odd");
}

// The send monitor's options are the lists of "Parameter Setting", its defaults marked.
TEST(ListOption, SendMonitorHelpListsTheDialogsEntries) {
    std::ostringstream out, err;
    ASSERT_EQ(runCli({"monitor", "send", "--help"}, out, err), 0);
    for (const char* line : {"  --baud 9600|19200|38400     9600, 19200 or 38400 (default)\n",
                             "  --data 7|8                  7 or 8 (default)\n",
                             "  --parity none|even|odd      none (default), even or odd\n",
                             "  --stop 1|2                  1 (default) or 2\n"}) {
        EXPECT_NE(out.str().find(line), std::string::npos) << line << out.str();
    }
}

}  // namespace
}  // namespace tarn
