/*
 * Sorts a key press in two steps: the accelerators are matched first, and what they leave is
 * checked for a backward Tab. Inside, 0 means that no accelerator matched, so a command id must be
 * neither 0 nor one of the negative results.
 */
#include "app/accelerators.h"

#include <QKeyEvent>

#include "app/command_ids.h"

namespace tarn {

namespace {

// Drops the keypad flag, which would otherwise keep the keypad's Enter from counting as
// unmodified.
Qt::KeyboardModifiers modifiersOf(const QKeyEvent& key) {
    return key.modifiers() &
           (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

int acceleratorCommand(const QKeyEvent& key) {
    const Qt::KeyboardModifiers mods = modifiersOf(key);
    switch (key.key()) {
        case Qt::Key_X:
            // The modifiers must match exactly: Ctrl+Alt+X gives 0.
            return mods == Qt::AltModifier ? cmd::kExit : 0;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return mods == Qt::NoModifier ? cmd::kEnter : 0;
        case Qt::Key_Tab:
            return mods == Qt::NoModifier ? cmd::kTab : 0;
        case Qt::Key_Delete:
            return mods == Qt::NoModifier ? cmd::kDelete : 0;
        default:
            return 0;
    }
}

// Shift+Tab arrives as Backtab with Shift from the keyboard, as Tab with Shift from
// synthesised key events.
bool isBackwardTab(const QKeyEvent& key) {
    const Qt::KeyboardModifiers mods = modifiersOf(key);
    return (key.key() == Qt::Key_Backtab || key.key() == Qt::Key_Tab) &&
           (mods == Qt::ShiftModifier || (key.key() == Qt::Key_Backtab && mods == 0));
}

}  // namespace

int windowKeyCommand(const QKeyEvent& key, bool inMenuBar) {
    const int id = acceleratorCommand(key);
    if (id == cmd::kEnter && inMenuBar) {
        return kKeyForTheControl;
    }
    if (id != 0) {
        return id;
    }
    if (isBackwardTab(key)) {
        return kKeyBackwardTab;
    }
    // Ctrl+Shift with Backtab ends here as swallowed, while Ctrl with Tab goes to the control.
    return key.key() == Qt::Key_Backtab ? kKeySwallowed : kKeyForTheControl;
}

}  // namespace tarn
