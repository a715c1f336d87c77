/*
 * Checks two kinds of option that are added to a CLI11 app: one that takes a word from a list and
 * stores its index, and one that takes a byte count with a decimal suffix. Both are tried on a
 * small app built for the test, where a refused value arrives as a ParseError whose text is
 * compared. The list option is also checked through the real help of the send monitor, which ties
 * its words to the entries of that dialog.
 */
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
    // The index starts at the default, so an argument list without the option gives start back
    // unchanged.
    std::uint8_t index = start;
    addListOption(app, "--pick", index, entries);
    // CLI11's parse for a vector takes the arguments last one first, so they are turned round
    // here.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        error = e.what();
        // The index is unsigned, so -1 cannot be mistaken for an entry.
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
    // The refusal lists the words in the order of their indexes, 0 to 2.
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

TEST(ByteSize, DigitsWithAnOptionalDecimalSuffix) {
    struct Case {
        std::string_view text;
        std::optional<std::uint64_t> size;
    };
    // The largest size is 2 to the power 63: 9223372036854775808 is taken and one more is not. The
    // limit holds after the suffix is applied, so 9223372036G still fits and 9223372037G does not.
    // Suffixes count in thousands, k may be written either way, but a small m is refused, as are
    // zero, signs, spaces and fractions.
    const Case cases[] = {
        {"1", 1},
        {"4096", 4096},
        {"500k", 500'000},
        {"500K", 500'000},
        {"10M", 10'000'000},
        {"2G", 2'000'000'000},
        {"9223372036854775808", std::uint64_t{1} << 63},
        {"9223372036854775809", std::nullopt},
        {"9223372036G", 9'223'372'036'000'000'000},
        {"9223372037G", std::nullopt},
        {"0", std::nullopt},
        {"0M", std::nullopt},
        {"", std::nullopt},
        {"M", std::nullopt},
        {"10m", std::nullopt},
        {"10MB", std::nullopt},
        {"-1M", std::nullopt},
        {"+1M", std::nullopt},
        {" 1M", std::nullopt},
        {"1.5M", std::nullopt},
        {"1e6", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseByteSize(c.text), c.size) << "\"" << c.text << "\"";
    }
}

TEST(ByteSize, OptionStoresTheSizeOrSaysWhatIsWrong) {
    CLI::App app;
    std::uint64_t size = 0;
    addByteSizeOption(app, "--rotate", size, "");
    // Written value first, because the vector is read from its end: this is --rotate 10M.
    app.parse(std::vector<std::string>{"10M", "--rotate"});
    EXPECT_EQ(size, 10'000'000u);
    try {
        app.parse(std::vector<std::string>{"10X", "--rotate"});
        // Without this line a size that was wrongly accepted would skip the catch block and the
        // test would pass.
        ADD_FAILURE() << "10X was taken";
    } catch (const CLI::ParseError& e) {
        EXPECT_NE(std::string(e.what()).find("10X is not a size (e.g. 10M)"), std::string::npos)
            << e.what();
    }
}

}  // namespace
}  // namespace tarn
