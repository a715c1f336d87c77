#pragma once

// The main window's menu bar "RoDodoziMenu" filled from the command table: one action per
// command with an item or an enabling of its own, carrying its number in the property
// "commandId", its text and its shortcuts.

#include "app/command_table.h"

namespace Ui {
class RoDodozi;
}

class QMenu;
class QWidget;

namespace tarn {

// The template's menu for `place`; null for a command without an item.
QMenu* menuAt(::Ui::RoDodozi& form, MenuPlace place);

// Adds the actions to `window` (their owner) and their items to the template's menus.
void addCommandActions(::Ui::RoDodozi& form, QWidget& window);

}  // namespace tarn
