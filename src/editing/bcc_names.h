#pragma once

// Names of the BCC settings' codes, shared by the summary, the BCC dialog and the text form.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tarn {

// 1 "Default" .. 8 "2'S COMPLEMENT".
std::optional<std::string_view> bccRuleName(std::uint8_t rule);
std::optional<std::uint8_t> bccRuleCode(std::string_view name);
// All rule names, the name of code c at position c - 1.
std::span<const std::string_view> bccRuleNames();

// 1 "ASCII", 2 "Hex".
std::optional<std::string_view> bccDataTypeName(std::uint8_t dataType);
std::optional<std::uint8_t> bccDataTypeCode(std::string_view name);
std::span<const std::string_view> bccDataTypeNames();

}  // namespace tarn
