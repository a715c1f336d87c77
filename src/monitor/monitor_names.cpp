/*
 * Looks a byte up in a table indexed by its value; 0x18 and above fall past the table and give an
 * empty view.
 */
#include "monitor/monitor_names.h"

#include <array>

namespace tarn {

namespace {

constexpr std::array<std::string_view, 0x18> kNames = {
    "nl", "sh", "sx", "ex", "et", "eq", "ak", "bl",  // 0x00..0x07
    "bs", "ht", "lf", "vt", "ff", "cr", "so", "s1",  // 0x08..0x0F
    "de", "d1", "d2", "d3", "d4", "nk", "sn", "eb",  // 0x10..0x17
};

}  // namespace

std::string_view monitorName(std::uint8_t byte) {
    return byte < kNames.size() ? kNames[byte] : std::string_view();
}

}  // namespace tarn
