#pragma once

// Verify: reads what a slot's side holds into scratch documents (never into the working
// copy) and compares it with what a Write of the document would send.

#include <string>
#include <vector>

#include "editing/frame_compare.h"

namespace tarn {

class FrameDocument;
class LinkContext;
struct TransferChoice;

enum class VerifyResult {
    Same,       // the module holds what the document describes
    Different,  // `differences` says where
    Failed,     // the document cannot be written, or the read failed (its message was shown)
};

struct VerifyReport {
    VerifyResult result = VerifyResult::Failed;
    std::vector<Difference> differences;  // file first, module second
};

// Verifies the parts `choice.option` names (basic parameters, frame data or both) of the
// side `working` describes (`choice.channel` is set to it) in `choice.slot`. `working` is not
// changed: the layout pass runs on a copy, as a Write would run it. Nothing is shown on
// success; the front end shows verifyReportText.
VerifyReport verifyModule(LinkContext& ctx, const FrameDocument& working, TransferChoice& choice);

// "The module holds what the file describes." or "The module differs from the file:" with one
// line per difference; empty for a failed verify (its message was shown already).
std::string verifyReportText(const VerifyReport& report);

}  // namespace tarn
