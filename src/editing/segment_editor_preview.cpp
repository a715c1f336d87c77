/*
 * Builds the frame from the controls in a scratch copy and checks that, so typing never changes
 * the document.
 */
#include "editing/segment_editor_preview.h"

#include <algorithm>

#include "editing/frame_warnings.h"

namespace tarn {

EditorPreview previewEditedFrame(const SegmentEditorState& editor, const FrameDocument& working) {
    EditorPreview preview;
    const ConstRecordView base = working.record(editor.frameIndex);
    preview.layout = editorLayout(editor, base);
    // While a text does not parse, refusal and warnings stay empty and only the layout is filled.
    if (!preview.layout.problem.empty()) {
        return preview;
    }
    RecordBytes built;
    std::ranges::copy(base.bytes(), built.begin());
    if (!buildEditedRecord(editor, RecordView(built.data()))) {
        preview.refusal = frameRefusal(ConstRecordView(built.data()));
        preview.warnings = frameWarnings(working, editor.frameIndex, ConstRecordView(built.data()));
    }
    return preview;
}

}  // namespace tarn
