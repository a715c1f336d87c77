/*
 * Ends the received bytes with a zero before reading, so the text stops there at the latest.
 */
#include "maintenance/system_info.h"

#include <algorithm>
#include <span>

#include "document/byte_image.h"

namespace tarn {

std::string systemDescription(SystemInfoReply& reply, std::size_t length) {
    if (length == 0) {
        return {};
    }
    // The minimum keeps the index inside the array: a length of 120 writes at 99.
    reply[std::min(length, kSystemInfoReplySize) - 1] = 0;
    return readText(std::span<const std::uint8_t>(reply).subspan(kSystemInfoTextOffset));
}

}  // namespace tarn
