#pragma once

// The send monitor's capture for a window. The reading passes run on a thread of their own,
// so the window's thread sleeps until there is something to show; the window is told after
// every pass that read bytes, shows them all and paints at most once per screen refresh.
// The single-thread loop (runSendCapture) stays for the terminal, which has no event loop.

#include "monitor/send_capture.h"

namespace tarn {

// Same contract as runSendCapture(): called after MonitorSession::beginCapture(); returns
// once the stop flag is set (Stop, every byte of a full buffer shown, or the device gone) and
// every byte stored has been shown. Meanwhile the calling thread runs a local event loop:
// the window is served, and whatever it starts finds the link busy. The port is the reading
// thread's for that time and is back on the calling thread on return.
void runSendCaptureOnThread(LinkContext& ctx, MonitorSession& session, SendStats& stats);

}  // namespace tarn
