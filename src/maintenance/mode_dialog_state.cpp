/*
 * Translates between a mode record and the dialog's choices, using a button's index directly as
 * the mode value.
 */
#include "maintenance/mode_dialog_state.h"

namespace tarn {

void applyModeEnablingRule(ModeDialogState& state) {
    state.rs422Enabled = state.standAlone;
}

void showModeRecord(ModeDialogState& state, const OperationModeRecord& record) {
    if (record.rs232Mode <= kModeTolvan) {
        state.rs232Choice = record.rs232Mode;
    }
    // In Interlock the record's RS-422 mode is ignored, so the earlier choice survives and is what
    // readModeRecord gives next.
    if (record.channelOperation != kInterlock && record.rs422Mode <= kModeLibrary) {
        state.rs422Choice = record.rs422Mode;
    }
    state.standAlone = record.channelOperation != kInterlock;
    applyModeEnablingRule(state);
}

OperationModeRecord readModeRecord(const ModeDialogState& state) {
    OperationModeRecord record;
    record.location = state.location == kLocationLocal ? kLocationLocal : kLocationRemote;
    // A choice outside the lower modes, including -1 for no checked button, becomes the last mode:
    // kModeTolvan here, kModeLibrary for RS-422 below.
    record.rs232Mode = state.rs232Choice >= kModeUserDefined && state.rs232Choice < kModeTolvan
                           ? static_cast<std::uint8_t>(state.rs232Choice)
                           : kModeTolvan;
    record.rs422Mode = state.rs422Choice >= kModeUserDefined && state.rs422Choice < kModeLibrary
                           ? static_cast<std::uint8_t>(state.rs422Choice)
                           : kModeLibrary;
    record.channelOperation = state.standAlone ? kStandAlone : kInterlock;
    return record;
}

}  // namespace tarn
