/*
 * Builds the fixed-size information replies and applies a slot list to the module's state. A
 * written library answers with the start of its own image; an unwritten one and the system
 * description get a header made up here.
 */
#include "sim/module_state.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "document/slot_list.h"

namespace tarn::sim {

namespace {

constexpr std::size_t kInfoSize = 60;
constexpr std::size_t kDescriptionOffset = 22;
// 60 - 1 - 22 = 37 bytes, at offsets 22 to 58.
constexpr std::size_t kDescriptionRoom = kInfoSize - 1 - kDescriptionOffset;  // keeps a NUL
constexpr char kSignature[] = "QX&R SYS TARN";

std::vector<std::uint8_t> headerWith(std::uint8_t type, std::uint16_t length,
                                     const std::string& description) {
    std::vector<std::uint8_t> out(kInfoSize, 0);
    std::memcpy(out.data(), kSignature, sizeof kSignature - 1);
    out[17] = type;
    // Low byte first: 0x1234 is stored as 0x34, 0x12.
    out[18] = static_cast<std::uint8_t>(length & 0xFF);
    out[19] = static_cast<std::uint8_t>(length >> 8);
    std::size_t n = std::min(description.size(), kDescriptionRoom);
    std::memcpy(out.data() + kDescriptionOffset, description.data(), n);
    return out;
}

}  // namespace

std::vector<std::uint8_t> libraryInfoReply(const FlashLibrary& lib) {
    if (!lib.written) {
        return headerWith(0, 0, "");
    }
    std::vector<std::uint8_t> out(kInfoSize, 0);
    std::copy_n(lib.image.begin(), std::min(lib.image.size(), kInfoSize), out.begin());
    // A 100-byte image yields its first 59 bytes and this zero; a shorter one is padded with
    // zeros.
    out[kInfoSize - 1] = 0;
    return out;
}

std::vector<std::uint8_t> osInfoReply(const std::string& description) {
    return headerWith(0, 0, description);
}

// A malformed list changes nothing. Otherwise slots not listed become absent.
bool parseSlotList(const std::string& text, ModuleState& state) {
    const std::optional<SlotSet> slots = tarn::parseSlotList(text);
    if (!slots) {
        return false;
    }
    for (int s = 0; s < kSlots; ++s) {
        state.slot[static_cast<std::size_t>(s)].present = (*slots)[static_cast<std::size_t>(s)];
    }
    return true;
}

}  // namespace tarn::sim
