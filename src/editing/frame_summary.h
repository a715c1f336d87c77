#pragma once

// The "Frame Informations" labels of the main window: what one frame record holds, in
// twelve one-line texts.

#include <array>
#include <string>

#include "document/frame_document.h"

namespace tarn {

struct FrameSummary {
    std::string txRx;
    std::string header;
    std::array<std::string, kSlotCount> segments;  // SG1..SG8
    std::string tail;
    std::string bcc;

    friend bool operator==(const FrameSummary&, const FrameSummary&) = default;
};

// The texts as the window template first shows them, before any frame is summarised.
FrameSummary templateFrameSummary();
// The texts the pane resets the labels to when it shows a document.
FrameSummary resetFrameSummary();

// Sets every label of `labels` from record `r`; a record that is not a defined frame reads as
// a new document's record (shownRecord). A BCC rule outside 1..8 leaves the BCC label as it
// was.
void showFrameSummary(FrameSummary& labels, ConstRecordView r);
// The summary of `r` over freshly reset labels.
FrameSummary frameSummary(ConstRecordView r);

// Header and tail labels show at most this many characters of the bracket text.
inline constexpr std::size_t kSummaryTextWidth = 16;

}  // namespace tarn
