#pragma once

// The capture split into the frames of a frame document: a frame starts where the header of
// one of the document's defined frames matches and ends with that frame's tail (the BCC place
// of the tail matching any one byte). Bytes outside every frame form runs that match no frame.
// No peer labels a line capture with the user's own frame definitions; this does.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tarn {

class FrameDocument;

struct CaptureSpan {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    int record = -1;   // 0..63, or -1 for bytes that match no frame
    std::string name;  // the frame's name; empty for unmatched bytes

    bool matched() const { return record >= 0; }
    std::uint32_t end() const { return offset + length; }
    friend bool operator==(const CaptureSpan&, const CaptureSpan&) = default;
};

// Splits `bytes` into frames and unmatched runs, in order, covering every byte once. A frame
// needs a header; one without a tail ends where the next frame starts (or at the end). When
// several headers match at one place the longest wins, then the lowest record number.
std::vector<CaptureSpan> splitFrames(const FrameDocument& doc, std::span<const std::uint8_t> bytes);

// "12 POLL" or "no frame", as the list and the exports label a span.
std::string spanLabel(const CaptureSpan& span);

}  // namespace tarn
