#pragma once

// Documents built from fuzz input: any bytes in every field, but every defined frame has a
// name, so the download image and its unpacking see real frames.

#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "document/frame_document.h"

namespace tarn::fuzz {

// A text of 0..`max` characters, none of them NUL.
std::string takeText(FuzzedDataProvider& in, std::size_t max);

// A new document with some frames defined from the input, laid out.
FrameDocument randomDocument(FuzzedDataProvider& in);

}  // namespace tarn::fuzz
