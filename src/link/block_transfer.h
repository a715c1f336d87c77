#pragma once

// Block transfers: a byte block sent to, or fetched from, one area of one slot in frames of
// at most 60 data bytes, with the working dialog showing the rate and offering Cancel.

#include <cstdint>
#include <span>
#include <string_view>

#include "link/area_codes.h"
#include "link/working_dialog_guard.h"

namespace tarn {

class FrameDocument;
class LinkContext;

// The expected total of a send: 30 for "11"/"33", the document's imageLength otherwise.
std::uint32_t expectedSendTotal(std::string_view area, const FrameDocument& working);

// Sends `bytes` to `area` of `slot`. True when every frame was acknowledged; false after a
// failure (shown) or a cancel (nothing shown).
bool sendBlocks(LinkContext& ctx, int slot, std::string_view area,
                std::span<const std::uint8_t> bytes, std::uint32_t expectedTotal);

// Fetches `area` of `slot` and, only when the whole block arrived intact and valid, unpacks
// it into `working`. Any failure leaves `working` exactly as it was.
bool receiveBlocks(LinkContext& ctx, FrameDocument& working, int slot, std::string_view area);

}  // namespace tarn
