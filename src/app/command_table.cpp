/*
 * Holds the commands as constant rows, with named run functions for those that take more than one
 * step. A command's number leads through findCommand() to its row, and the row's run function
 * reaches the program only through the CommandHost passed to it, so the table keeps no state.
 * Enabling rules are only stored here and not checked before a run.
 */
#include "app/command_table.h"

#include <algorithm>
#include <array>

#include "app/command_host.h"
#include "app/command_ids.h"
#include "app/editor_dialogs.h"
#include "app/file_commands.h"
#include "app/link_controller.h"

namespace tarn {

namespace {

// Read, Write and Verify work on the document as the pane shows it.
void readFromModule(CommandHost& host) {
    // Edits still in the pane go into the working copy first. When Read then replaces only part of
    // that copy, showDocument() shows the new part together with those edits instead of dropping
    // them. When it replaced nothing, the pane is left alone.
    host.pane().readPane();
    if (host.dialogs().readFromModule()) {
        host.pane().showDocument();
    }
}

void writeToModule(CommandHost& host) {
    // Must come before the window opens, or the module would be sent the working copy without the
    // latest edits in the pane.
    host.pane().readPane();
    host.dialogs().writeToModule();
}

// Unlike Read, this does not show the document again afterwards, because Verify leaves the working
// copy as it is.
void verifyModule(CommandHost& host) {
    host.pane().readPane();
    host.dialogs().verifyModule();
}

// The dissector is made from the document as the pane shows it.
void exportDissector(CommandHost& host) {
    host.pane().readPane();
    host.dialogs().exportDissector();
}

void openLibrary(CommandHost& host) {
    // When no library was loaded the host is not told, so Flash Write keeps the state it had,
    // including enabled after an earlier successful load.
    if (host.dialogs().openLibrary()) {
        host.libraryOpened();
    }
}

using enum MenuPlace;
using enum Enabling;

const CommandRow kCommands[] = {
    // File
    {.id = cmd::kNew,
     .menu = File,
     .text = "&New",
     .keys = "Ctrl+N",
     .run = [](CommandHost& h) { h.fileCommands().newDocument(); }},
    {.id = cmd::kOpen,
     .menu = File,
     .text = "&Open...",
     .keys = "Ctrl+O",
     .run = [](CommandHost& h) { h.fileCommands().open(); }},
    {.id = cmd::kSave,
     .menu = File,
     .text = "&Save",
     .keys = "Ctrl+S",
     .run = [](CommandHost& h) { h.fileCommands().save(); }},
    {.id = cmd::kSaveAs,
     .menu = File,
     .text = "Save &As...",
     .keys = "Ctrl+Shift+S",
     .run = [](CommandHost& h) { h.fileCommands().saveAs(); }},
    {.id = cmd::kExportDissector,
     .menu = File,
     .text = "Export &Wireshark dissector...",
     .separatorBefore = true,
     .run = exportDissector},
    {.id = cmd::kOpenLib,
     .menu = File,
     .text = "Open &Lib",
     .separatorBefore = true,
     .window = "OpenSaveDlg",
     .run = openLibrary},
    // The item's own text names Alt-X, the accelerator; Ctrl+Q works beside it.
    {.id = cmd::kExit,
     .menu = File,
     .text = "E&xit\tAlt-X",
     .separatorBefore = true,
     .keys = "Alt+X; Ctrl+Q",
     .run = [](CommandHost& h) { h.closeWindow(); }},
    // Edit
    {.id = cmd::kUndo,
     .menu = Edit,
     .text = "&Undo",
     .keys = "Ctrl+Z",
     .enabling = CanUndo,
     .run = [](CommandHost& h) { h.undoFrameChange(); }},
    {.id = cmd::kRedo,
     .menu = Edit,
     .text = "&Redo",
     .keys = "Ctrl+Shift+Z; Ctrl+Y",
     .enabling = CanRedo,
     .run = [](CommandHost& h) { h.redoFrameChange(); }},
    // Online
    {.id = cmd::kConnect,
     .menu = Online,
     .text = "&Connect",
     .enabling = NotConnected,
     .run = [](CommandHost& h) { h.link().connectModule(); }},
    {.id = cmd::kDisconnect,
     .menu = Online,
     .text = "&Disconnect",
     .enabling = Connected,
     .run = [](CommandHost& h) { h.link().disconnectModule(); }},
    {.id = cmd::kRead,
     .menu = Online,
     .text = "&Read",
     .window = "COMMREAD",
     .enabling = Connected,
     .run = readFromModule},
    {.id = cmd::kWrite,
     .menu = Online,
     .text = "&Write",
     .window = "COMMREAD",
     .enabling = Connected,
     .run = writeToModule},
    {.id = cmd::kVerify,
     .menu = Online,
     .text = "&Verify",
     .window = "COMMREAD",
     .enabling = Connected,
     .run = verifyModule},
    {.id = cmd::kRunStop,
     .menu = Online,
     .text = "Change &Run/Stop",
     .window = "COMMOCHANGE",
     .enabling = Connected,
     .run = [](CommandHost& h) { h.dialogs().changeRunStop(); }},
    {.id = cmd::kOnlineChangeMode,
     .menu = Online,
     .text = "&Online Change Mode",
     .window = "DlgSetMode",
     .enabling = Connected,
     .run = [](CommandHost& h) { h.dialogs().changeMode(); }},
    // Online > Flash Memory
    {.id = cmd::kFlashInfo,
     .menu = FlashMemory,
     .text = "&Information",
     .window = "DlgSysInfo",
     .run = [](CommandHost& h) { h.dialogs().showSystemInfo(); }},
    // Reachable only through the submenu, which follows the connection.
    {.id = cmd::kFlashWrite,
     .menu = FlashMemory,
     .text = "&Write",
     .window = "DlgWriteLib",
     .enabling = LibraryLoaded,
     .run = [](CommandHost& h) { h.dialogs().writeLibrary(); }},
    // Option; the choice takes effect at the next Connect.
    {.id = cmd::kPort,
     .menu = Option,
     .text = "&Port",
     .window = "PORT",
     .run = [](CommandHost& h) { h.dialogs().selectPort(); }},
    // Monitor; Send Frame opens the port itself while not connected.
    {.id = cmd::kReceiveFrame,
     .menu = Monitor,
     .text = "&Receive Frame",
     .window = "MONITORGATE",
     .enabling = Connected,
     .run = [](CommandHost& h) { h.dialogs().receiveMonitor(); }},
    {.id = cmd::kSendFrame,
     .menu = Monitor,
     .text = "&Send Frame",
     .window = "MTR2PARA",
     .run = [](CommandHost& h) { h.dialogs().sendMonitor(); }},
    // Help
    {.id = cmd::kAbout,
     .menu = Help,
     .text = "Tarn Frame Editor?",
     .keys = "F1",
     .window = "AboutBox",
     .run = [](CommandHost& h) { h.dialogs().about(); }},
    // The accelerators and the frame list.
    {.id = cmd::kClose, .run = [](CommandHost& h) { h.closeWindow(); }},
    {.id = cmd::kTab, .run = [](CommandHost& h) { h.focusNext(); }},
    {.id = cmd::kDelete, .run = [](CommandHost& h) { h.clearSelectedFrame(); }},
    {.id = cmd::kEnter, .window = "SgEditor", .run = [](CommandHost& h) { h.editSelectedFrame(); }},
    // Numbers without an item: only enabled and greyed with the connection.
    {.id = cmd::kSpare112, .menu = NoItem, .enabling = Connected},
    {.id = cmd::kSpare113, .menu = NoItem, .enabling = Connected},
};

// The rule for the submenu's own item works on top of the rules of the rows inside it. Flash
// Memory > Information is Always by its row, yet cannot be reached from the menu while not
// connected; Flash Memory > Write needs both the connection and a loaded library.
const SubmenuRow kSubmenus[] = {
    {.menu = FlashMemory, .enabling = Connected},
};

}  // namespace

// The rows have static storage, so the span, like a pointer from findCommand(), stays valid for
// the whole run.
std::span<const CommandRow> commandTable() {
    return kCommands;
}

std::span<const SubmenuRow> submenuTable() {
    return kSubmenus;
}

// Searches from the first row on, as the rows stand in menu order and not by number (104 is
// followed by 133 and 126). An unused number such as 105 gives null. A row that is found may still
// have no run function, as 112 and 113 do, so a caller has to test both before running it.
const CommandRow* findCommand(int id) {
    const auto* row = std::ranges::find(kCommands, id, &CommandRow::id);
    return row == std::end(kCommands) ? nullptr : row;
}

}  // namespace tarn
