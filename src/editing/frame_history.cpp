/*
 * Keeps two stacks of record steps with the newest at the back. Undo and redo are the same swap
 * run in opposite directions between them.
 */
#include "editing/frame_history.h"

#include <algorithm>

namespace tarn {

RecordBytes recordBytes(ConstRecordView r) {
    RecordBytes bytes;
    std::ranges::copy(r.bytes(), bytes.begin());
    return bytes;
}

void FrameHistory::noteChange(int index, const RecordBytes& before, const FrameDocument& working) {
    // The index is tested first, so record() is not asked for one outside the table.
    if (index < 0 || index >= kRecordCount || recordBytes(working.record(index)) == before) {
        return;
    }
    done_.push_back({index, before});
    if (done_.size() > kDepth) {
        done_.pop_front();
    }
    undone_.clear();
}

int FrameHistory::swapInto(std::deque<Step>& from, std::deque<Step>& to, FrameDocument& working) {
    if (from.empty()) {
        return -1;
    }
    Step step = from.back();
    from.pop_back();
    std::span<std::uint8_t, kRecordSize> record = working.record(step.index).bytes();
    // After the swap the step holds the bytes just replaced, which the opposite stack needs to
    // reverse it.
    std::swap_ranges(record.begin(), record.end(), step.other.begin());
    to.push_back(step);
    return step.index;
}

int FrameHistory::undo(FrameDocument& working) {
    return swapInto(done_, undone_, working);
}

int FrameHistory::redo(FrameDocument& working) {
    return swapInto(undone_, done_, working);
}

void FrameHistory::clear() {
    done_.clear();
    undone_.clear();
}

}  // namespace tarn
