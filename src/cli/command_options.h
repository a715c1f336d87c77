#pragma once

// Options and arguments that several tarn-frame commands share.

#include <QString>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace tarn {

// A path as the user gave it on the command line.
QString qpath(const std::string& path);

// An option whose value must not be empty: `--device ""` (an unset "$DEV") is a usage error
// instead of meaning "not given". Gives `option`.
CLI::Option* nonEmpty(CLI::Option* option);
// A floating-point option that takes only finite numbers: nan, inf and a number too large for
// a double are usage errors. Gives `option`.
CLI::Option* finiteNumber(CLI::Option* option);

// A size in bytes: digits with an optional suffix k (1000), M (1,000,000) or G
// (1,000,000,000), "10M"; at least 1. Nothing for anything else (a second suffix, a sign,
// a size past 2^63).
std::optional<std::uint64_t> parseByteSize(std::string_view text);
// An option that takes such a size: a bad one gives "NAME: TEXT is not a size (e.g. 10M)".
CLI::Option* addByteSizeOption(CLI::App& sub, const std::string& name, std::uint64_t& target,
                               const std::string& help);

// --slot, required, 0..55.
void addSlotOption(CLI::App& sub, int& slot);

// --port COM1..COM4, the one spelling of a COM port on the command line: taken in any case
// and stored as the name it matched ("COM2"). Empty when not given.
CLI::Option* addComPortOption(CLI::App& sub, std::string& port, const std::string& help);
// The COM port (0..3) that --port named; `fallback` when it was not given.
int comPortGiven(const std::string& port, int fallback);

// An option that takes one of a few words (any case) and stores the value the word stands
// for; a word it does not know gives "NAME: WORD is not one of a, b, c".
CLI::Option* addChoiceOption(CLI::App& sub, const std::string& name, int& target,
                             std::vector<std::pair<std::string, int>> choices,
                             const std::string& help);

// A choice option over the entries of a settings window's list: its words are the entries in
// lower case, `index` takes the index of the chosen one, and the help lists the words with
// the entry `index` holds now as the default ("9600, 19200 or 38400 (default)").
CLI::Option* addListOption(CLI::App& sub, const std::string& name, std::uint8_t& index,
                           std::span<const std::string_view> entries);

}  // namespace tarn
