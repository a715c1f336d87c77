#pragma once

// One monitor window's life as a plain value: the capture buffer, the live display, the stop
// flag, the Monitor/View and Hex/ASCII choices and which controls are enabled. The window
// mirrors it: it calls the matching press...() and shows controls() again. The rules of the
// common window behaviour live here and nowhere else.

#include <cstdint>
#include <string_view>

#include "monitor/capture_buffer.h"
#include "monitor/live_display.h"
#include "monitor/page_view.h"

namespace tarn {

enum class MonitorKind { Receive, Send };

// "Monitoring Received Data" for the receive monitor; the send monitor keeps "Send Frames".
std::string_view monitorCaption(MonitorKind kind);
// The caption of the "Monitoring Mode." warning: "Receive Frames" or "Send Frames".
std::string_view monitorWarningCaption(MonitorKind kind);

struct MonitorControls {
    bool start = false;
    bool stop = false;
    bool cancel = false;
    bool hex = false;
    bool ascii = false;
    bool monitor = false;
    bool view = false;
    bool previous = false;
    bool next = false;
    bool textArea = true;
    // Checked radio buttons.
    bool hexChecked = false;
    bool viewChecked = false;

    friend bool operator==(const MonitorControls&, const MonitorControls&) = default;
};

class MonitorSession {
  public:
    MonitorSession(MonitorKind kind, MonitorDisplay& display,
                   CaptureBuffer buffer = CaptureBuffer());
    MonitorSession(const MonitorSession&) = delete;
    MonitorSession& operator=(const MonitorSession&) = delete;

    MonitorKind kind() const { return kind_; }
    CaptureBuffer& buffer() { return buffer_; }
    const CaptureBuffer& buffer() const { return buffer_; }
    LiveDisplay& live() { return live_; }
    const LiveDisplay& live() const { return live_; }

    // The monitor's own start-up failed (no buffer, no port): the window never captures.
    void setUnable() { able_ = false; }
    bool able() const { return able_ && buffer_.ok(); }

    // The stop flag: set by Stop and by the capture loops on their own errors.
    bool stopFlag = false;

    DisplayMode displayMode() const { return mode_; }
    bool viewMode() const { return view_; }
    bool capturing() const { return capturing_; }
    std::string_view rulerText() const { return ruler(mode_); }
    const MonitorControls& controls() const { return controls_; }
    // The frame list beside the page takes selections while nothing is being captured.
    bool frameListEnabled() const { return able() && !capturing_; }

    // "Start", first half: true when the "Monitoring Mode." warning is due (View mode).
    // Afterwards the window is in Monitor mode with Previous and Next disabled.
    bool pressStart();
    // "Start", second half: reset capture, every control but Stop disabled, the stop flag
    // cleared. The monitor's capture loop runs next, then pressStop().
    void beginCapture();
    // "Stop": the stop flag set, the controls back, the text area greyed for good.
    void pressStop();
    // "Hex" / "ASCII": true when the page must be drawn again (View mode, mode changed).
    bool pressHex();
    bool pressAscii();
    void pressMonitor();
    // "View": true when the page is to be drawn (the capture count is not 0).
    bool pressView();
    // "Previous" / "Next": true when the page moved (and is to be drawn).
    bool pressPrevious();
    bool pressNext();
    // Goes to the page holding byte `index` (a frame chosen in the list), in View mode.
    bool showPageOf(std::uint32_t index);

  private:
    bool pressDisplayMode(DisplayMode mode);
    void showIdleControls();

    MonitorKind kind_;
    CaptureBuffer buffer_;
    LiveDisplay live_;
    bool able_ = true;
    DisplayMode mode_ = DisplayMode::Ascii;
    bool view_ = false;
    bool capturing_ = false;
    bool greyed_ = false;
    MonitorControls controls_;
};

}  // namespace tarn
