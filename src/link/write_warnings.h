#pragma once

// The question a Write asks before it sends frames that have warnings (editing/frame_warnings):
// the warnings never block, but the user sees them before the module gets the frames.

#include <optional>

#include "document/frame_document.h"
#include "link/exchange_question.h"
#include "link/transfer_choice.h"

namespace tarn {

// Caption "Frame Warnings"; the text lists one warning a line between "The frames to be
// written have warnings:" and "Write them anyway?". Nothing when `choice` writes no frames or
// no frame of `working` has a warning.
std::optional<Question> writeWarningsQuestion(const FrameDocument& working,
                                              const TransferChoice& choice);

}  // namespace tarn
