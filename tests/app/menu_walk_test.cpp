// Every enabled item of the menu reaches its handler, in every menu state, and the walk
// reaches every item of the command table.

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <functional>
#include <map>
#include <set>

#include "app/command_table.h"
#include "editor_fixture.h"
#include "support/scripted_port.h"
#include "support/virtual_clock.h"

namespace tarn::test {
namespace {

// WithFrameChanges: not connected, two frames deleted and one of the deletes undone, so that
// Undo and Redo both have a step.
enum class Standing { NotConnected, Connected, ConnectedWithLibrary, WithFrameChanges };

// The text goes into the failure trace of walk. Each enumerator returns inside the switch, so the
// empty string after it is reached only by a value outside the enumeration.
const char* name(Standing s) {
    switch (s) {
        case Standing::NotConnected:
            return "not connected";
        case Standing::Connected:
            return "connected";
        case Standing::ConnectedWithLibrary:
            return "connected, library loaded";
        case Standing::WithFrameChanges:
            return "with frame changes";
    }
    return "";
}

// One editor as start-up leaves it, with a scripted module on COM1 and stand-in windows
// that record every call and open nothing.
struct Editor {
    explicit Editor(Standing standing) {
        state.filesDir = dir.path();
        state.library.loaded = standing == Standing::ConnectedWithLibrary;
        editor = std::make_unique<EditorAssembly>(EditorParts{state, ui, files, port, clock});
        window = &editor->window();
        dialogs.real = &editor->dialogs();
        dialogs.onEditFrame = [](int) { return false; };
        dialogs.onRead = [] { return false; };
        dialogs.onWrite = [] {};
        dialogs.onVerify = [] {};
        dialogs.onRunStop = [] {};
        dialogs.onChangeMode = [] {};
        dialogs.onSystemInfo = [] {};
        dialogs.onWriteLibrary = [] {};
        dialogs.onOpenLibrary = [] { return false; };
        dialogs.onReceiveMonitor = [] {};
        dialogs.onSendMonitor = [] {};
        dialogs.onSelectPort = [] { return false; };
        dialogs.onAbout = [] {};
        dialogs.onExportDissector = [] {};
        editor->useDialogs(dialogs);
        window->initialise();
        window->show();
        // Records 1 and 2 are named and then deleted through the list, in that order, as the user
        // would do it. This standing stays unconnected, since the connect is in the other branch.
        if (standing == Standing::WithFrameChanges) {
            state.docs.working.record(1).setName("ONE");
            state.docs.working.record(2).setName("TWO");
            for (int row : {1, 2}) {
                window->form().frameList->setCurrentRow(row);
                window->form().frameList->setFocus();
                window->command(cmd::kDelete);
            }
            // This takes back the later delete, that of record 2. What is left is one step each
            // way: Undo would bring back ONE, and Redo would delete TWO again, which is what the
            // handlers for those two commands check.
            window->command(cmd::kUndo);
            EXPECT_EQ(state.docs.working.record(2).name(), "TWO");
        } else if (standing != Standing::NotConnected) {
            // The module's reply is queued before the command runs, because the command makes its
            // exchange before it returns. Connected and ConnectedWithLibrary both pass here.
            port.answer(ack("y79"));
            window->command(cmd::kConnect);
            EXPECT_TRUE(editor->link().connected());
        }
        // Messages from connecting would otherwise stand first in the list, and prompted looks at
        // the first message alone.
        ui.messages.clear();
        // A change, so that the file commands have something to ask about.
        window->form().stationList->setCurrentIndex(17);
        // The answer is set after the set-up, so it is there for the command under test. No lets
        // New, Open and Exit go on without saving.
        ui.answers = {Answer::No};
    }
    // The window is hidden while the editor and its parts still exist; the members are destroyed
    // after this body.
    ~Editor() { window->hide(); }

    // The command items the user can reach: enabled, in a menu that can be opened.
    std::vector<QAction*> reachable() const {
        // The walk is a std::function because it calls itself for submenus, and a lambda held in
        // auto cannot name itself in its own initialiser.
        std::vector<QAction*> out;
        std::function<void(QMenu*)> walk = [&](QMenu* menu) {
            for (QAction* a : menu->actions()) {
                // A disabled submenu is skipped whole, so an enabled item inside it does not count
                // as reachable.
                if (!a->isEnabled() || a->isSeparator()) {
                    continue;
                }
                if (a->menu() != nullptr) {
                    walk(a->menu());
                } else {
                    out.push_back(a);
                }
            }
        };
        // Entries of the bar that have no menu are passed over; what is collected comes from
        // inside the menus.
        for (QAction* top : window->form().RoDodoziMenu->actions()) {
            if (top->isEnabled() && top->menu() != nullptr) {
                walk(top->menu());
            }
        }
        return out;
    }

    // The question must be the first message, before anything the command says afterwards;
    // lastMessage looks at the other end of the list.
    bool prompted() const {
        return !ui.messages.empty() &&
               ui.messages.front().text == "Save current file before closing?";
    }
    // The whole list is compared, so the check fails when nothing was called, when another member
    // was called too, and when the same member was called twice.
    bool onlyCalled(const char* member) const {
        return dialogs.calls == std::vector<std::string>{member};
    }
    bool lastMessage(const char* text) const {
        return !ui.messages.empty() && ui.messages.back().text == text;
    }

    // Members are destroyed in reverse order, so the editor goes before the state, port, clock and
    // windows it was built with. The clock stands before the port because the port is constructed
    // from it.
    QTemporaryDir dir;
    VirtualClock clock;
    ScriptedPort port{clock};
    ProgramState state;
    RecordingUi ui;
    ScriptedFileDialogs files;
    StandInDialogs dialogs;
    std::unique_ptr<EditorAssembly> editor;
    MainWindow* window = nullptr;
};

// What each command's handler does, seen from outside; `arrange` scripts the module first.
struct Handler {
    // Empty for commands that need no reply from the module. walk tests it before the call, since
    // calling an empty std::function throws.
    std::function<void(Editor&)> arrange;
    std::function<bool(Editor&)> reached;
};

// Built once, on the first call, and keyed by command id. An enabled menu item whose id is missing
// here makes walk report a failure.
const std::map<int, Handler>& handlers() {
    static const std::map<int, Handler> table = {
        {cmd::kNew,
         {nullptr,
          [](Editor& e) {
              // The constructor moved the station list to index 17, so "00" shows that a new
              // document replaced the changed one after the answer No.
              return e.prompted() && e.window->form().stationList->currentText() == "00";
          }}},
        {cmd::kOpen, {nullptr, [](Editor& e) { return e.prompted() && e.files.openCalls == 1; }}},
        {cmd::kSave, {nullptr, [](Editor& e) { return e.files.saveAsCalls == 1; }}},
        {cmd::kSaveAs,
         {nullptr, [](Editor& e) { return !e.prompted() && e.files.saveAsCalls == 1; }}},
        {cmd::kExit, {nullptr, [](Editor& e) { return e.prompted() && !e.window->isVisible(); }}},
        {cmd::kConnect,
         {[](Editor& e) { e.port.answer(ack("y79")); },
          [](Editor& e) {
              return e.editor->link().connected() && e.lastMessage("Connection is completed.");
          }}},
        {cmd::kDisconnect,
         {[](Editor& e) { e.port.answer(ack("y79")); },
          [](Editor& e) {
              return !e.editor->link().connected() && e.lastMessage("Disconnection is completed.");
          }}},
        {cmd::kOpenLib, {nullptr, [](Editor& e) { return e.onlyCalled("openLibrary"); }}},
        {cmd::kRead, {nullptr, [](Editor& e) { return e.onlyCalled("readFromModule"); }}},
        {cmd::kWrite, {nullptr, [](Editor& e) { return e.onlyCalled("writeToModule"); }}},
        {cmd::kVerify, {nullptr, [](Editor& e) { return e.onlyCalled("verifyModule"); }}},
        {cmd::kRunStop, {nullptr, [](Editor& e) { return e.onlyCalled("changeRunStop"); }}},
        {cmd::kOnlineChangeMode, {nullptr, [](Editor& e) { return e.onlyCalled("changeMode"); }}},
        {cmd::kFlashInfo, {nullptr, [](Editor& e) { return e.onlyCalled("showSystemInfo"); }}},
        {cmd::kFlashWrite, {nullptr, [](Editor& e) { return e.onlyCalled("writeLibrary"); }}},
        {cmd::kReceiveFrame, {nullptr, [](Editor& e) { return e.onlyCalled("receiveMonitor"); }}},
        {cmd::kSendFrame, {nullptr, [](Editor& e) { return e.onlyCalled("sendMonitor"); }}},
        {cmd::kPort, {nullptr, [](Editor& e) { return e.onlyCalled("selectPort"); }}},
        {cmd::kAbout, {nullptr, [](Editor& e) { return e.onlyCalled("about"); }}},
        {cmd::kExportDissector,
         {nullptr, [](Editor& e) { return e.onlyCalled("exportDissector"); }}},
        {cmd::kUndo,
         {nullptr,
          [](Editor& e) {
              // Both the record and its row in the list must be back, so an undo that left the
              // list stale would fail.
              return e.state.docs.working.record(1).name() == "ONE" &&
                     e.window->form().frameList->item(1)->text() == "1 ONE";
          }}},
        {cmd::kRedo,
         {nullptr,
          [](Editor& e) {
              // Record 2 is deleted again: its name is empty and its row holds just the number and
              // a space.
              return e.state.docs.working.record(2).name().empty() &&
                     e.window->form().frameList->item(2)->text() == "2 ";
          }}},
    };
    return table;
}

// Walks the menu in `standing`, each item in an editor of its own; gives the items reached.
std::vector<int> walk(Standing standing) {
    std::vector<int> ids;
    {
        // The probe lives in its own block and is gone before the items are tried. Its actions go
        // with it, so ids are kept rather than pointers.
        Editor probe(standing);
        for (QAction* a : probe.reachable()) {
            ids.push_back(a->property("commandId").toInt());
        }
    }
    for (int id : ids) {
        SCOPED_TRACE(testing::Message() << name(standing) << ", command " << id);
        auto handler = handlers().find(id);
        if (handler == handlers().end()) {
            // A non-fatal failure, as ASSERT macros cannot be used in a function that returns a
            // value. The walk goes on to the next item, and the id stays in the result.
            ADD_FAILURE() << "an enabled item with no known handler";
            continue;
        }
        // A fresh editor per item keeps one command from affecting the next: Exit hides the
        // window, and Connect changes which items are enabled.
        Editor e(standing);
        if (handler->second.arrange) {
            handler->second.arrange(e);
        }
        // The action is looked up in this editor by id. Triggering a disabled action does nothing,
        // so the check after it would then fail.
        e.window->commandAction(id)->trigger();
        EXPECT_TRUE(handler->second.reached(e))
            << "calls: " << testing::PrintToString(e.dialogs.calls)
            << " messages: " << e.ui.messages.size();
    }
    return ids;
}

TEST(MenuWalkTest, EveryEnabledItemReachesItsHandler) {
    // These eight are expected in all four standings; the lists below add what differs.
    const std::vector<int> common = {cmd::kNew,  cmd::kOpen, cmd::kSave,  cmd::kSaveAs,
                                     cmd::kExit, cmd::kPort, cmd::kAbout, cmd::kExportDissector};
    auto with = [&](std::initializer_list<int> more) {
        std::vector<int> v = common;
        v.insert(v.end(), more);
        std::sort(v.begin(), v.end());
        return v;
    };
    // Menu order is not under test, so both sides are sorted. They stay vectors rather than sets,
    // so an item that appears twice in the menus still shows as a difference.
    auto sorted = [](std::vector<int> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    const std::initializer_list<int> online = {
        cmd::kDisconnect,       cmd::kRead,      cmd::kWrite,   cmd::kVerify,     cmd::kRunStop,
        cmd::kOnlineChangeMode, cmd::kFlashInfo, cmd::kOpenLib, cmd::kReceiveFrame, cmd::kSendFrame};
    // Open Lib and Send Frame always; Receive Frame and the module's commands only while
    // connected; Flash Write only with a library; Undo and Redo with frame changes.
    EXPECT_EQ(sorted(walk(Standing::NotConnected)),
              with({cmd::kConnect, cmd::kOpenLib, cmd::kSendFrame}));
    // Eight common items and ten online ones make 18. Connect is not among them, as it is disabled
    // once connected.
    EXPECT_EQ(sorted(walk(Standing::Connected)), with(online));
    std::vector<int> withLibrary = with(online);
    // The added id breaks the order that with established, hence the second sort in the
    // comparison.
    withLibrary.push_back(cmd::kFlashWrite);
    EXPECT_EQ(sorted(walk(Standing::ConnectedWithLibrary)), sorted(withLibrary));
    EXPECT_EQ(sorted(walk(Standing::WithFrameChanges)),
              with({cmd::kConnect, cmd::kUndo, cmd::kRedo, cmd::kOpenLib, cmd::kSendFrame}));
}

// A row added to the command table is walked in some state, so it needs a handler above.
TEST(MenuWalkTest, TheWalkReachesEveryItemOfTheCommandTable) {
    // Collected over all four standings, because no single one enables everything: Connect and
    // Disconnect, for instance, exclude each other.
    std::set<int> reached;
    for (Standing standing : {Standing::NotConnected, Standing::Connected,
                              Standing::ConnectedWithLibrary, Standing::WithFrameChanges}) {
        Editor e(standing);
        for (QAction* a : e.reachable()) {
            const int id = a->property("commandId").toInt();
            const CommandRow* row = findCommand(id);
            // Fatal, because the next line reads through the pointer.
            ASSERT_NE(row, nullptr) << id;
            EXPECT_EQ(a->text().toStdString(), row->text) << id;
            reached.insert(id);
        }
    }
    std::set<int> items;
    for (const CommandRow& row : commandTable()) {
        // Rows with no menu item cannot be reached by the walk and are left out of the expected
        // set.
        if (row.menu != MenuPlace::KeysOnly && row.menu != MenuPlace::NoItem) {
            items.insert(row.id);
        }
    }
    // Equality works both ways: a table item that no standing enables fails, and so does a reached
    // item whose row claims to have no place in the menus.
    EXPECT_EQ(reached, items);
}

}  // namespace
}  // namespace tarn::test
