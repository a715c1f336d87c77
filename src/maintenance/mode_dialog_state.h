#pragma once

// The "Online Change Mode" dialog as a plain value: what its controls show, how a record is
// shown in them and read back, and when the RS-422 group is enabled. The window is a thin
// layer over this; the command-line tool uses it to answer the same way.

#include <cstdint>
#include <string>

#include "maintenance/operation_mode.h"

namespace tarn {

struct ModeDialogState {
    int slot = 0;                        // the "Slot No:" entry, 0..55
    int location = kLocationLocal;       // "Location:" list: 0 "Local", 1 "Remote"
    bool standAlone = true;              // "Stand Alone" checked, else "Interlock"
    int rs232Choice = kModeUserDefined;  // checked button of the "RS-232C" group, 0..3
    int rs422Choice = kModeUserDefined;  // checked button of the "RS-422" group, 0..2
    bool rs422Enabled = true;            // the "RS-422" group and its buttons
    std::string status;                  // the status line at the foot

    friend bool operator==(const ModeDialogState&, const ModeDialogState&) = default;
};

// The RS-422 group is enabled exactly while "Stand Alone" is checked.
void applyModeEnablingRule(ModeDialogState& state);

// Shows a record: known side modes check their button (others leave the group alone), the
// RS-422 buttons change only in Stand Alone, the operation radio follows, then the enabling
// rule. The location list keeps the user's choice.
void showModeRecord(ModeDialogState& state, const OperationModeRecord& record);

// Reads the record the controls hold; the RS-422 mode is read also while its group is
// disabled, so Interlock still sends it.
OperationModeRecord readModeRecord(const ModeDialogState& state);

}  // namespace tarn
