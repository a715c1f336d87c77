#pragma once

// Line bytes in a form fit for a log line: printable characters as they are, control
// characters by name in brackets, any other byte as [xx].

#include <string>
#include <string_view>

namespace tarn::sim {

std::string readable(std::string_view bytes);

}  // namespace tarn::sim
