#pragma once

// The two loops that carry maintenance data over block frames: requests and the library
// image go out with the maintenance send loop, replies come back with the maintenance
// receive loop. They follow the link's block send and block receive; what differs is
// marked where it happens in maintenance_exchange.cpp.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "link/area_codes.h"

namespace tarn {

class LinkContext;
class MaintenanceRequest;

inline constexpr std::uint32_t kMaintenanceSendLimit = 15000;
inline constexpr std::size_t kMaintenanceReplyKeep = 256;
inline constexpr std::size_t kMaintenanceMaxSend = 32767;

// Whether a loop shows the working dialog (and so whether it can be cancelled).
enum class WorkingDisplay { Hidden, Shown };

// Sends 1..32767 bytes to `area` of `slot`. True when every frame was acknowledged; false
// after a failure (shown) or a Cancel (nothing shown). Only a shown working dialog can be
// cancelled.
bool sendMaintenanceBlocks(LinkContext& ctx, int slot, std::string_view area,
                           std::span<const std::uint8_t> bytes, WorkingDisplay working);

// How a maintenance read ended.
enum class ReplyOutcome {
    Received,   // the reply came, with data
    Empty,      // the reply came, but its first data response carried no bytes; nothing shown
    Failed,     // no reply: a failure whose message was shown, or nothing to do
    Cancelled,  // Cancel in the working dialog; nothing shown
};

struct MaintenanceReply {
    ReplyOutcome outcome = ReplyOutcome::Failed;
    // The expected total: the block length of the first data response (30 for "11" and
    // "33"); 0 unless Received.
    std::size_t expected = 0;

    friend bool operator==(const MaintenanceReply&, const MaintenanceReply&) = default;
};

// Reads a reply from `area` of `slot` into `reply` (bytes beyond its size are dropped).
MaintenanceReply receiveMaintenanceReply(LinkContext& ctx, int slot, std::string_view area,
                                         std::span<std::uint8_t> reply);

// Writes a maintenance request under area "11".
bool sendMaintenanceRequest(LinkContext& ctx, int slot, const MaintenanceRequest& request,
                            WorkingDisplay working);

}  // namespace tarn
