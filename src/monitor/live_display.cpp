/*
 * Turns captured bytes into display calls, one cell at a time, keeping its own display count
 * behind the buffer's capture count. Page and column counters decide when a line ends or a new
 * page starts. A new run needs both resetCount() and begin(), since begin() leaves the display
 * count alone.
 */
#include "monitor/live_display.h"

#include "monitor/capture_buffer.h"

namespace tarn {

LiveDisplay::LiveDisplay(const CaptureBuffer& buffer, MonitorDisplay& display)
    : buffer_(buffer), display_(display) {}

void LiveDisplay::begin() {
    pageStart_ = 0;
    pageFill_ = 0;
    columnCount_ = 0;
    display_.clear();
    display_.showBufferPercent(0);
    display_.showCurrentPage(1);
}

bool LiveDisplay::pending() const {
    return displayCount_ < buffer_.count();
}

bool LiveDisplay::atEnd() const {
    return displayCount_ >= buffer_.capacity();
}

void LiveDisplay::showByte(DisplayMode mode) {
    // The page turns only when a further byte arrives, so a full page stays visible: byte 399
    // fills it, byte 400 clears it and starts page 400.
    if (pageFill_ == kPageBytes) {
        pageStart_ += kPageBytes;
        pageFill_ = 0;
        columnCount_ = 0;
        display_.clear();
        display_.showBufferPercent(bufferPercent(pageStart_));
        display_.showCurrentPage(pageNumber(pageStart_));
    }
    display_.appendCell(displayCount_, cellText(buffer_.at(displayCount_), mode));
    ++pageFill_;
    if (++columnCount_ == kLineBytes) {
        display_.endLine();
        columnCount_ = 0;
    }
    ++displayCount_;
}

bool LiveDisplay::showOne(DisplayMode mode) {
    if (pending()) {
        showByte(mode);
    }
    return !atEnd();
}

bool LiveDisplay::showAllPending(DisplayMode mode) {
    while (pending()) {
        showByte(mode);
        if (atEnd()) {
            return false;
        }
    }
    return !atEnd();
}

}  // namespace tarn
