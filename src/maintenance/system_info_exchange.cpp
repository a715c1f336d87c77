/*
 * Runs one request and reply for a slot, then hands the decoded text to the caller. Each failure
 * returns before description is assigned, which is what keeps the old text.
 */
#include "maintenance/system_info_exchange.h"

#include "link/link_context.h"
#include "maintenance/maintenance_exchange.h"
#include "maintenance/system_info.h"
#include "seams/user_seam.h"

namespace tarn {

ReplyOutcome readSystemInformation(LinkContext& ctx, int slot, SystemInfoKind kind,
                                   std::string& description, const std::function<void()>& shown) {
    if (slot < 0) {
        return ReplyOutcome::Failed;
    }
    if (!sendMaintenanceRequest(ctx, slot, systemInfoRequest(kind), WorkingDisplay::Hidden)) {
        return ReplyOutcome::Failed;
    }
    // Zeroed so that bytes the reply does not fill read as the end of the text.
    SystemInfoReply reply{};
    const MaintenanceReply got = receiveMaintenanceReply(ctx, slot, kMaintenanceDataArea, reply);
    if (got.outcome != ReplyOutcome::Received) {
        return got.outcome;
    }
    description = systemDescription(reply, got.expected);
    // The default is an empty function, and calling that would throw.
    if (shown) {
        shown();
    }
    ctx.ui.showMessage("Lib information is received", "Read", Icon::Information);
    return ReplyOutcome::Received;
}

}  // namespace tarn
