#pragma once

// The display seam of the monitors: what the live display does to the text area and the two
// number fields. The editor's window paints from the capture buffer and takes these calls as
// "something changed"; the terminal writes lines; tests record them.

#include <cstdint>
#include <string_view>

namespace tarn {

class MonitorDisplay {
  public:
    virtual ~MonitorDisplay() = default;

    // The text area is emptied.
    virtual void clear() = 0;
    // Byte `index` of the capture is appended as `cell` (its text with the trailing space).
    virtual void appendCell(std::uint32_t index, std::string_view cell) = 0;
    // A line break after the 20th byte of a line.
    virtual void endLine() = 0;
    virtual void showCurrentPage(std::uint32_t page) = 0;
    virtual void showBufferPercent(std::uint32_t percent) = 0;
    // A capture pass has shown what it had: the display may paint now (at most once per
    // screen refresh, as it sees fit).
    virtual void flush() {}
};

}  // namespace tarn
