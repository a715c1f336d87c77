#pragma once

// A set of the slots 0..55 of a controller's base written as a list: "0-3,7,9", "0-55", or
// "none". tarn-sim's --slots (which slots hold a module) and tarn-frame rack's --slots (which
// slots to read) take this form.

#include <array>
#include <optional>
#include <string_view>

namespace tarn {

inline constexpr int kBaseSlotCount = 56;
using SlotSet = std::array<bool, kBaseSlotCount>;

// The slots the list names; nothing for a list that is malformed, empty or names a slot
// outside 0..55.
std::optional<SlotSet> parseSlotList(std::string_view text);

}  // namespace tarn
