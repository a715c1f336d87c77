#include "maintenance/library_write.h"

#include <algorithm>

#include "link/link_context.h"
#include "maintenance/library_state.h"
#include "maintenance/maintenance_exchange.h"
#include "maintenance/maintenance_request.h"
#include "seams/user_seam.h"

namespace tarn {

Question libraryWriteQuestion(const LibraryState& library, int slot) {
    return {
        "Write library file[" + library.path + "] into the flash memory of link" +
            std::to_string(slot) + " ?\nDescription: " +
            (library.description.empty() ? std::string("(no description)") : library.description),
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
