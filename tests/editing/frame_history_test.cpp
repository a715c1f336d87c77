/*
 * Drives a FrameHistory against a saved and a working document and checks what undo and redo put
 * back. The fixture's helpers copy a record's bytes, change the working document and then pass the
 * old bytes to noteChange, which finds the new state in the document itself. Undo and redo write
 * into the working document and return the index of the record they touched, or -1 when there is
 * no step. Several tests also compare the working document with the saved one, so that fields
 * beyond the name count too.
 */
#include "editing/frame_history.h"

#include <gtest/gtest.h>

#include <string>

#include "document/document_passes.h"

namespace tarn {
namespace {

class FrameHistoryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetDocument(docs);
        copySavedToWorking(docs);
    }

    // Names record `index` `name`, as a store from the segment editor would, and notes it.
    void rename(int index, const std::string& name) {
        // The copy has to come before the change: noteChange is given the old bytes, and the new
        // ones must already be in the document by then.
        const RecordBytes before = recordBytes(docs.working.record(index));
        docs.working.record(index).setName(name);
        history.noteChange(index, before, docs.working);
    }
    void clear(int index) {
        const RecordBytes before = recordBytes(docs.working.record(index));
        clearFrame(docs, index);
        history.noteChange(index, before, docs.working);
    }
    std::string name(int index) const { return docs.working.record(index).name(); }

    Documents docs;
    FrameHistory history;
};

TEST_F(FrameHistoryTest, UndoAndRedoGiveBackEachStepInTurn) {
    EXPECT_FALSE(history.canUndo());
    EXPECT_EQ(history.undo(docs.working), -1);
    EXPECT_EQ(history.redo(docs.working), -1);

    rename(3, "ONE");
    rename(7, "TWO");
    rename(3, "THREE");
    EXPECT_TRUE(history.canUndo());
    EXPECT_FALSE(history.canRedo());

    EXPECT_EQ(history.undo(docs.working), 3);
    // Record 3 was renamed twice, so undoing "THREE" leads back to "ONE" and not to the empty
    // name.
    EXPECT_EQ(name(3), "ONE");
    EXPECT_EQ(history.undo(docs.working), 7);
    EXPECT_EQ(name(7), "");
    EXPECT_TRUE(history.canRedo());
    EXPECT_EQ(history.redo(docs.working), 7);
    EXPECT_EQ(name(7), "TWO");
    EXPECT_EQ(history.undo(docs.working), 7);
    EXPECT_EQ(history.undo(docs.working), 3);
    EXPECT_EQ(name(3), "");
    EXPECT_FALSE(history.canUndo());
    // Undoing everything gives back the document as it was saved.
    EXPECT_TRUE(isUnchanged(docs));
    EXPECT_EQ(docs.working, docs.saved);

    EXPECT_EQ(history.redo(docs.working), 3);
    EXPECT_EQ(history.redo(docs.working), 7);
    EXPECT_EQ(history.redo(docs.working), 3);
    EXPECT_EQ(name(3), "THREE");
    EXPECT_EQ(name(7), "TWO");
    EXPECT_FALSE(history.canRedo());
}

TEST_F(FrameHistoryTest, AChangeThatChangesNothingIsNoStep) {
    const RecordBytes before = recordBytes(docs.working.record(2));
    history.noteChange(2, before, docs.working);
    EXPECT_FALSE(history.canUndo());
    // Out-of-range records are no step either.
    history.noteChange(-1, before, docs.working);
    // With -1 this tries both edges of the valid range 0 to kRecordCount - 1.
    history.noteChange(kRecordCount, before, docs.working);
    EXPECT_FALSE(history.canUndo());
}

TEST_F(FrameHistoryTest, ANewStepDropsWhatWasUndone) {
    rename(1, "A");
    rename(1, "B");
    history.undo(docs.working);
    ASSERT_TRUE(history.canRedo());
    // At this point "B" is undone and waits for redo. Renaming another record must still discard
    // it, which leaves the steps for record 2 and then record 1.
    rename(2, "C");
    EXPECT_FALSE(history.canRedo());
    EXPECT_EQ(history.undo(docs.working), 2);
    EXPECT_EQ(history.undo(docs.working), 1);
    EXPECT_EQ(name(1), "");
}

TEST_F(FrameHistoryTest, ADeletedFrameComesBackWholeWithItsComputedFields) {
    rename(5, "KEEP");
    RecordView r = docs.working.record(5);
    r.slot(2).setKind(SegmentKind::ConstAscii);
    r.slot(2).setText("xy");
    r.slot(2).setSize(2);
    layoutDocument(docs.working);  // as a save does
    copyWorkingToSaved(docs);
    // Forgets the rename, so that the deletion below is the single step undo can take back.
    history.clear();

    clear(5);
    EXPECT_FALSE(isUnchanged(docs));
    EXPECT_EQ(history.undo(docs.working), 5);
    EXPECT_TRUE(isUnchanged(docs));
    EXPECT_EQ(docs.working, docs.saved);
}

TEST_F(FrameHistoryTest, RedoAfterASaveGivesBackTheSavedBytes) {
    rename(0, "A");
    rename(4, "B");
    // Save: the layout pass rewrites computed fields of the changed records.
    layoutDocument(docs.working);
    copyWorkingToSaved(docs);
    ASSERT_NE(docs.working.record(0).nextOffset(), 0u);  // record 0 now points past itself

    // Both steps were noted before the save changed the computed fields. Redo therefore has to
    // bring back the bytes that undo found in the document, not those noteChange saw, or the
    // offsets written by the layout pass would be lost.
    history.undo(docs.working);
    history.undo(docs.working);
    EXPECT_FALSE(isUnchanged(docs));
    history.redo(docs.working);
    history.redo(docs.working);
    EXPECT_TRUE(isUnchanged(docs));
    EXPECT_EQ(docs.working, docs.saved);
}

TEST_F(FrameHistoryTest, KeepsAtLeastAHundredStepsAndDropsTheOldestPastItsDepth) {
    static_assert(FrameHistory::kDepth >= 100);
    const int steps = static_cast<int>(FrameHistory::kDepth) + 5;
    for (int k = 0; k < steps; ++k) {
        // There are more steps than records, so the names wrap round: step 64 renames record 0
        // from "N0" to "N64".
        rename(k % kRecordCount, "N" + std::to_string(k));
    }
    int undone = 0;
    // Record 0 is a valid result, so the loop runs until the result is negative.
    while (history.undo(docs.working) >= 0) {
        ++undone;
    }
    EXPECT_EQ(undone, static_cast<int>(FrameHistory::kDepth));
    // The five oldest steps are gone: their records keep those names.
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(name(k), "N" + std::to_string(k));
    }
    // Step 5 is the oldest one kept, and it noted record 5 while that was still unnamed.
    EXPECT_EQ(name(5), "");
}

TEST_F(FrameHistoryTest, ClearForgetsEverything) {
    rename(1, "A");
    history.undo(docs.working);
    rename(2, "B");
    history.clear();
    EXPECT_FALSE(history.canUndo());
    EXPECT_FALSE(history.canRedo());
    EXPECT_EQ(history.undo(docs.working), -1);
    // Clearing drops the steps but leaves the document as it stands.
    EXPECT_EQ(name(2), "B");
}

}  // namespace
}  // namespace tarn
