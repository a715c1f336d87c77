#pragma once

// The receive monitor's capture: block read requests under the side's received-data area
// ("55"/"66") on Connect's port, the data bytes of every data response into the capture
// buffer, shown live as they come.

#include <cstdint>
#include <string>

#include "monitor/monitor_settings.h"

namespace tarn {

class LinkContext;
class MonitorSession;

struct ReceiveStats {
    std::uint32_t polls = 0;
    // Data responses whose BCC did not match (or that were cut short): not stored.
    std::uint32_t droppedResponses = 0;
    // The capture ended on a failure of the link (no answer in time, a NAK that ends it, the
    // device gone) rather than at Stop or the end of the buffer.
    bool linkFailed = false;
};

// "Start" of the receive monitor, after MonitorSession::beginCapture(): clears the stop flag,
// raises DTR and runs the capture loop until the stop flag is set (by Stop, by an error, or
// at the end of the capture buffer).
void runReceiveCapture(LinkContext& ctx, MonitorSession& session,
                       const ReceiveMonitorSettings& settings, ReceiveStats& stats);

// What the window shows below the page after a capture: how many data responses were dropped
// for a wrong BCC; empty when none were.
std::string receiveNote(const ReceiveStats& stats);

// "Cancel" of the receive monitor: notifications off and DTR dropped; the port stays open,
// it belongs to the connection.
void cancelReceiveMonitor(LinkContext& ctx);

}  // namespace tarn
