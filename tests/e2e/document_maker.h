#pragma once

// Documents for the end-to-end runs and the benchmark, built through the document's own
// accessors from the new-document defaults.

#include "document/frame_document.h"

namespace tarn::e2e {

// `frames` defined frames (from record 0), each with `segments` non-null slots, basic
// parameters and texts that differ from frame to frame. 64 × 8 gives the largest download
// image, 24068 bytes.
void fillDocument(FrameDocument& doc, int frames, int segments);

}  // namespace tarn::e2e
