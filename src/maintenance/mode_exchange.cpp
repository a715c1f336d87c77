#include "maintenance/mode_exchange.h"

#include <array>

#include "link/link_context.h"
#include "maintenance/maintenance_exchange.h"
#include "maintenance/maintenance_request.h"
#include "maintenance/mode_dialog_state.h"
#include "seams/user_seam.h"

namespace tarn {

bool writeOperationMode(LinkContext& ctx, ModeDialogState& state) {
    if (ctx.ui.showMessage("Change Operation Mode?", "Write Operation Mode", Icon::Question,
                           Buttons::OkCancel) != Answer::Ok) {
        return false;
    }
    state.status.clear();
    const OperationModeRecord record = readModeRecord(state);
    if (!sendMaintenanceRequest(ctx, state.slot, writeModeRequest(record), WorkingDisplay::Shown)) {
        return false;
    }
    ctx.ui.showMessage("Operation Mode Transmission is completed.", "Write", Icon::Information);
    return true;
}

bool readOperationMode(LinkContext& ctx, ModeDialogState& state,
                       const std::function<void()>& shown) {
    state.status.clear();
    // The location as the controls give it, 0 "Local" or 1 "Remote".
    const std::uint8_t location = readModeRecord(state).location;
    if (!sendMaintenanceRequest(ctx, state.slot, readModeRequest(location),
                                WorkingDisplay::Hidden)) {
        return false;
    }
    std::array<std::uint8_t, kModeReplySize> reply{};
    if (receiveMaintenanceReply(ctx, state.slot, kMaintenanceDataArea, reply) == 0) {
        return false;
    }
    state.status = modeSwitchStatus(reply[3]);
    showModeRecord(state, recordFromModeReply(location, reply));
    if (shown) {
        shown();
    }
    ctx.ui.showMessage("Operation mode is received.", "Read", Icon::Information);
    return true;
}

}  // namespace tarn
