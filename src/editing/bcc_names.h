#pragma once

// Names of the BCC settings' codes, shared by the summary, the BCC dialog and the text form.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tarn {

// 1 "Default" .. 8 "2'S COMPLEMENT".
std::optional<std::string_view> bccRuleName(std::uint8_t rule);
// All rule names, the name of code c at position c - 1.
std::span<const std::string_view> bccRuleNames();

// 1 "ASCII", 2 "Hex".
std::optional<std::string_view> bccDataTypeName(std::uint8_t dataType);
std::span<const std::string_view> bccDataTypeNames();

}  // namespace tarn
