#pragma once

// The main window's commands, one row each: its number, where its menu item stands and what
// it says, its keys, the window it opens, when it is enabled and what running it does. The
// menu bar, MainWindow::command(), the menu states and the menu walk test all read this
// table; nothing else lists the commands.
//
// Adding a command:
//  1. Give it a number in command_ids.h, one that no row uses yet.
//  2. Add its row to kCommands in command_table.cpp where its item stands in its menu: the
//     menu, the text exactly as the user sees it (with its "&" mnemonic), a separator before
//     it or not, its shortcuts, the template of the window it opens, its enabling rule
//     (menu_states.h says what each rule means) and its run function over CommandHost.
//  3. Tell tests/app/menu_walk_test.cpp what its handler does (handlers()): the walk fails
//     for an item it cannot check.
// Adding a window that a command opens:
//  1. The window lives beside its logic, in its subsystem's *_dialog files and *_dialogs
//     target, and mirrors a plain value of the core.
//  2. Give EditorDialogs (editor_dialogs.h) a member with a typed result for it, construct the
//     window in that member of QtEditorDialogs (the one place that constructs windows: it
//     has the program state, the Ui, the link controller for exchanges, the pane and the
//     owner widget), and give tests/app/stand_in_dialogs.h a recording member.
//  3. The command's run function calls the member; link tarn_app to the window's target.
//     EditorAssembly (editor_assembly.h) puts the editor together for main.cpp, the
//     screenshot tool and the window tests, so nothing else changes.

#include <span>

namespace tarn {

class CommandHost;

// Where a command's item stands. The menus themselves (titles, the Flash Memory submenu of
// the Online menu) are the template's; a menu's items come in table order, before anything
// the template puts in that menu itself.
enum class MenuPlace {
    KeysOnly,  // no item: an accelerator or a control runs it
    NoItem,    // no item, but an action that is enabled and greyed like an item
    File,
    Edit,
    Online,
    FlashMemory,  // the submenu of the Online menu
    Option,
    Monitor,
    Help,
};

// When a command (or a submenu) is enabled; menu_states.h evaluates them.
enum class Enabling {
    Always,
    NotConnected,
    Connected,
    LibraryLoaded,  // a library file has been opened during this run
    CanUndo,        // a frame change can be undone
    CanRedo,        // an undone frame change can be redone
};

struct CommandRow {
    int id = 0;
    MenuPlace menu = MenuPlace::KeysOnly;
    // The item's text; null without an item.
    const char* text = nullptr;
    bool separatorBefore = false;
    // Shortcuts besides the accelerators, separated by "; " (QKeySequence's portable text);
    // the first is the one the item shows. Null for none.
    const char* keys = nullptr;
    // The template (object name) of the first window the command opens; null for none.
    const char* window = nullptr;
    Enabling enabling = Enabling::Always;
    // What the command does; null for a number that is only enabled and greyed.
    void (*run)(CommandHost& host) = nullptr;
};

struct SubmenuRow {
    MenuPlace menu = MenuPlace::FlashMemory;
    Enabling enabling = Enabling::Always;
};

// Every command, in menu order.
std::span<const CommandRow> commandTable();
// The submenus whose item follows a rule of its own.
std::span<const SubmenuRow> submenuTable();
// The row of command `id`, or null.
const CommandRow* findCommand(int id);

}  // namespace tarn
