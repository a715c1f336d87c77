#pragma once

// The send monitor's capture for a window. While bytes keep coming, the window's thread reads
// them at every screen refresh and shows them at once: one wake-up a pass, the paint right
// after the read. When a read finds nothing, a reading thread of its own waits for the next
// byte, stores it and hands the line back. While the window reads, that thread also watches
// over it: a window busy for longer than kSendWatchMs has its line read for it, so the
// capture never stops because a window is busy. The single-thread loop (runSendCapture) stays
// for the terminal, which has no event loop.

#include <cstdint>

#include "monitor/send_capture.h"

namespace tarn {

// How long the window's thread may go without reading before the reading thread reads for
// it: a tenth of what the system's 4096-byte queue of a serial line holds at 38400 baud.
inline constexpr std::uint32_t kSendWatchMs = 100;

// Same contract as runSendCapture(): called after MonitorSession::beginCapture(); returns
// once the stop flag is set (Stop, every byte of a full buffer shown, or the device gone) and
// every byte stored has been shown. Meanwhile the calling thread runs a local event loop:
// the window is served, and whatever it starts finds the link busy. The port belongs to no
// thread for that time (the two take turns with it under one lock) and is back on the
// calling thread on return. `passMs`: how often the window's thread reads a steady line;
// `watchMs`: how long it may go without a pass before the reading thread reads for it.
void runSendCaptureOnThread(LinkContext& ctx, MonitorSession& session, SendStats& stats,
                            std::uint32_t passMs = kSendPassMs,
                            std::uint32_t watchMs = kSendWatchMs);

}  // namespace tarn
