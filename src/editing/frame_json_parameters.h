#pragma once

// The basic parameters in the JSON text form: by name where a list of the pane offers one,
// by number where none does, and the raw serial word where the four lists cannot give it.

#include "document/frame_document.h"
#include "editing/json_fields.h"

namespace tarn {

inline constexpr int kTextFormVersion = 1;

// "version" up to "monitorEntry", in that order.
Json exportParameters(const FrameDocument& doc, int comPort);

// Reads those keys (and the header's "keep" runs) into `doc` and `comPort`.
bool importParameters(const Json& root, FrameDocument& doc, int& comPort, JsonReader& rd);

}  // namespace tarn
