#pragma once

// The text form of a frame document: a stable, readable JSON text that carries every byte
// of the document that a frame file, the download image or the change test can see, so that
// frame files can live in version control and be reviewed as diffs.

#include <string>
#include <string_view>

#include "document/frame_document.h"
#include "seams/user_seam.h"

namespace tarn {

// The document (as opened with COM port `comPort`) as JSON: fixed key order, two-space
// indentation, one frame after another. Texts are written byte for character (Latin-1).
std::string exportFrameJson(const FrameDocument& doc, int comPort);

// One record (defined or not) as JSON text, in the form of an entry of the document's
// "frames" (without the "keep" bytes, which only the whole document's text carries).
std::string exportFrameRecordJson(ConstRecordView r, int record);

// Builds a document from its JSON text: every frame through the segment editor's store, with
// the frame's record number added to its message. Unknown keys and wrong types are refused
// naming the key. On success `doc` and `comPort` hold the result, not yet checked or laid
// out; on failure (after one message) both are untouched.
bool importFrameJson(std::string_view text, FrameDocument& doc, int& comPort, Ui& ui);

}  // namespace tarn
