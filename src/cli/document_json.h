#pragma once

// A frame document as `tarn-frame show --json` prints it: the document's JSON text form (as
// `export` writes it), each frame with its layout when asked.

#include <string>

#include "document/frame_document.h"

namespace tarn {

// The whole document, opened with COM port `comPort`.
std::string documentJson(const FrameDocument& doc, int comPort, bool layout);
// One record, defined or not: its entry of "frames", with "defined".
std::string frameJson(ConstRecordView r, int record, bool layout);

}  // namespace tarn
