#pragma once

// The two whole-document passes run before a document leaves the program (saved to a frame
// file or compiled into the download image): the check first, the layout only when it passes.

#include "document/frame_document.h"
#include "seams/user_seam.h"

namespace tarn {

// Every immediate-response name must name a frame that may be sent as a response. Shows one
// message and gives false at the first record that fails.
bool checkResponseFrames(const FrameDocument& doc, Ui& ui);

// Fills the computed fields: slot indexes, per-frame counts, the chain of offsets into the
// download image, the image length and the frame count.
void layoutDocument(FrameDocument& doc);

}  // namespace tarn
