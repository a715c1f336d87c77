#pragma once

// The "Online Change Mode" commands over the dialog state: Write sends the record the
// controls hold (0xF1), Read fetches the mode and the switch position (0xF2) and shows them.

#include <functional>

#include "link/exchange_question.h"
#include "maintenance/maintenance_exchange.h"
#include "maintenance/operation_mode.h"

namespace tarn {

class LinkContext;
struct ModeDialogState;

// "Change Operation Mode?" / "Write Operation Mode".
Question modeWriteQuestion();

// Asks modeWriteQuestion; on OK clears the status line and sends the record read from the
// controls, with the working dialog. True after "Operation Mode Transmission is completed.".
bool writeOperationMode(LinkContext& ctx, ModeDialogState& state);

// What a slot reports of its operation mode: the record (the reply's first three bytes, or
// the row of the mode switch table the switch stands at) and the switch number.
struct ReportedMode {
    OperationModeRecord record;
    std::uint8_t modeSwitch = 0;
};

// Requests the mode of `slot` for `location` and reads the reply, with no dialog and no
// message of its own on success; a failure has shown its message.
ReplyOutcome readReportedMode(LinkContext& ctx, int slot, std::uint8_t location,
                              ReportedMode& reported);

// Clears the status line, requests the mode for the chosen location and reads the reply. On
// success (Received) sets the status line, shows the record, calls `shown` with what the
// module reported (so a window can repaint its controls, and a front end without them can say
// what the module holds where the controls keep their state) and then says "Operation mode is
// received.". Otherwise the controls keep their state.
ReplyOutcome readOperationMode(LinkContext& ctx, ModeDialogState& state,
                               const std::function<void(const ReportedMode& reported)>& shown = {});

}  // namespace tarn
