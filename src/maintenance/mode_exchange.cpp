#include "maintenance/mode_exchange.h"

#include <array>

#include "link/link_context.h"
#include "maintenance/maintenance_exchange.h"
#include "maintenance/maintenance_request.h"
#include "maintenance/mode_dialog_state.h"
#include "seams/user_seam.h"

namespace tarn {

Question modeWriteQuestion() {
    return {"Change Operation Mode?", "Write Operation Mode"};
}

bool writeOperationMode(LinkContext& ctx, ModeDialogState& state) {
    if (!ask(ctx.ui, modeWriteQuestion())) {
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

ReplyOutcome readReportedMode(LinkContext& ctx, int slot, std::uint8_t location,
                              ReportedMode& reported) {
    if (!sendMaintenanceRequest(ctx, slot, readModeRequest(location), WorkingDisplay::Hidden)) {
        return ReplyOutcome::Failed;
    }
    std::array<std::uint8_t, kModeReplySize> reply{};
    const MaintenanceReply got = receiveMaintenanceReply(ctx, slot, kMaintenanceDataArea, reply);
    if (got.outcome == ReplyOutcome::Received) {
        reported.record = recordFromModeReply(location, reply);
        reported.modeSwitch = reply[3];
    }
    return got.outcome;
}

ReplyOutcome readOperationMode(LinkContext& ctx, ModeDialogState& state,
                               const std::function<void(const ReportedMode& reported)>& shown) {
    state.status.clear();
    // The location as the controls give it, 0 "Local" or 1 "Remote".
    ReportedMode reported;
    const ReplyOutcome outcome =
        readReportedMode(ctx, state.slot, readModeRecord(state).location, reported);
    if (outcome != ReplyOutcome::Received) {
        return outcome;
    }
    state.status = modeSwitchStatus(reported.modeSwitch);
    showModeRecord(state, reported.record);
    if (shown) {
        shown(reported);
    }
    ctx.ui.showMessage("Operation mode is received.", "Read", Icon::Information);
    return ReplyOutcome::Received;
}

}  // namespace tarn
