#include "maintenance/system_info_exchange.h"

#include "link/link_context.h"
#include "maintenance/maintenance_exchange.h"
#include "maintenance/system_info.h"
#include "seams/user_seam.h"

namespace tarn {

bool readSystemInformation(LinkContext& ctx, int slot, SystemInfoKind kind,
                           std::string& description, const std::function<void()>& shown) {
    if (slot < 0) {
        return false;
    }
    if (!sendMaintenanceRequest(ctx, slot, systemInfoRequest(kind), WorkingDisplay::Hidden)) {
        return false;
    }
    SystemInfoReply reply{};
    const std::size_t length = receiveMaintenanceReply(ctx, slot, kMaintenanceDataArea, reply);
    if (length == 0) {
        return false;
    }
    description = systemDescription(reply, length);
    if (shown) {
        shown();
    }
    ctx.ui.showMessage("Lib information is received", "Read", Icon::Information);
    return true;
}

}  // namespace tarn
