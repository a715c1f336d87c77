#pragma once

// What the enabling rules of the command table mean: when each command (and the Flash
// Memory submenu) is enabled, from the connection, the library and the frame history.

#include "app/command_table.h"

namespace tarn {

struct MenuConditions {
    bool connected = false;
    bool libraryLoaded = false;
    // Whether a frame change can be undone or redone.
    bool canUndo = false;
    bool canRedo = false;
};

bool allows(Enabling rule, const MenuConditions& conditions);

// Whether command `id` is enabled under `conditions`; a number the table does not know is not.
bool commandEnabled(int id, const MenuConditions& conditions);

}  // namespace tarn
