#pragma once

// Frame definitions the checks accept but the module will likely not work with as meant.
// They never block anything; each is explained in one line. The segment editor shows those
// of the frame being edited, `tarn-frame check` prints those of a file, and a Write asks
// before it sends frames that have any.

#include <string>
#include <vector>

#include "document/frame_document.h"

namespace tarn {

struct FrameWarning {
    int record = 0;    // 0..63, as the frame list numbers them
    std::string text;  // one line, plain ASCII

    friend bool operator==(const FrameWarning&, const FrameWarning&) = default;
};

// The warnings of `frame` standing at record `index` of `doc`; every other defined record is
// taken as `doc` holds it (a receive frame with the same header is named by its number).
std::vector<std::string> frameWarnings(const FrameDocument& doc, int index, ConstRecordView frame);

// The warnings of every defined record of `doc`, in record order. Two receive frames with the
// same header are reported once, at the later of the two.
std::vector<FrameWarning> documentWarnings(const FrameDocument& doc);

// "Frame 5: <text>".
std::string warningLine(const FrameWarning& warning);

}  // namespace tarn
