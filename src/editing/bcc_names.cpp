/*
 * Maps the one-based codes of the BCC settings to display names through two fixed tables and one
 * lookup that checks its bounds.
 */
#include "editing/bcc_names.h"

#include <array>

namespace tarn {

namespace {

// Position decides the code: "SUM 2" at index 2 is code 3, so reordering the entries would rename
// codes.
constexpr std::array<std::string_view, 8> kRuleNames = {
    "Default", "SUM 1", "SUM 2", "XOR 1", "XOR 2", "MUL 1", "MUL 2", "2'S COMPLEMENT",
};

constexpr std::array<std::string_view, 2> kDataTypeNames = {"ASCII", "Hex"};

template <std::size_t N>
std::optional<std::string_view> nameOf(const std::array<std::string_view, N>& names,
                                       std::uint8_t code) {
    // Code 0 must be turned away before the subtraction below.
    if (code < 1 || code > N) {
        return std::nullopt;
    }
    return names[code - 1];
}

}  // namespace

std::optional<std::string_view> bccRuleName(std::uint8_t rule) {
    return nameOf(kRuleNames, rule);
}
std::span<const std::string_view> bccRuleNames() {
    return kRuleNames;
}
std::span<const std::string_view> bccDataTypeNames() {
    return kDataTypeNames;
}

std::optional<std::string_view> bccDataTypeName(std::uint8_t dataType) {
    return nameOf(kDataTypeNames, dataType);
}

}  // namespace tarn
