#pragma once

// The send monitor: it listens on the PC's port (opening it itself, with the line settings of
// "Parameter Setting", when it is closed) and stores every byte that arrives; it never writes.

#include <cstdint>

#include "monitor/monitor_settings.h"

namespace tarn {

class LinkContext;
class MonitorSession;

// Receive and transmit queue sizes of the send monitor's own opening.
inline constexpr int kSendMonitorReceiveQueue = 10000;
inline constexpr int kSendMonitorTransmitQueue = 32;
// The most one read takes from the port.
inline constexpr int kSendMonitorReadSize = 10000;
// The capture loop serves the window messages at least this often while it waits for data.
inline constexpr std::uint32_t kSendServeIntervalMs = 50;
// While bytes trickle in (a read brings fewer than kSendTrickleBytes), a pass lasts at least
// kSendPassMs, one screen refresh at 60 Hz: a slow line costs one pass per refresh instead of
// one per character, and the display, which paints at most once per refresh, loses nothing
// by it; a fast line is read as fast as it comes.
inline constexpr std::uint32_t kSendPassMs = 16;
inline constexpr int kSendTrickleBytes = 512;

// Opening the window: uses the port as it is when it is open (the settings are not applied);
// otherwise opens COM1..COM4 (`comPort` 0..3) with the send monitor's line settings. False
// after the message when the port could not be opened or set up (it is then closed again).
bool openSendMonitorPort(LinkContext& ctx, int comPort, const SendMonitorSettings& settings);

struct SendStats {
    std::uint32_t passes = 0;
    std::uint32_t overruns = 0;
    // Bytes read once the buffer was full (not stored).
    std::uint64_t refused = 0;
};

// "Start" of the send monitor, after MonitorSession::beginCapture(): empties the receive
// queue, clears the stop flag, raises DTR and captures until the stop flag is set (Stop, or
// every byte of a full buffer shown, or the device gone).
void runSendCapture(LinkContext& ctx, MonitorSession& session, SendStats& stats);

// "Cancel": notifications off, DTR dropped, the port closed, whoever opened it.
void cancelSendMonitor(LinkContext& ctx);

}  // namespace tarn
