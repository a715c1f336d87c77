/*
 * Keeps a monitor window's state and works out from it which controls are enabled. A capture runs
 * through pressStart(), beginCapture() and pressStop(), in that order; the capture itself happens
 * between the last two. The paging methods move the live display's page start and return whether
 * the caller has to draw, as nothing here draws.
 */
#include "monitor/monitor_session.h"

#include <utility>

namespace tarn {

std::string_view monitorCaption(MonitorKind kind) {
    return kind == MonitorKind::Receive ? "Monitoring Received Data" : "Send Frames";
}

std::string_view monitorWarningCaption(MonitorKind kind) {
    return kind == MonitorKind::Receive ? "Receive Frames" : "Send Frames";
}

// live_ keeps a reference to buffer_, so buffer_ has to stay declared before it in the class.
MonitorSession::MonitorSession(MonitorKind kind, MonitorDisplay& display, CaptureBuffer buffer)
    : kind_(kind), buffer_(std::move(buffer)), live_(buffer_, display) {
    // Start state: ASCII, Monitor mode, a reset capture; Stop, Previous and Next disabled.
    showIdleControls();
}

// Previous and Next are left untouched here; the Monitor, View and paging methods set them.
void MonitorSession::showIdleControls() {
    controls_.start = able();
    controls_.stop = false;
    controls_.cancel = true;
    controls_.hex = true;
    controls_.ascii = true;
    controls_.monitor = true;
    controls_.view = true;
    controls_.textArea = !greyed_;
    controls_.hexChecked = mode_ == DisplayMode::Hex;
    controls_.viewChecked = view_;
}

bool MonitorSession::pressStart() {
    if (!able() || capturing_) {
        return false;
    }
    // The old view mode is saved before it is cleared, because the caller's warning depends on it.
    // A refused start also gives false, so false alone does not mean that a capture may begin.
    const bool warn = view_;
    view_ = false;
    controls_.viewChecked = false;
    controls_.previous = false;
    controls_.next = false;
    return warn;
}

void MonitorSession::beginCapture() {
    buffer_.reset();
    live_.resetCount();
    stopFlag = false;
    capturing_ = true;
    controls_.monitor = false;
    controls_.view = false;
    controls_.hex = false;
    controls_.ascii = false;
    controls_.start = false;
    controls_.cancel = false;
    controls_.stop = true;
}

void MonitorSession::pressStop() {
    stopFlag = true;
    capturing_ = false;
    // Nothing sets greyed_ back, so the text area stays disabled through later captures too. It
    // must be set before showIdleControls(), which reads it.
    greyed_ = true;
    showIdleControls();
}

bool MonitorSession::pressDisplayMode(DisplayMode mode) {
    const bool changed = mode_ != mode;
    mode_ = mode;
    controls_.hexChecked = mode == DisplayMode::Hex;
    // In Monitor mode the new choice is only stored; bytes already shown are not drawn again.
    return view_ && changed;
}

bool MonitorSession::pressHex() {
    return pressDisplayMode(DisplayMode::Hex);
}

bool MonitorSession::pressAscii() {
    return pressDisplayMode(DisplayMode::Ascii);
}

void MonitorSession::pressMonitor() {
    view_ = false;
    controls_.viewChecked = false;
    controls_.previous = false;
    controls_.next = false;
}

bool MonitorSession::pressView() {
    view_ = true;
    controls_.viewChecked = true;
    controls_.hex = true;
    controls_.ascii = true;
    // Next is judged by the display count, not the capture count, so paging covers only bytes that
    // have been shown.
    controls_.next = canPageNext(live_.pageStart(), live_.displayCount());
    controls_.previous = canPagePrevious(live_.pageStart());
    return buffer_.count() != 0;
}

bool MonitorSession::pressPrevious() {
    const std::uint32_t start = live_.pageStart();
    if (!canPagePrevious(start)) {
        return false;
    }
    live_.setPageStart(start - kPageBytes);
    controls_.previous = canPagePrevious(live_.pageStart());
    controls_.next = true;
    return true;
}

bool MonitorSession::pressNext() {
    const std::uint32_t start = live_.pageStart();
    if (!canPageNext(start, live_.displayCount())) {
        return false;
    }
    live_.setPageStart(start + kPageBytes);
    controls_.next = canPageNext(live_.pageStart(), live_.displayCount());
    // Having just moved one page forward, there is always a page to go back to.
    controls_.previous = true;
    return true;
}

bool MonitorSession::showPageOf(std::uint32_t index) {
    if (!frameListEnabled() || index >= live_.displayCount()) {
        return false;
    }
    // pressView() sets Previous and Next for the old page start, so both are worked out again
    // after the move.
    if (!view_) {
        pressView();
    }
    live_.setPageStart(pageStartOf(index));
    controls_.next = canPageNext(live_.pageStart(), live_.displayCount());
    controls_.previous = canPagePrevious(live_.pageStart());
    return true;
}

}  // namespace tarn
