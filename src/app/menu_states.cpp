/*
 * Decides whether a command can be used now: commandEnabled finds the command's row in the table,
 * and allows tests the rule in that row against the conditions passed in. No state is kept between
 * calls.
 */
#include "app/menu_states.h"

namespace tarn {

bool allows(Enabling rule, const MenuConditions& conditions) {
    switch (rule) {
        case Enabling::Always:
            return true;
        case Enabling::NotConnected:
            return !conditions.connected;
        case Enabling::Connected:
            return conditions.connected;
        case Enabling::LibraryLoaded:
            return conditions.libraryLoaded;
        case Enabling::CanUndo:
            return conditions.canUndo;
        case Enabling::CanRedo:
            return conditions.canRedo;
    }
    // A rule value outside the cases above counts as disabled.
    return false;
}

bool commandEnabled(int id, const MenuConditions& conditions) {
    const CommandRow* row = findCommand(id);
    // The null test comes first, so an unknown number gives false before the row is read.
    return row != nullptr && allows(row->enabling, conditions);
}

}  // namespace tarn
