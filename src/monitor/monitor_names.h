#pragma once

// The monitor's own names of the control bytes 0x00..0x17, as ASCII display shows them.
// They are not the bracket names of the frame texts: the monitor has its own two-letter set.

#include <cstdint>
#include <string_view>

namespace tarn {

// "nl" for 0x00 .. "eb" for 0x17; empty for every other byte (no other byte has a name).
std::string_view monitorName(std::uint8_t byte);

}  // namespace tarn
