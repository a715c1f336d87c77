#pragma once

// The largest case of a capture read in a document's frames: a document of 64 frames and a
// capture made of them, with one byte in 2,000 changed so that near frames and bytes that fit
// no frame occur too. The decoder's benchmark and the monitor window's tests share it.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "document/frame_document.h"

namespace tarn::test {

// Frame i: header STX and a letter pair, a constant, a Convert array, a None array, and the
// tail ETX with an ASCII BCC; sizes vary from frame to frame.
void fillCaptureDocument(FrameDocument& doc);

// `size` bytes of the document's frames, chosen and filled in by a generator seeded with
// `seed`, one byte in 2,000 changed.
std::vector<std::uint8_t> makeCapture(const FrameDocument& doc, std::size_t size,
                                      unsigned seed = 21);

}  // namespace tarn::test
