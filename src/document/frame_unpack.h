#pragma once

// Putting received blocks back into the document. Both give false, and leave the document
// untouched, when the received bytes cannot be a block of their kind.

#include <cstdint>
#include <span>

namespace tarn {

class FrameDocument;

// The first 30 bytes replace header bytes 2..31.
bool unpackBasicParameters(FrameDocument& working, std::span<const std::uint8_t> received);

// Reverses the download image: the document's frames are cleared, then the image's entries
// fill records 0.. in order, each slot block at its own index.
bool unpackFrameData(FrameDocument& working, std::span<const std::uint8_t> received);

}  // namespace tarn
