#pragma once

// Undo and redo of frame changes: each change of one record (a store from the segment editor,
// a Delete on the frame list) is one step. A step keeps the record's bytes from the other
// side of the change; undoing or redoing it swaps them with the record's bytes as they are
// then, so whatever a later layout pass wrote into the computed fields comes back exactly
// and undoing to the saved state leaves the document unchanged. The history lives beside the
// document, never in its image.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>

#include "document/frame_document.h"

namespace tarn {

RecordBytes recordBytes(ConstRecordView r);

class FrameHistory {
  public:
    // Steps kept; past that the oldest goes.
    static constexpr std::size_t kDepth = 1000;

    // Record `index` of `working` held `before` until just now: one step, unless its bytes
    // are the same. A new step drops the steps that were undone.
    void noteChange(int index, const RecordBytes& before, const FrameDocument& working);

    bool canUndo() const { return !done_.empty(); }
    bool canRedo() const { return !undone_.empty(); }

    // Undoes the latest step in `working`; gives the record it changed, or -1 when there was
    // nothing to undo.
    int undo(FrameDocument& working);
    // Redoes the step undone last; gives its record, or -1.
    int redo(FrameDocument& working);

    // A document that replaces the working copy (New, Open, Read) starts a new history.
    void clear();

  private:
    struct Step {
        int index;
        RecordBytes other;
    };
    static int swapInto(std::deque<Step>& from, std::deque<Step>& to, FrameDocument& working);

    std::deque<Step> done_;
    std::deque<Step> undone_;
};

}  // namespace tarn
