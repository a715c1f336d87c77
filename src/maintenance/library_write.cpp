#include "maintenance/library_write.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "link/link_context.h"
#include "maintenance/library_state.h"
#include "maintenance/maintenance_exchange.h"
#include "maintenance/maintenance_request.h"
#include "seams/user_seam.h"

namespace tarn {

namespace {

// The description is the library file's bytes: its control characters (C0, DEL and C1) are
// written as \xHH, so that a damaged or hostile file cannot send escape sequences to the
// terminal that asks, and every byte can still be told.
std::string shownDescription(std::string_view description) {
    if (description.empty()) {
        return "(no description)";
    }
    std::string out;
    for (char ch : description) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x20 || (b >= 0x7F && b <= 0x9F)) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(b));
            out += hex;
        } else {
            out += ch;
        }
    }
    return out;
}

}  // namespace

Question libraryWriteQuestion(const LibraryState& library, int slot) {
    return {"Write library file[" + library.path + "] into the flash memory of link" +
                std::to_string(slot) + " ?\nDescription: " + shownDescription(library.description),
            "Write Library"};
}

bool writeLibrary(LinkContext& ctx, int slot, const LibraryState& library) {
    if (slot < 0 || !library.loaded || library.image.empty()) {
        return false;
    }
    const Question question = libraryWriteQuestion(library, slot);
    if (ctx.ui.showMessage(question.text, question.caption, Icon::Question,
                           Buttons::YesNoDefaultNo) != Answer::Yes) {
        return false;
    }
    if (!sendMaintenanceRequest(ctx, slot, libraryHeaderRequest(library.type, library.length),
                                WorkingDisplay::Hidden)) {
        return false;
    }
    const std::span<const std::uint8_t> image(
        library.image.data(), std::min<std::size_t>(library.length, library.image.size()));
    if (!sendMaintenanceBlocks(ctx, slot, kMaintenanceDataArea, image, WorkingDisplay::Shown)) {
        return false;
    }
    ctx.ui.showMessage("Lib file transmission is completed.", "Write", Icon::Information);
    return true;
}

}  // namespace tarn
