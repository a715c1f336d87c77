#include "app/accelerators.h"

#include <QKeyEvent>

#include "app/command_ids.h"

namespace tarn {

namespace {

int acceleratorCommand(const QKeyEvent& key) {
    const Qt::KeyboardModifiers mods = key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                                          Qt::AltModifier | Qt::MetaModifier);
    switch (key.key()) {
        case Qt::Key_X:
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

}  // namespace

int windowKeyCommand(const QKeyEvent& key, bool inMenuBar) {
    const int id = acceleratorCommand(key);
    if (id == cmd::kEnter && inMenuBar) {
        return kKeyForTheControl;
    }
    if (id != 0) {
        return id;
    }
    return key.key() == Qt::Key_Backtab ? kKeySwallowed : kKeyForTheControl;
}

}  // namespace tarn
