#pragma once

// What the frame summary and the segment editor show for a record. A record that is not a
// defined frame shows as a new document's record, whatever its bytes still hold: Delete and a
// Read from the module clear only the first byte of header and tail, so the rest of the old
// frame stays behind, and a user must never see, or store by pressing OK, bytes they did not
// type. The record's own bytes are left as they are: files and reads keep them exactly.

#include "document/frame_document.h"

namespace tarn {

RecordBytes shownRecord(ConstRecordView r);

}  // namespace tarn
