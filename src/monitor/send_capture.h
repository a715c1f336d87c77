#pragma once

// The send monitor: it listens on the PC's port (opening it itself, with the line settings of
// "Parameter Setting", when it is closed) and stores every byte that arrives; it never writes.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "monitor/monitor_settings.h"

namespace tarn {

class CaptureBuffer;
class Clock;
class LinkContext;
class LinkPort;
class MonitorSession;

// Receive and transmit queue sizes of the send monitor's own opening.
inline constexpr int kSendMonitorReceiveQueue = 10000;
inline constexpr int kSendMonitorTransmitQueue = 32;
// The most one read takes from the port.
inline constexpr int kSendMonitorReadSize = 10000;
// The capture loop serves the window messages at least this often while it waits for data.
inline constexpr std::uint32_t kSendServeIntervalMs = 50;
// While bytes trickle in (a read brings fewer than kSendTrickleBytes), a pass lasts at least
// kSendPassMs, a little over one screen refresh at 60 Hz (16.7 ms): a slow line costs one pass
// per refresh instead of one per character, and the display, which paints at most once per
// refresh, can paint every pass's bytes as soon as they are stored. A fast line is read as
// fast as it comes.
inline constexpr std::uint32_t kSendPassMs = 17;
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
    // The capture ended because the line failed (the device gone) rather than at Stop or
    // the end of the buffer.
    bool linkFailed = false;
    // Times the line came back after it was lost (SendHooks::reconnect).
    std::uint32_t reconnects = 0;
    // Bytes written away from the buffer before it was emptied (by SendHooks::drain): the
    // capture holds these and the buffer's.
    std::uint64_t emptied = 0;
};

// What one reading pass did: the bytes read (stored or, once the buffer is full, refused),
// or the line's failure.
struct SendPass {
    int read = 0;
    // When the pass began and when its read returned (clock.nowMicros()); the second is the
    // stored chunk's arrival time.
    std::uint64_t startUs = 0;
    std::uint64_t atUs = 0;
    bool failed = false;
    std::string failure;
    // When the line failed (the time of day, clock.wallMicros()) and the bytes captured by then.
    std::int64_t lostWallUs = 0;
    std::uint64_t captured = 0;
};

// The reading half of a capture pass: reads what is waiting (when nothing is, waits up to
// `waitMs` for data first) and stores it; drops DTR once the buffer is full; empties the queue
// after an overrun. Touches only the port, the clock and the buffer, so it may run on a thread
// of its own. `chunk` is the read buffer (kSendMonitorReadSize bytes).
SendPass readSendPass(LinkPort& port, Clock& clock, CaptureBuffer& buffer,
                      std::vector<std::uint8_t>& chunk, SendStats& stats,
                      int waitMs = static_cast<int>(kSendServeIntervalMs));
// The end of a pass that read a trickle: sleeps until kSendPassMs after its read, so that
// reads of a trickle are one pass apart (a wait for the first byte does not shorten that),
// but never past kSendServeIntervalMs from the pass's start.
void paceSendPass(Clock& clock, const SendPass& pass);

// "Start" of the send monitor, first steps (after MonitorSession::beginCapture()): empties the
// receive queue, clears the stop flag, raises DTR and begins the display.
void beginSendCapture(LinkContext& ctx, MonitorSession& session);
// The message for a line that failed during the capture: the port's reason, and when the line
// was lost with how many bytes captured.
void reportSendFailure(LinkContext& ctx, const SendPass& pass);
// Shows every byte stored so far and lets the display paint; sets the stop flag once every
// byte of a full buffer has been shown.
void showSendPending(MonitorSession& session);

// "Start" of the send monitor in one thread: the first steps, then passes that serve the
// window, read, show every pending byte and pace, until the stop flag is set (Stop, or every
// byte of a full buffer shown, or the device gone).
struct SendHooks {
    // Called after each pass's bytes have been shown (it may write them away and empty the
    // buffer); false stops the capture.
    std::function<bool(MonitorSession&)> drain;
    // Called once a lost line has been told: true when the line is back (the port open again,
    // DTR raised) and the capture goes on; false ends it.
    std::function<bool(LinkContext&, MonitorSession&)> reconnect;
};
void runSendCapture(LinkContext& ctx, MonitorSession& session, SendStats& stats,
                    const SendHooks& hooks = {});

// After a lost line: the port closed, and opened again by the same name with the send
// monitor's line settings (`comPort` 0..3) once the device is there again. Tries every
// `retryMs`, serving the window messages meanwhile, until it opens (true, DTR raised) or the
// stop flag is set (false). The failed attempts say nothing.
bool awaitSendMonitorPort(LinkContext& ctx, MonitorSession& session, int comPort,
                          const SendMonitorSettings& settings, std::uint32_t retryMs);

// "Cancel": notifications off, DTR dropped, the port closed, whoever opened it.
void cancelSendMonitor(LinkContext& ctx);

}  // namespace tarn
