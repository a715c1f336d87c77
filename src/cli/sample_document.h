#pragma once

// A small example document: a polling frame, its reply and the reply's answer. The build
// writes it as a frame file so a new user has something to show, check and compile.

#include "document/frame_document.h"

namespace tarn {

// Fills the working copy of a new document with the example frames.
void fillSampleDocument(FrameDocument& doc);

}  // namespace tarn
