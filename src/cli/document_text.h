#pragma once

// A frame document in words, as `tarn-frame show` prints it: the COM port and the basic
// parameters, then a block per defined frame with everything the record holds that a Write
// sends (direction, header, each segment's content, tail, BCC settings, immediate
// response). Nothing in it depends on the file's name or path, so that git can show a
// frame file's changes through it (git hands a textconv a temporary copy).

#include <iosfwd>

#include "document/frame_document.h"

namespace tarn {

// The whole document, opened with COM port `comPort`; with `layout`, each frame's bytes on
// the line as well.
void printDocument(std::ostream& out, const FrameDocument& doc, int comPort, bool layout = false);

// One record's block, defined or not.
void printFrame(std::ostream& out, int index, ConstRecordView r, bool layout = false);

}  // namespace tarn
