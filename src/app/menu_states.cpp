/*
 * Holds the menu's rules as two stateless lookups, one from a command number to the window it
 * needs and one to the condition it needs. MainWindow::updateMenus() enables an action only when
 * both allow it, so it has to run again after a change of connection, library, history or dialogs.
 * dispatchDialog() asks the first lookup again before it opens anything.
 */
#include "app/menu_states.h"

#include "app/command_ids.h"

namespace tarn {

std::optional<EditorWindow> windowOfCommand(int id) {
    switch (id) {
        // Read and Write share one window, so its absence greys both.
        case cmd::kRead:
        case cmd::kWrite:
            return EditorWindow::ReadWrite;
        case cmd::kVerify:
            return EditorWindow::Verify;
        case cmd::kRunStop:
            return EditorWindow::RunStop;
        case cmd::kOnlineChangeMode:
            return EditorWindow::OperationMode;
        case cmd::kFlashInfo:
            return EditorWindow::SystemInfo;
        case cmd::kFlashWrite:
            return EditorWindow::LibraryWrite;
        case cmd::kOpenLib:
            return EditorWindow::LibraryOpen;
        case cmd::kReceiveFrame:
            return EditorWindow::ReceiveMonitor;
        case cmd::kSendFrame:
            return EditorWindow::SendMonitor;
        case cmd::kPort:
            return EditorWindow::Port;
        case cmd::kAbout:
            return EditorWindow::About;
        default:
            // No window to miss: only the rules below can grey such a command, and
            // dispatchDialog() ignores it.
            return std::nullopt;
    }
}

bool enabledByMenuRules(int id, const MenuConditions& conditions) {
    switch (id) {
        case cmd::kConnect:
            return !conditions.connected;
        case cmd::kDisconnect:
        case cmd::kRead:
        case cmd::kWrite:
        case cmd::kVerify:
        case cmd::kRunStop:
        case cmd::kSpare112:
        case cmd::kSpare113:
        case cmd::kOnlineChangeMode:
        case cmd::kReceiveFrame:
            return conditions.connected;
        case cmd::kUndo:
            return conditions.canUndo;
        case cmd::kRedo:
            return conditions.canRedo;
        case cmd::kFlashWrite:
            // Reachable only through the "Flash Memory" submenu, which follows the connection.
            return conditions.libraryLoaded;
        // Opening the library and choosing the port come here too, so they work before a
        // connection.
        default:
            return true;
    }
}

}  // namespace tarn
