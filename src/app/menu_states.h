#pragma once

// When each command of the menu is enabled: the connection and library rules of the menu,
// combined with whether the command's window exists. A command without its window stays
// greyed in every state.

#include <optional>

#include "app/editor_dialogs.h"

namespace tarn {

struct MenuConditions {
    bool connected = false;
    bool libraryLoaded = false;
    // Whether a frame change can be undone or redone.
    bool canUndo = false;
    bool canRedo = false;
};

// The window command `id` opens, if it opens one.
std::optional<EditorWindow> windowOfCommand(int id);

// Whether command `id` is enabled under `conditions` when its window exists. Numbers the
// menu does not know are enabled (nothing greys them).
bool enabledByMenuRules(int id, const MenuConditions& conditions);

}  // namespace tarn
