#pragma once

// The accelerator table "RoDodoziAcc" of the main window.

class QKeyEvent;

namespace tarn {

// The command a key press stands for (Alt+X Exit; Enter, Tab and Delete without a modifier),
// or 0.
int acceleratorCommand(const QKeyEvent& key);

}  // namespace tarn
