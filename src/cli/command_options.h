#pragma once

// Options and arguments that several tarn-frame commands share.

#include <QString>
#include <string>
#include <utility>
#include <vector>

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace tarn {

// A path as the user gave it on the command line.
QString qpath(const std::string& path);

// --slot, required, 0..55.
void addSlotOption(CLI::App& sub, int& slot);

// An option that takes one of a few words (any case) and stores the value the word stands
// for; a word it does not know gives "NAME: WORD is not one of a, b, c".
CLI::Option* addChoiceOption(CLI::App& sub, const std::string& name, int& target,
                             std::vector<std::pair<std::string, int>> choices,
                             const std::string& help);

}  // namespace tarn
