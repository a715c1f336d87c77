#pragma once

// A dialog that closes gives the keyboard back to the window that opened it. Window managers
// do this by themselves; on a bare X server (Xvfb, a kiosk) nothing does, and the window
// would take no keys until clicked.

namespace tarn {

// Watches every dialog of the application from now on: when one that has the keyboard is
// hidden, the window it belongs to is activated. Needs a QApplication; more calls add nothing.
void returnKeyboardToOwners();

}  // namespace tarn
