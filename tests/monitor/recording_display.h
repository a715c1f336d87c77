#pragma once

// A MonitorDisplay that keeps what it was told: the text area as text, the two number fields
// and a count of each call.

#include <string>
#include <vector>

#include "monitor/monitor_display.h"

namespace tarn::test {

class RecordingDisplay : public MonitorDisplay {
  public:
    void clear() override {
        text.clear();
        ++clears;
    }
    void appendCell(std::uint32_t index, std::string_view cell) override {
        text += cell;
        indexes.push_back(index);
    }
    void endLine() override { text += '\n'; }
    void showCurrentPage(std::uint32_t p) override { page = p; }
    void showBufferPercent(std::uint32_t p) override {
        percent = p;
        percents.push_back(p);
    }
    void flush() override { ++flushes; }

    std::string text;
    std::vector<std::uint32_t> indexes;
    std::uint32_t page = 0;
    std::uint32_t percent = 0;
    std::vector<std::uint32_t> percents;
    int clears = 0;
    int flushes = 0;
};

}  // namespace tarn::test
