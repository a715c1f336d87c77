/*
 * Turns option text into the integers that commands store, with CLI11 doing the range and word
 * checks during parsing, so a bad value ends as a parse error before a command's callback runs.
 */
#include "cli/command_options.h"

#include <CLI/CLI.hpp>
#include <optional>

namespace tarn {

QString qpath(const std::string& path) {
    return QString::fromLocal8Bit(path);
}

void addSlotOption(CLI::App& sub, int& slot) {
    sub.add_option("--slot", slot, "slot of the module (0-55)")
        ->required()
        ->check(CLI::Range(0, 55));
}

CLI::Option* addChoiceOption(CLI::App& sub, const std::string& name, int& target,
                             std::vector<std::pair<std::string, int>> choices,
                             const std::string& help) {
    std::string words;  // "a|b|c" for the help, "a, b, c" for the error
    std::string listed;
    for (const auto& [word, value] : choices) {
        words += (words.empty() ? "" : "|") + word;
        listed += (listed.empty() ? "" : ", ") + word;
    }
    // Holds its own copy of `choices`, since parsing starts after this function has returned. Only
    // the given word is lowered, so the words in `choices` must be lower case to match.
    auto find = [choices](const std::string& given) -> std::optional<int> {
        for (const auto& [word, value] : choices) {
            if (CLI::detail::to_lower(given) == word) {
                return value;
            }
        }
        return std::nullopt;
    };
    CLI::Validator known(
        [find, listed](std::string& given) -> std::string {
            return find(given) ? std::string() : given + " is not one of " + listed;
        },
        "");
    // CLI11 runs the check before the function, so `*find(given)` has a value there.
    return sub
        .add_option_function<std::string>(
            name, [&target, find](const std::string& given) { target = *find(given); }, help)
        ->type_name(words)
        ->check(known);
}

}  // namespace tarn
