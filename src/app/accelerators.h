#pragma once

// The accelerator table "RoDodoziAcc" of the main window. The desktop's usual shortcuts
// beside it are the command table's (command_table.cpp).

class QKeyEvent;

namespace tarn {

inline constexpr int kKeyForTheControl = -1;
inline constexpr int kKeySwallowed = 0;
inline constexpr int kKeyBackwardTab = -2;

// What the main window makes of a key pressed in one of its controls (`inMenuBar`: in the
// menu bar reached by the keyboard): the command of an accelerator (Alt+X Exit; Enter, Tab
// and Delete without a modifier), kKeyBackwardTab for Shift+Tab (the Tab ring walked the
// other way), kKeySwallowed for other backward Tabs (the window has no dialog navigation of
// its own), or kKeyForTheControl. Enter in the menu bar opens the highlighted
// menu, so it is left to the menu bar.
int windowKeyCommand(const QKeyEvent& key, bool inMenuBar);

}  // namespace tarn
