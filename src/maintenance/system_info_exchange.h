#pragma once

// "System Infomation": reads the description of the module's library or OS (0xF4).

#include <functional>
#include <string>

#include "maintenance/maintenance_exchange.h"
#include "maintenance/maintenance_request.h"

namespace tarn {

class LinkContext;

// `slot` -1 (none selected) does nothing and gives Failed. On success (Received)
// `description` takes the text read, `shown` is called and "Lib information is received"
// follows; otherwise the description stays as it was.
ReplyOutcome readSystemInformation(LinkContext& ctx, int slot, SystemInfoKind kind,
                                   std::string& description,
                                   const std::function<void()>& shown = {});

}  // namespace tarn
