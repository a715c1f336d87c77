/*
 * Takes the layout first and, if it has no problem, builds the edited record in a local copy for
 * the warnings; the document stays unchanged.
 */
#include "editing/segment_editor_preview.h"

#include <algorithm>

#include "editing/frame_warnings.h"

namespace tarn {

EditorPreview previewEditedFrame(const SegmentEditorState& editor, const FrameDocument& working) {
    EditorPreview preview;
    const ConstRecordView base = working.record(editor.frameIndex);
    preview.layout = editorLayout(editor, base);
    if (!preview.layout.problem.empty()) {
        return preview;
    }
    std::array<std::uint8_t, kRecordSize> built;
    std::ranges::copy(base.bytes(), built.begin());
    // A refusal leaves the copy half built, so no warnings are drawn from it.
    if (!buildEditedRecord(editor, RecordView(built.data()))) {
        preview.warnings = frameWarnings(working, editor.frameIndex, ConstRecordView(built.data()));
    }
    return preview;
}

}  // namespace tarn
