#pragma once

// Names of the BCC settings' codes, shared by the summary, the BCC dialog and the text form.

#include <cstdint>
#include <optional>
#include <string_view>

namespace tarn {

// 1 "Default" .. 8 "2'S COMPLEMENT".
std::optional<std::string_view> bccRuleName(std::uint8_t rule);
std::optional<std::uint8_t> bccRuleCode(std::string_view name);

// 1 "ASCII", 2 "Hex".
std::optional<std::string_view> bccDataTypeName(std::uint8_t dataType);
std::optional<std::uint8_t> bccDataTypeCode(std::string_view name);

}  // namespace tarn
