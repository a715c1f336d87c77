#pragma once

// What the segment editor shows beside its controls while the user types: the layout of the
// frame as "OK" would store it, and that frame's warnings.

#include <optional>
#include <string>
#include <vector>

#include "document/frame_document.h"
#include "editing/frame_layout.h"
#include "editing/segment_editor_state.h"

namespace tarn {

struct EditorPreview {
    FrameLayout layout;
    // What "OK" would refuse the frame for, after the texts have parsed (while one does not,
    // the layout says why): the same checks "OK" runs.
    std::optional<EditRefusal> refusal;
    // Empty while a text does not parse.
    std::vector<std::string> warnings;
};

// The preview of `editor`, which edits record `editor.frameIndex` of `working`.
EditorPreview previewEditedFrame(const SegmentEditorState& editor, const FrameDocument& working);

}  // namespace tarn
