#pragma once

// The slot lists of the online windows: one "SLOT %d" entry per slot, the entry's index being
// the slot number.

class QComboBox;

namespace tarn {

// Fills `box` with "SLOT 0" .. "SLOT count-1", nothing selected.
void fillSlotList(QComboBox* box, int count);

}  // namespace tarn
