#include "link/write_warnings.h"

#include "editing/frame_warnings.h"

namespace tarn {

std::optional<Question> writeWarningsQuestion(const FrameDocument& working,
                                              const TransferChoice& choice) {
    // Every option but the basic parameters alone writes the frames (as the Write does).
    if (choice.option == kOptionBasic) {
        return std::nullopt;
    }
    const std::vector<FrameWarning> warnings = documentWarnings(working);
    if (warnings.empty()) {
        return std::nullopt;
    }
    std::string text = "The frames to be written have warnings:\n";
    for (const FrameWarning& w : warnings) {
        text += warningLine(w) + '\n';
    }
    text += "Write them anyway?";
    return Question{text, "Frame Warnings"};
}

}  // namespace tarn
