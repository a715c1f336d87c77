/*
 * Builds the 60-byte information replies of the simulated module and reads the list of occupied
 * slots. The replies share one layout, with signature, type, length and description at fixed
 * offsets: headerWith lays it out for the system and for an unwritten library, while a written
 * library supplies its own first bytes. parseSlotList changes only the present flags, and only
 * once the whole text has proved valid.
 */
#include "sim/module_state.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace tarn::sim {

namespace {

constexpr std::size_t kInfoSize = 60;
constexpr std::size_t kDescriptionOffset = 22;
// 60 - 1 - 22 leaves 37 characters; a longer description is cut.
constexpr std::size_t kDescriptionRoom = kInfoSize - 1 - kDescriptionOffset;  // keeps a NUL
constexpr char kSignature[] = "QX&R SYS TARN";

std::vector<std::uint8_t> headerWith(std::uint8_t type, std::uint16_t length,
                                     const std::string& description) {
    std::vector<std::uint8_t> out(kInfoSize, 0);
    // The signature goes in without its terminating NUL; the gap up to offset 17 stays zero.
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
    // An image shorter than 60 bytes is padded with zeros, a longer one is cut; the last byte is
    // then forced to NUL so that the text ends inside the reply.
    std::copy_n(lib.image.begin(), std::min(lib.image.size(), kInfoSize), out.begin());
    out[kInfoSize - 1] = 0;
    return out;
}

std::vector<std::uint8_t> osInfoReply(const std::string& description) {
    return headerWith(0, 0, description);
}

bool parseSlotList(const std::string& text, ModuleState& state) {
    // Collected here first, so a malformed item late in the list leaves `state` untouched.
    std::array<bool, kSlots> present{};
    if (text == "none") {
        for (auto& slot : state.slot) {
            slot.present = false;
        }
        return true;
    }
    std::stringstream ss(text);
    std::string item;
    bool any = false;
    while (std::getline(ss, item, ',')) {
        if (item.empty()) {
            continue;
        }
        int lo = 0;
        int hi = 0;
        char dash = 0;
        std::istringstream is(item);
        if (!(is >> lo)) {
            return false;
        }
        // A single number is a range of one: "0-3,7" marks slots 0, 1, 2, 3 and 7.
        hi = lo;
        if (is >> dash) {
            if (dash != '-' || !(is >> hi)) {
                return false;
            }
        }
        // Anything left after the number or range, as in "3-5x", makes the list malformed.
        std::string rest;
        if (is >> rest) {
            return false;
        }
        if (lo < 0 || hi >= kSlots || lo > hi) {
            return false;
        }
        for (int s = lo; s <= hi; ++s) {
            present[static_cast<std::size_t>(s)] = true;
        }
        any = true;
    }
    // Empty items are skipped, but a list of nothing else, such as "" or ",", is refused; clearing
    // all slots takes "none".
    if (!any) {
        return false;
    }
    for (int s = 0; s < kSlots; ++s) {
        state.slot[static_cast<std::size_t>(s)].present = present[static_cast<std::size_t>(s)];
    }
    return true;
}

}  // namespace tarn::sim
