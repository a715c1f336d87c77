/*
 * Turns a comma-separated list of slot numbers and ranges into one flag per slot; the first bad
 * item discards the whole list.
 */
#include "document/slot_list.h"

#include <sstream>
#include <string>

namespace tarn {

std::optional<SlotSet> parseSlotList(std::string_view text) {
    SlotSet slots{};
    if (text == "none") {
        return slots;
    }
    std::stringstream ss{std::string(text)};
    std::string item;
    bool any = false;
    while (std::getline(ss, item, ',')) {
        // Empty items are skipped: "1,,2" names two slots, while "," names none and is refused
        // after the loop.
        if (item.empty()) {
            continue;
        }
        int lo = 0;
        int hi = 0;
        char dash = 0;
        std::istringstream is(item);
        if (!(is >> lo)) {
            return std::nullopt;
        }
        hi = lo;
        if (is >> dash) {
            if (dash != '-' || !(is >> hi)) {
                return std::nullopt;
            }
        }
        std::string rest;
        // Catches what follows a complete range, such as the x in "0-3x".
        if (is >> rest) {
            return std::nullopt;
        }
        if (lo < 0 || hi >= kBaseSlotCount || lo > hi) {
            return std::nullopt;
        }
        for (int s = lo; s <= hi; ++s) {
            slots[static_cast<std::size_t>(s)] = true;
        }
        any = true;
    }
    if (!any) {
        return std::nullopt;
    }
    return slots;
}

}  // namespace tarn
