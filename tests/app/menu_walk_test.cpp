// Every enabled item of the menu reaches its handler, in every menu state: first with the
// windows this build has, then with every window there. Greyed items whose window is
// missing say why.

#include <QAction>
#include <QHelpEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolTip>
#include <functional>
#include <map>

#include "editor_fixture.h"
#include "support/scripted_port.h"
#include "support/virtual_clock.h"

namespace tarn::test {
namespace {

// WithFrameChanges: not connected, two frames deleted and one of the deletes undone, so that
// Undo and Redo both have a step.
enum class Standing { NotConnected, Connected, ConnectedWithLibrary, WithFrameChanges };

// Gives the text for the failure traces. The switch has no default, so compilers can warn when a
// new state is added without a name. The return after it serves values outside the enumeration.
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
    explicit Editor(bool asBuilt, Standing standing) {
        state.filesDir = dir.path();
        state.linkPort = &port;
        state.clock = &clock;
        state.library.loaded = standing == Standing::ConnectedWithLibrary;
        window = std::make_unique<MainWindow>(state, ui, files, link);
        own = std::make_unique<QtEditorDialogs>(state, ui, link, *window);
        dialogs.real = own.get();
        dialogs.asBuilt = asBuilt;
        // False from a handler means that nothing was edited, read, loaded or chosen, so the
        // window has nothing to take over and the recorded call is the only effect.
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
        window->setDialogs(&dialogs);
        window->initialise();
        window->show();
        if (standing == Standing::WithFrameChanges) {
            state.docs.working.record(1).setName("ONE");
            state.docs.working.record(2).setName("TWO");
            // Deletes record 1 and then record 2. The one undo that follows brings back record 2,
            // so Undo next has record 1 to restore and Redo has record 2 to delete again.
            for (int row : {1, 2}) {
                window->form().frameList->setCurrentRow(row);
                window->form().frameList->setFocus();
                window->command(cmd::kDelete);
            }
            window->command(cmd::kUndo);
            EXPECT_EQ(state.docs.working.record(2).name(), "TWO");
        } else if (standing != Standing::NotConnected) {
            // The reply has to be waiting before Connect runs, because the command talks to the
            // module at once.
            port.answer(ack("y79"));
            window->command(cmd::kConnect);
            EXPECT_TRUE(link.connected());
        }
        // Removes the messages of the connection. prompted() looks at the first message, which
        // would otherwise be the one about connecting.
        ui.messages.clear();
        // A change, so that the file commands have something to ask about.
        window->form().stationList->setCurrentIndex(17);
        // One answer for the question about saving. No drops the change and lets the command go
        // on, so New, Open and Exit can be seen to finish.
        ui.answers = {Answer::No};
    }
    // Hides the window and does not close it, since close() would start the closing flow and could
    // ask about the changed station.
    ~Editor() { window->hide(); }

    // The command items the user can reach: enabled, in a menu that can be opened.
    std::vector<QAction*> reachable() const {
        std::vector<QAction*> out;
        // A std::function and not a plain lambda, because the walk calls itself for submenus and
        // needs a name to do so.
        std::function<void(QMenu*)> walk = [&](QMenu* menu) {
            for (QAction* a : menu->actions()) {
                // A greyed submenu is skipped together with its contents. Flash Memory's
                // Information item is enabled even without a connection, but it is not listed
                // then, because nobody can open the menu it is in.
                if (!a->isEnabled() || a->isSeparator()) {
                    continue;
                }
                if (a->menu() != nullptr) {
                    // Only the items inside a submenu are collected. The action that opens it has
                    // no command of its own.
                    walk(a->menu());
                } else {
                    out.push_back(a);
                }
            }
        };
        for (QAction* top : window->form().RoDodoziMenu->actions()) {
            if (top->isEnabled() && top->menu() != nullptr) {
                walk(top->menu());
            }
        }
        return out;
    }

    // Looks at the first message, so the question has to come before anything else the command
    // reports.
    bool prompted() const {
        return !ui.messages.empty() &&
               ui.messages.front().text == "Save current file before closing?";
    }
    bool onlyCalled(const char* member) const {
        // The whole list of calls must be this one entry. A second call, or another window opened
        // on the way, fails as well.
        return dialogs.calls == std::vector<std::string>{member};
    }
    bool lastMessage(const char* text) const {
        // Looks at the last message, so that others may come before the result of the command.
        return !ui.messages.empty() && ui.messages.back().text == text;
    }

    // Members are destroyed in reverse order. The clock comes before the port that uses it, and
    // the window before the dialogs built on it, so what is referred to is made first and outlives
    // its users.
    QTemporaryDir dir;
    VirtualClock clock;
    ScriptedPort port{clock};
    ProgramState state;
    RecordingUi ui;
    ScriptedFileDialogs files;
    LinkController link{state, ui};
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<QtEditorDialogs> own;
    StandInDialogs dialogs;
};

// What each command's handler does, seen from outside; `arrange` scripts the module first.
struct Handler {
    // May be empty. Only Connect and Disconnect need a scripted reply, the other commands here do
    // not wait for the module.
    std::function<void(Editor&)> arrange;
    // Runs after the command and returns true if the effect of its handler can be seen in the
    // editor.
    std::function<bool(Editor&)> reached;
};

// Built on the first call and shared by all walks, which is possible because the entries hold no
// editor and get one as an argument.
const std::map<int, Handler>& handlers() {
    static const std::map<int, Handler> table = {
        {cmd::kNew,
         {nullptr,
          [](Editor& e) {
              // The constructor had chosen station 17, so "00" shows that New really put in a
              // fresh document after the question.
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
              return e.link.connected() && e.lastMessage("Connection is completed.");
          }}},
        {cmd::kDisconnect,
         {[](Editor& e) { e.port.answer(ack("y79")); },
          [](Editor& e) {
              return !e.link.connected() && e.lastMessage("Disconnection is completed.");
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
        {cmd::kUndo,
         {nullptr,
          [](Editor& e) {
              // The undo left is the delete of record 1. Both the record and its line must have
              // the name back, which catches a restored document with a stale list.
              return e.state.docs.working.record(1).name() == "ONE" &&
                     e.window->form().frameList->item(1)->text() == "1 ONE";
          }}},
        {cmd::kRedo,
         {nullptr,
          [](Editor& e) {
              // The redo repeats the delete of record 2, so its name is empty again and the line
              // is back to the number and a space.
              return e.state.docs.working.record(2).name().empty() &&
                     e.window->form().frameList->item(2)->text() == "2 ";
          }}},
    };
    return table;
}

// Walks the menu in `standing`, each item in an editor of its own; gives the items reached.
std::vector<int> walk(bool asBuilt, Standing standing) {
    // Keeps the numbers and not the actions, because the actions belong to the probe's window and
    // are gone when the inner block ends.
    std::vector<int> ids;
    {
        Editor probe(asBuilt, standing);
        for (QAction* a : probe.reachable()) {
            ids.push_back(a->property("commandId").toInt());
        }
    }
    for (int id : ids) {
        SCOPED_TRACE(testing::Message() << name(standing) << ", command " << id);
        auto handler = handlers().find(id);
        // An unknown item counts as a failure and is not passed over. A new menu item therefore
        // needs an entry in handlers() before this walk can succeed.
        if (handler == handlers().end()) {
            ADD_FAILURE() << "an enabled item with no known handler";
            continue;
        }
        // A new editor for each item, since commands such as Exit, New or Disconnect change the
        // state that the next item would start from.
        Editor e(asBuilt, standing);
        if (handler->second.arrange) {
            // Runs after the constructor, so the reply is there for the command under test and is
            // not used up by the connection made during set-up.
            handler->second.arrange(e);
        }
        // trigger() goes through the action as a click would and does nothing on a disabled one.
        // It tests the link from the menu item to the handler, which a direct command() call would
        // bypass.
        e.window->commandAction(id)->trigger();
        EXPECT_TRUE(handler->second.reached(e))
            << "calls: " << testing::PrintToString(e.dialogs.calls)
            << " messages: " << e.ui.messages.size();
    }
    // The numbers are in menu order. The callers sort both sides, so only the set of items is
    // compared.
    return ids;
}

TEST(MenuWalkTest, EveryEnabledItemOfThisBuildReachesItsHandler) {
    const std::vector<int> common = {cmd::kNew,  cmd::kOpen, cmd::kSave, cmd::kSaveAs,
                                     cmd::kExit, cmd::kPort, cmd::kAbout};
    // Adds the given commands to those that are enabled in every standing, and sorts the result
    // for the comparison with a sorted walk.
    auto with = [&](std::initializer_list<int> more) {
        std::vector<int> v = common;
        v.insert(v.end(), more);
        std::sort(v.begin(), v.end());
        return v;
    };
    auto sorted = [](std::vector<int> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    const std::initializer_list<int> online = {
        cmd::kDisconnect,       cmd::kRead,      cmd::kWrite,   cmd::kVerify,     cmd::kRunStop,
        cmd::kOnlineChangeMode, cmd::kFlashInfo, cmd::kOpenLib, cmd::kReceiveFrame, cmd::kSendFrame};
    // Open Lib and Send Frame always; Receive Frame and the module's commands only while
    // connected.
    EXPECT_EQ(sorted(walk(true, Standing::NotConnected)),
              with({cmd::kConnect, cmd::kOpenLib, cmd::kSendFrame}));
    // Seven common commands and ten more. Connect is not among them, as it is greyed once the
    // connection stands.
    EXPECT_EQ(sorted(walk(true, Standing::Connected)), with(online));
    std::vector<int> withLibrary = with(online);
    // Added at the end of a sorted list, which is why the expected side is sorted again in the
    // comparison.
    withLibrary.push_back(cmd::kFlashWrite);
    EXPECT_EQ(sorted(walk(true, Standing::ConnectedWithLibrary)), sorted(withLibrary));
    EXPECT_EQ(sorted(walk(true, Standing::WithFrameChanges)),
              with({cmd::kConnect, cmd::kUndo, cmd::kRedo, cmd::kOpenLib, cmd::kSendFrame}));
}

// Walks with asBuilt false. The expected items are written as plain numbers where the test before
// uses the cmd names, so a constant that changed its number shows up here.
TEST(MenuWalkTest, WithEveryWindowEveryEnabledItemReachesItsHandler) {
    auto sorted = [](std::vector<int> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    // Not connected: the File menu, Connect, Port, Send Frame and Help.
    EXPECT_EQ(sorted(walk(false, Standing::NotConnected)),
              sorted({101, 102, 103, 104, 126, 106, 107, 1103, 702, 114}));
    // Connected: everything but Connect; Flash Write only with a library.
    EXPECT_EQ(sorted(walk(false, Standing::Connected)),
              sorted({101, 102, 103, 104, 126, 106, 108, 109, 100, 132, 111, 129, 127, 1103, 701,
                      702, 114}));
    EXPECT_EQ(sorted(walk(false, Standing::ConnectedWithLibrary)),
              sorted({101, 102, 103, 104, 126, 106, 108, 109, 100, 132, 111, 129, 127, 128, 1103,
                      701, 702, 114}));
    // With frame changes to undo and redo: Undo and Redo too.
    EXPECT_EQ(sorted(walk(false, Standing::WithFrameChanges)),
              sorted({101, 102, 103, 104, 130, 131, 126, 106, 107, 1103, 702, 114}));
}

// Items whose window a build may lack, with the window and the tip that names it.
struct MissingItem {
    int id;
    EditorWindow window;
    // Expected both as the status tip and as the tool tip of the item.
    const char* tip;
};
const MissingItem kMissing[] = {
    {cmd::kReceiveFrame, EditorWindow::ReceiveMonitor,
     "Not available yet: this version has no receive monitor."},
    {cmd::kSendFrame, EditorWindow::SendMonitor,
     "Not available yet: this version has no send monitor."},
    {cmd::kRead, EditorWindow::ReadWrite, "Not available yet: this version has no Read/Write window."},
};

TEST(MenuWalkTest, ItemsWithoutTheirWindowAreGreyedInEveryStateAndSayWhy) {
    for (Standing standing :
         {Standing::NotConnected, Standing::Connected, Standing::ConnectedWithLibrary}) {
        SCOPED_TRACE(name(standing));
        Editor e(true, standing);
        for (const MissingItem& m : kMissing) {
            e.dialogs.missing.insert(m.window);
        }
        e.window->setDialogs(&e.dialogs);
        for (const MissingItem& m : kMissing) {
            QAction* a = e.window->commandAction(m.id);
            ASSERT_NE(a, nullptr) << m.id;
            // Must hold when connected too, where the menu rules alone would enable these items. A
            // missing window outweighs the connection.
            EXPECT_FALSE(a->isEnabled()) << m.id;
            EXPECT_EQ(a->statusTip(), m.tip) << m.id;
            EXPECT_EQ(a->toolTip(), m.tip) << m.id;
        }
        // Items with their window carry no such tip.
        for (int id : {cmd::kNew, cmd::kConnect, cmd::kDisconnect, cmd::kPort, cmd::kAbout,
                       cmd::kOpenLib, cmd::kVerify, cmd::kRunStop,
                       cmd::kOnlineChangeMode, cmd::kFlashInfo, cmd::kFlashWrite}) {
            EXPECT_EQ(e.window->commandAction(id)->statusTip(), "") << id;
        }
        // The segment editor is there: the frame list needs no tip.
        EXPECT_EQ(e.window->form().frameList->toolTip(), "");
        // Commands of missing windows do nothing even when run directly.
        for (const MissingItem& m : kMissing) {
            // command() takes no account of greyed items, so the check for a missing window has to
            // be made on this way as well.
            e.window->command(m.id);
        }
        EXPECT_TRUE(e.dialogs.calls.empty()) << testing::PrintToString(e.dialogs.calls);
    }

    // As built every window is there: no tips, the menu rules alone decide.
    Editor built(true, Standing::Connected);
    for (const MissingItem& m : kMissing) {
        EXPECT_EQ(built.window->commandAction(m.id)->statusTip(), "") << m.id;
        // The same three items are enabled here, which shows that it was the missing windows that
        // greyed them in the connected state above.
        EXPECT_TRUE(built.window->commandAction(m.id)->isEnabled()) << m.id;
    }
    EXPECT_EQ(built.window->form().frameList->toolTip(), "");
}

// What a greyed item says while its window is missing, for every window a build may lack.
TEST(MenuWalkTest, TheTipOfAMissingWindowNamesIt) {
    // Covers the windows that no menu test above takes away. The text is asked for directly, so no
    // editor is needed.
    const std::pair<EditorWindow, const char*> tips[] = {
        {EditorWindow::LibraryOpen, "Not available yet: this version has no library file chooser."},
        {EditorWindow::ReadWrite, "Not available yet: this version has no Read/Write window."},
        {EditorWindow::Verify, "Not available yet: this version has no Verify window."},
        {EditorWindow::RunStop, "Not available yet: this version has no Run/Stop window."},
        {EditorWindow::OperationMode,
         "Not available yet: this version has no operation mode window."},
        {EditorWindow::SystemInfo,
         "Not available yet: this version has no flash memory information window."},
        {EditorWindow::LibraryWrite,
         "Not available yet: this version has no library write window."},
        {EditorWindow::ReceiveMonitor, "Not available yet: this version has no receive monitor."},
        {EditorWindow::SendMonitor, "Not available yet: this version has no send monitor."},
        {EditorWindow::SegmentEditor, "Not available yet: this version has no segment editor."},
    };
    for (const auto& [window, tip] : tips) {
        EXPECT_EQ(missingWindowTip(window), tip);
    }
}

TEST(MenuWalkTest, TheOpenMenuShowsTheTipOfAGreyedItem) {
    Editor e(true, Standing::NotConnected);
    e.dialogs.missing = {EditorWindow::LibraryOpen};
    // Given to the window again so that it looks at the missing set, which was empty when the
    // constructor did this.
    e.window->setDialogs(&e.dialogs);
    QMenu* file = e.window->form().menuFile;
    QAction* openLib = e.window->commandAction(cmd::kOpenLib);
    // popup() returns at once, where exec() would block, so the test can go on while the menu is
    // open.
    file->popup(e.window->mapToGlobal(QPoint(0, 0)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
    // The geometry is in the menu's own coordinates. The help event needs that point and the same
    // one on the screen.
    const QPoint at = file->actionGeometry(openLib).center();
    QHelpEvent help(QEvent::ToolTip, at, file->mapToGlobal(at));
    // Sent directly to avoid waiting for the mouse to rest on the item, and handled before the
    // call returns. A QMenu shows no tool tips for its items by default, so having set the text on
    // the action does not prove that the user sees it.
    QApplication::sendEvent(file, &help);
    EXPECT_EQ(QToolTip::text(), "Not available yet: this version has no library file chooser.");
    // The tool tip is shared by the whole application and is hidden here so that it does not reach
    // a later test.
    QToolTip::hideText();
    file->close();
}

TEST(MenuWalkTest, WithoutTheSegmentEditorTheFrameListSaysWhy) {
    Editor e(true, Standing::NotConnected);
    e.dialogs.missing = {EditorWindow::SegmentEditor};
    e.window->setDialogs(&e.dialogs);
    // The frame list says why Enter and a double-click open no editor.
    EXPECT_EQ(e.window->form().frameList->toolTip(),
              "Not available yet: this version has no segment editor.");
}

TEST(MenuWalkTest, EnterWithoutTheSegmentEditorStillShowsTheRecord) {
    Editor e(true, Standing::NotConnected);
    e.dialogs.missing = {EditorWindow::SegmentEditor};
    e.window->setDialogs(&e.dialogs);
    // Set directly in the document, so the list line still lacks the name. That it reads "4 FOUR"
    // afterwards shows that Enter refreshed the line.
    e.state.docs.working.record(4).setName("FOUR");
    e.window->form().frameList->setCurrentRow(4);
    e.window->form().frameList->setFocus();
    e.window->command(cmd::kEnter);
    // No editor is opened, but the rest of the command still takes place: the line is refreshed,
    // the row stays selected and the summary shows the record.
    EXPECT_TRUE(e.dialogs.calls.empty());
    EXPECT_EQ(e.window->form().frameList->item(4)->text(), "4 FOUR");
    EXPECT_EQ(e.window->selectedFrame(), 4);
    EXPECT_EQ(e.window->form().txRxLabel->text(), "Tx/Rx: Send");
}

}  // namespace
}  // namespace tarn::test
