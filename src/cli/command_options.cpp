#include "cli/command_options.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <utility>

#include "serial/com_port.h"

namespace tarn {

QString qpath(const std::string& path) {
    return QString::fromLocal8Bit(path);
}

CLI::Option* nonEmpty(CLI::Option* option) {
    return option->check(CLI::Validator(
        [](std::string& given) -> std::string {
            return given.empty() ? "an empty value is no value (is a variable unset?)"
                                 : std::string();
        },
        ""));
}

CLI::Option* finiteNumber(CLI::Option* option) {
    return option->check(CLI::Validator(
        [](std::string& given) -> std::string {
            char* end = nullptr;
            errno = 0;
            const double value = std::strtod(given.c_str(), &end);
            const bool number = end != given.c_str() && *end == '\0';
            if (number && (!std::isfinite(value) || errno == ERANGE)) {
                return given + " is not a finite number";
            }
            return {};  // not a number at all: the conversion says so
        },
        ""));
}

std::optional<std::uint64_t> parseByteSize(std::string_view text) {
    std::uint64_t unit = 1;
    if (!text.empty()) {
        switch (text.back()) {
            case 'k':
            case 'K':
                unit = 1000;
                break;
            case 'M':
                unit = 1'000'000;
                break;
            case 'G':
                unit = 1'000'000'000;
                break;
            default:
                break;
        }
    }
    if (unit != 1) {
        text.remove_suffix(1);
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value == 0 ||
        value > (std::uint64_t{1} << 63) / unit) {
        return std::nullopt;
    }
    return value * unit;
}

CLI::Option* addByteSizeOption(CLI::App& sub, const std::string& name, std::uint64_t& target,
                               const std::string& help) {
    return sub
        .add_option_function<std::string>(
            name,
            [&target](const std::string& given) { target = parseByteSize(given).value_or(0); },
            help)
        ->check(CLI::Validator(
            [](std::string& given) -> std::string {
                if (!parseByteSize(given)) {
                    return given + " is not a size (e.g. 10M)";
                }
                return {};
            },
            ""))
        ->type_name("SIZE");
}

void addSlotOption(CLI::App& sub, int& slot) {
    sub.add_option("--slot", slot, "slot of the module (0-55)")
        ->required()
        ->check(CLI::Range(0, 55));
}

CLI::Option* addComPortOption(CLI::App& sub, std::string& port, const std::string& help) {
    std::vector<std::string> names(kComPortNames.begin(), kComPortNames.end());
    return sub.add_option("--port", port, help)->transform(CLI::IsMember(names, CLI::ignore_case));
}

int comPortGiven(const std::string& port, int fallback) {
    const int index = comPortIndex(port);
    return index < 0 ? fallback : index;
}

namespace {

CLI::Option* addChoices(CLI::App& sub, const std::string& name, std::function<void(int)> set,
                        std::vector<std::pair<std::string, int>> choices, const std::string& help) {
    std::string words;  // "a|b|c" for the help, "a, b, c" for the error
    std::string listed;
    for (const auto& [word, value] : choices) {
        words += (words.empty() ? "" : "|") + word;
        listed += (listed.empty() ? "" : ", ") + word;
    }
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
    return sub
        .add_option_function<std::string>(
            name, [set, find](const std::string& given) { set(*find(given)); }, help)
        ->type_name(words)
        ->check(known);
}

}  // namespace

CLI::Option* addChoiceOption(CLI::App& sub, const std::string& name, int& target,
                             std::vector<std::pair<std::string, int>> choices,
                             const std::string& help) {
    return addChoices(
        sub, name, [&target](int value) { target = value; }, std::move(choices), help);
}

CLI::Option* addListOption(CLI::App& sub, const std::string& name, std::uint8_t& index,
                           std::span<const std::string_view> entries) {
    std::vector<std::pair<std::string, int>> choices;
    std::string help;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::string word = CLI::detail::to_lower(std::string(entries[i]));
        if (i > 0) {
            help += i + 1 == entries.size() ? " or " : ", ";
        }
        help += word + (i == index ? " (default)" : "");
        choices.emplace_back(std::move(word), static_cast<int>(i));
    }
    return addChoices(
        sub, name, [&index](int value) { index = static_cast<std::uint8_t>(value); },
        std::move(choices), help);
}

}  // namespace tarn
