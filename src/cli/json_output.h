#pragma once

// The one way tarn-frame prints a JSON result: two-space indented, one document, a newline at
// the end. Texts that are not UTF-8 (names from a damaged file, a device's description) are
// written with U+FFFD in place of the bytes that are not, never refused.

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "cli/message_log.h"

namespace tarn {

using JsonResult = nlohmann::ordered_json;

inline void printJson(std::ostream& out, const JsonResult& result) {
    out << result.dump(2, ' ', false, JsonResult::error_handler_t::replace) << '\n';
}

// The messages an operation showed: [{"caption": ..., "text": ...}].
inline JsonResult messagesJson(const std::vector<ShownMessage>& shown) {
    JsonResult list = JsonResult::array();
    for (const ShownMessage& m : shown) {
        list.push_back({{"caption", m.caption}, {"text", m.text}});
    }
    return list;
}

// A text, or null when it is empty.
inline JsonResult textOrNull(const std::string& text) {
    return text.empty() ? JsonResult(nullptr) : JsonResult(text);
}

}  // namespace tarn
