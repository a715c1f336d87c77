#pragma once

// The live display ("Monitor" mode): the display count, page start, page fill and column
// count, and showing captured bytes one by one through the MonitorDisplay seam. Paging in
// "View" mode moves the same page start.

#include <cstdint>

#include "monitor/monitor_display.h"
#include "monitor/page_view.h"

namespace tarn {

class CaptureBuffer;

class LiveDisplay {
  public:
    LiveDisplay(const CaptureBuffer& buffer, MonitorDisplay& display);

    // Reset capture, the display's half: display count := 0.
    void resetCount() { displayCount_ = 0; }
    // Begin display: page start, page fill and column count := 0, the text area cleared,
    // "Buffer(%) :" 0 and "Current Page:" 1.
    void begin();

    // Shows the next pending byte, when there is one. False when the display count has
    // reached the end of the buffer (the capture then ends).
    bool showOne(DisplayMode mode);
    // Shows bytes until the display count equals the capture count; false when the display
    // count reached the end of the buffer on the way.
    bool showAllPending(DisplayMode mode);

    std::uint32_t displayCount() const { return displayCount_; }
    std::uint32_t pageStart() const { return pageStart_; }
    std::uint32_t pageFill() const { return pageFill_; }
    std::uint32_t columnCount() const { return columnCount_; }
    bool pending() const;

    MonitorDisplay& display() { return display_; }

    // Paging moves the page start (a multiple of 400).
    void setPageStart(std::uint32_t start) { pageStart_ = start; }

  private:
    void showByte(DisplayMode mode);
    bool atEnd() const;

    const CaptureBuffer& buffer_;
    MonitorDisplay& display_;
    std::uint32_t displayCount_ = 0;
    std::uint32_t pageStart_ = 0;
    std::uint16_t pageFill_ = 0;
    std::uint16_t columnCount_ = 0;
};

}  // namespace tarn
