// The main window: first run, start-up from the history file, keyboard, frame list and menus.

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QMenu>
#include <QTest>
#include <algorithm>

#include "app/port_dialog.h"
#include "document/history_file.h"
#include "editor_fixture.h"
#include "ui_PORT.h"

namespace tarn::test {
namespace {

using MainWindowTest = EditorTest;

// Copies the entries out in order, so one comparison against a QStringList catches a missing,
// extra, renamed or moved entry at once.
QStringList items(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i) {
        out << box->itemText(i);
    }
    return out;
}

// No history file is written before start(), so this pins the defaults of an untitled document.
// The widgets and the working copy are both checked, because either could drift from the other.
TEST_F(MainWindowTest, FirstRunWindow) {
    start();
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(window->objectName(), "RoDodozi");
    EXPECT_EQ(window->windowTitle(), "Tarn Frame Editor (untitled.frm)");
    EXPECT_TRUE(form().rs232Radio->isChecked());
    EXPECT_FALSE(form().rs422Radio->isChecked());
    EXPECT_EQ(form().stationList->currentText(), "00");
    // The list index is the station number itself, written with two digits; other tests rely on
    // this when they call setCurrentIndex(9) and expect station 9.
    EXPECT_EQ(form().stationList->itemText(31), "31");
    EXPECT_EQ(items(form().typeList),
              QStringList({"Null Modem", "Dial-Up Modem", "Dedicated Modem"}));
    EXPECT_EQ(form().typeList->currentText(), "Null Modem");
    EXPECT_EQ(items(form().baudList),
              QStringList({"300", "600", "1200", "2400", "4800", "9600", "19200", "38400"}));
    EXPECT_EQ(form().baudList->currentText(), "9600");
    EXPECT_EQ(items(form().dataBitsList), QStringList({"7", "8"}));
    EXPECT_EQ(form().dataBitsList->currentText(), "8");
    EXPECT_EQ(items(form().parityList), QStringList({"None", "Odd", "Even"}));
    EXPECT_EQ(form().parityList->currentText(), "None");
    EXPECT_EQ(items(form().stopBitsList), QStringList({"1", "2"}));
    EXPECT_EQ(form().stopBitsList->currentText(), "1");
    EXPECT_FALSE(form().initCommandLabel->isEnabled());
    EXPECT_FALSE(form().initCommandEdit->isEnabled());
    // The command is already filled in although the field is disabled at start, so enabling it
    // later shows usable text rather than an empty line.
    EXPECT_EQ(form().initCommandEdit->text(), "ATZ");
    EXPECT_EQ(form().initCommandEdit->maxLength(), 23);
    EXPECT_TRUE(form().monitor4x32Radio->isChecked());
    EXPECT_FALSE(form().monitor16x20Radio->isChecked());
    ASSERT_EQ(form().frameList->count(), 64);
    for (int i = 0; i < 64; ++i) {
        // A row is the frame number, a space and the name. With an empty name the space stays, so
        // row 0 reads "0 " and not "0".
        EXPECT_EQ(form().frameList->item(i)->text(), QString("%1 ").arg(i));
    }
    EXPECT_TRUE(form().frameList->selectedItems().isEmpty());
    EXPECT_EQ(form().statusLabel->text(), "");
    // Asks the window for its focus widget, not QApplication, because the window has not been
    // activated here and the application-wide focus exists only in an active window.
    EXPECT_EQ(window->focusWidget(), form().stationList);

    // The labels as the pane names them.
    EXPECT_EQ(form().stationLabel->text(), "Station: ");
    EXPECT_EQ(form().typeLabel->text(), "Type: ");
    EXPECT_EQ(form().initCommandLabel->text(), "Init Command:");
    EXPECT_EQ(form().baudLabel->text(), "Baud Rate:");
    EXPECT_EQ(form().dataBitsLabel->text(), "Data Bit: ");
    EXPECT_EQ(form().parityLabel->text(), "Parity: ");
    EXPECT_EQ(form().stopBitsLabel->text(), "Stop Bit: ");
    EXPECT_EQ(form().frameListLabel->text(), "Frame List");
    EXPECT_EQ(form().channelGroup->title(), "Channel");
    EXPECT_EQ(form().basicGroup->title(), "Basic Parameters");
    EXPECT_EQ(form().monitorEntryGroup->title(), "Monitor Entry");
    EXPECT_EQ(form().summaryGroup->title(), "Frame Informations");
    EXPECT_EQ(form().txRxLabel->text(), "Tx/Rx:");
    EXPECT_EQ(form().sg1Label->text(), "SG1:");
    EXPECT_EQ(form().bccLabel->text(), "BCC: ");

    // A new document that nothing has changed.
    EXPECT_TRUE(isUnchanged(state.docs));
    EXPECT_EQ(state.docs.working.serialSettings(), 0x0015);
}

// Controls are found by their dynamic property controlId instead of by member name. Each number
// must belong to exactly one widget: 0 means it was lost in the form, 2 that it was given twice.
// The match must also have an object name.
TEST_F(MainWindowTest, EveryNumberedControlHasItsNumber) {
    start();
    const int numbers[] = {610, 611, 612, 603, 601, 184, 602, 173, 189, 188, 604, 152, 605,
                           153, 606, 154, 613, 155, 175, 172, 174, 608, 167, 609, 168, 169,
                           156, 157, 158, 159, 160, 161, 162, 163, 170, 171, 176};
    for (int n : numbers) {
        int found = 0;
        // findChildren goes down through the group boxes as well. A widget without the property
        // yields an invalid QVariant, which equals none of the numbers.
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (w->property("controlId") == n) {
                ++found;
                EXPECT_FALSE(w->objectName().isEmpty()) << n;
            }
        }
        EXPECT_EQ(found, 1) << n;
    }
    // SG1..SG8 in order of their numbers.
    for (int n = 1; n <= 8; ++n) {
        // The label name is built from n and its number is 155 + n, so sg1Label must carry 156 and
        // sg8Label 163. Swapped labels would pass the uniqueness check above but fail here.
        auto* label = window->findChild<QLabel*>(QString("sg%1Label").arg(n));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->property("controlId").toInt(), 155 + n);
    }
}

// Compares every menu with a table of texts and command numbers, then checks that commandAction()
// finds the very same action from the number.
TEST_F(MainWindowTest, MenuItemsAndNumbers) {
    start();
    EXPECT_EQ(form().RoDodoziMenu->objectName(), "RoDodoziMenu");
    struct Item {
        QMenu* menu;
        QStringList texts;
        QList<int> ids;  // 0 for a separator or submenu
    };
    // texts and ids run in parallel and must have the same length, since one index reads both. A
    // separator has an empty text and id 0; the Flash Memory submenu has its text but also id 0,
    // as it is no command itself.
    const Item menus[] = {
        {form().menuFile,
         {"&New", "&Open...", "&Save", "Save &As...", "", "Export &Wireshark dissector...", "",
          "Open &Lib", "", "E&xit\tAlt-X"},
         {101, 102, 103, 104, 0, 133, 0, 126, 0, 106}},
        {form().menuEdit, {"&Undo", "&Redo"}, {130, 131}},
        {form().menuOnline,
         {"&Connect", "&Disconnect", "&Read", "&Write", "&Verify", "Change &Run/Stop",
          "&Online Change Mode", "", "&Flash Memory"},
         {107, 108, 109, 100, 132, 111, 129, 0, 0}},
        {form().menuFlashMemory, {"&Information", "&Write"}, {127, 128}},
        {form().menuOption, {"&Port"}, {1103}},
        {form().menuMonitor, {"&Receive Frame", "&Send Frame"}, {701, 702}},
        {form().menuHelp, {"Tarn Frame Editor?"}, {114}},
    };
    for (const Item& m : menus) {
        const QList<QAction*> actions = m.menu->actions();
        // This has to be an ASSERT: the loop below indexes the table by the position of the
        // action, and a longer menu would read past its end.
        ASSERT_EQ(actions.size(), m.texts.size()) << m.menu->objectName().toStdString();
        for (qsizetype i = 0; i < actions.size(); ++i) {
            EXPECT_EQ(actions[i]->text(), m.texts[i]);
            if (m.ids[i] != 0) {
                EXPECT_EQ(actions[i]->property("commandId").toInt(), m.ids[i]);
                // Compares pointers, not texts, so a second action created with the same number
                // would not pass.
                EXPECT_EQ(window->commandAction(m.ids[i]), actions[i]);
            }
        }
    }
    QStringList titles;
    for (QAction* a : form().RoDodoziMenu->actions()) {
        titles << a->text();
    }
    EXPECT_EQ(titles, QStringList({"&File", "&Edit", "&Online", "O&ption", "&Monitor", "&Help"}));
    // Undo and Redo carry the keys of other desktops.
    EXPECT_EQ(window->commandAction(130)->shortcuts(),
              QList<QKeySequence>({QKeySequence("Ctrl+Z")}));
    EXPECT_EQ(window->commandAction(131)->shortcuts(),
              QList<QKeySequence>({QKeySequence("Ctrl+Shift+Z"), QKeySequence("Ctrl+Y")}));
    // The submenu stands at position 7 of the Online menu, 8 with Verify after Write.
    EXPECT_EQ(form().menuOnline->actions().at(8), form().menuFlashMemory->menuAction());
}

// Checks the enabled state of the menu commands for one combination of two independent conditions:
// whether a connection exists and whether a library has been loaded. Connect is the one command
// that is enabled only without a connection.
void expectMenus(MainWindow& w, ::Ui::RoDodozi& f, bool connected, bool flashWrite) {
    EXPECT_EQ(w.commandAction(107)->isEnabled(), !connected);
    // 112 and 113 are in none of the menus that MenuItemsAndNumbers lists, yet commandAction()
    // must return an action for them, because the result is dereferenced here.
    for (int id : {108, 109, 100, 111, 112, 113, 129, 701}) {
        EXPECT_EQ(w.commandAction(id)->isEnabled(), connected) << id;
    }
    EXPECT_EQ(f.menuFlashMemory->menuAction()->isEnabled(), connected);
    // Information keeps its own action enabled even without a connection; what puts it out of
    // reach then is the disabled submenu entry checked just above.
    EXPECT_TRUE(w.commandAction(127)->isEnabled());
    EXPECT_EQ(w.commandAction(128)->isEnabled(), flashWrite);
    for (int id : {101, 102, 103, 104, 126, 106, 1103, 702, 114}) {
        EXPECT_TRUE(w.commandAction(id)->isEnabled()) << id;
    }
}

TEST_F(MainWindowTest, MenuStatesAtStartAndWithALibrary) {
    start();
    expectMenus(*window, form(), false, false);

    // Open Lib that fails leaves Flash Write greyed; a success enables it for good.
    bool loads = false;
    dialogs.onOpenLibrary = [&] { return loads; };
    window->command(126);
    expectMenus(*window, form(), false, false);
    loads = true;
    window->command(126);
    expectMenus(*window, form(), false, true);
    // Sets the menus directly, without a connection. Going to connected and back shows that a
    // disconnect greys the online commands again but leaves Flash Write enabled.
    window->setConnectedMenus(true);
    expectMenus(*window, form(), true, true);
    window->setConnectedMenus(false);
    expectMenus(*window, form(), false, true);
}

// Sends the commands straight to the window. Several of them, such as 109 and 100, are greyed
// without a connection, so this shows that command() dispatches by number and does not look at the
// enabled state of the action.
TEST_F(MainWindowTest, LaterDialogsAreReachedThroughTheirCommands) {
    start();
    QStringList opened;
    StandInDialogs& d = dialogs;
    d.onRead = [&] {
        opened << "read";
        return false;
    };
    d.onWrite = [&] { opened << "write"; };
    d.onRunStop = [&] { opened << "runStop"; };
    d.onChangeMode = [&] { opened << "mode"; };
    d.onSystemInfo = [&] { opened << "info"; };
    d.onWriteLibrary = [&] { opened << "lib"; };
    d.onReceiveMonitor = [&] { opened << "receive"; };
    d.onSendMonitor = [&] { opened << "send"; };
    // The first eight numbers open one dialog each, in the order expected below. 112, 113 and 999
    // come last and must add nothing to the list.
    for (int id : {109, 100, 111, 129, 127, 128, 701, 702, 112, 113, 999}) {
        window->command(id);
    }
    EXPECT_EQ(opened,
              QStringList({"read", "write", "runStop", "mode", "info", "lib", "receive", "send"}));
}

TEST_F(MainWindowTest, ReadAndWriteTakeThePaneFirst) {
    start();
    form().stationList->setCurrentIndex(9);
    int stationSeen = -1;
    dialogs.onWrite = [&] { stationSeen = state.docs.working.station(); };
    window->command(100);
    EXPECT_EQ(stationSeen, 9);

    // A read replaces the working copy; the window shows it afterwards.
    dialogs.onRead = [&] {
        state.docs.working.setStation(21);
        state.docs.working.setChannel(422);
        state.docs.working.record(5).setName("READ");
        return true;
    };
    window->command(109);
    EXPECT_EQ(form().stationList->currentText(), "21");
    EXPECT_TRUE(form().rs422Radio->isChecked());
    EXPECT_EQ(form().frameList->item(5)->text(), "5 READ");
}

// The frame file and the history that names it must both exist before start(), since start-up is
// when they are read.
TEST_F(MainWindowTest, StartsWithTheLastFrameFile) {
    Documents source;
    resetDocument(source);
    source.saved.setStation(12);
    source.saved.record(3).setName("REPLY");
    const QString path = scratch("last.frm");
    // The stored value combines channel and port: 4640 is 232 * 20 and must come back as channel
    // 232 with comPort 2. Ports count from 0, so 2 is the radio for COM3.
    writeFrameFile(path, source.saved, 4640);  // 232 saved with COM3
    writeHistory(path);
    start();
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(window->windowTitle(), "Tarn Frame Editor (" + path + ")");
    EXPECT_EQ(form().stationList->currentText(), "12");
    EXPECT_EQ(form().frameList->item(3)->text(), "3 REPLY");
    EXPECT_EQ(state.comPort, 2);
    EXPECT_EQ(state.docs.working.channel(), 232);

    // The COM port the file was saved with shows in the Port dialog.
    bool seen = false;
    // The hook is installed before the command because the dialog is modal and the checks must run
    // while it is open; the hook also has to close it. ASSERT_NE leaves only the lambda, so seen
    // tells the test that the checks were reached.
    whenModalOpens([&](QWidget* modal) {
        auto* port = qobject_cast<PortDialog*>(modal);
        ASSERT_NE(port, nullptr);
        EXPECT_EQ(port->windowTitle(), "COM Port Selection");
        EXPECT_FALSE(port->form().com1Radio->isChecked());
        EXPECT_TRUE(port->form().com3Radio->isChecked());
        EXPECT_TRUE(port->form().singleRadio->isChecked());
        seen = true;
        port->reject();
    });
    window->command(1103);
    EXPECT_TRUE(seen);
}

TEST_F(MainWindowTest, LastFrameFileMissing) {
    // The history names a file that was never created. Start-up must report it once, fall back to
    // an untitled document and clear the path in the state, so that the missing file is no longer
    // the current one.
    writeHistory(scratch("gone.frm"));
    start();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0],
              (RecordedMessage{"Can't open the frame file.\n" + scratch("gone.frm").toStdString() +
                                   ": No such file or directory",
                               "File Open Error", Icon::Warning, Buttons::Ok}));
    EXPECT_EQ(window->windowTitle(), "Tarn Frame Editor (untitled.frm)");
    EXPECT_EQ(state.history.path(), "");
    EXPECT_EQ(form().typeList->currentText(), "Null Modem");
}

TEST_F(MainWindowTest, TabRingAndBeep) {
    start();
    activate();
    form().stationList->setFocus();
    // The expected stops after the station list, which is also the last entry, so a full round
    // ends where it began. Both radios of a pair are stops, the unchecked one included.
    const QWidget* ring[] = {form().typeList,          form().baudList,     form().dataBitsList,
                             form().parityList,        form().stopBitsList, form().monitor4x32Radio,
                             form().monitor16x20Radio, form().rs232Radio,   form().rs422Radio,
                             form().frameList,         form().stationList};
    for (const QWidget* next : ring) {
        press(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
    }
    EXPECT_EQ(beeps, 0);
    // Focus passing over the radios checks none of them.
    EXPECT_TRUE(form().monitor4x32Radio->isChecked());
    EXPECT_FALSE(form().monitor16x20Radio->isChecked());
    EXPECT_TRUE(form().rs232Radio->isChecked());
    EXPECT_FALSE(form().rs422Radio->isChecked());
    EXPECT_EQ(state.docs.working.channel(), 232);

    // The init command field is outside the ring: a beep, and the focus stays.
    form().initCommandEdit->setEnabled(true);
    // The field is disabled at start and Qt gives no focus to a disabled widget, hence the
    // setEnabled(true) first.
    form().initCommandEdit->setFocus();
    press(Qt::Key_Tab);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(QApplication::focusWidget(), form().initCommandEdit);

    // Shift+Tab walks the ring backwards, around its start too; off the ring it beeps.
    for (Qt::Key key : {Qt::Key_Backtab, Qt::Key_Tab}) {
        // Shift+Tab can arrive as Key_Backtab or as Key_Tab with the Shift modifier, so the whole
        // round is walked once with each. The trace names the variant in a failure.
        SCOPED_TRACE(key == Qt::Key_Backtab ? "Backtab" : "Tab with Shift");
        form().stationList->setFocus();
        // The ring's last entry is the station list itself: backwards from it.
        for (auto it = std::next(std::rbegin(ring)); it != std::rend(ring); ++it) {
            // The walk starts on the station list, so the first stop expected is the frame list
            // and the last one in this loop is the type list.
            press(key, Qt::ShiftModifier);
            EXPECT_EQ(QApplication::focusWidget(), *it) << (*it)->objectName().toStdString();
        }
        // One more step back from the type list has to wrap round to the station list.
        press(key, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), form().stationList);
    }
    // Still the single beep from the init command field: neither backward round added one.
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(form().rs232Radio->isChecked());
    EXPECT_TRUE(form().monitor4x32Radio->isChecked());
    form().initCommandEdit->setFocus();
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(QApplication::focusWidget(), form().initCommandEdit);

    // Other backward Tabs are no navigation of this window.
    form().baudList->setFocus();
    press(Qt::Key_Backtab, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), form().baudList);
    EXPECT_EQ(beeps, 2);
}

TEST_F(MainWindowTest, EnterWithoutSelectionEditsRecordZero) {
    start();
    activate();
    std::vector<int> edited;
    dialogs.onEditFrame = [&](int n) {
        edited.push_back(n);
        state.docs.working.record(n).setName("FIRST");
        return true;
    };
    form().frameList->setFocus();
    press(Qt::Key_Return);
    ASSERT_EQ(edited, std::vector<int>({0}));
    EXPECT_EQ(form().frameList->item(0)->text(), "0 FIRST");
    EXPECT_EQ(window->selectedFrame(), 0);
    EXPECT_EQ(QApplication::focusWidget(), form().frameList);
    EXPECT_EQ(form().txRxLabel->text(), "Tx/Rx: Send");
    EXPECT_EQ(form().sg1Label->text(), "SG1: null");

    // With a selection, that line; the keypad Enter is the same key.
    form().frameList->setCurrentRow(6);
    // Qt reports the keypad key as Key_Enter and the main one as Key_Return, so a handler that
    // tests only one of them would fail here.
    press(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(edited, std::vector<int>({0, 6}));
    EXPECT_EQ(window->selectedFrame(), 6);
}

TEST_F(MainWindowTest, EnterElsewhereDoesNothing) {
    start();
    activate();
    int edits = 0;
    // Counts the call and returns true in one expression, since the incremented counter is above
    // 0.
    dialogs.onEditFrame = [&](int) { return ++edits > 0; };
    form().stationList->setFocus();
    press(Qt::Key_Return);
    EXPECT_EQ(edits, 0);
    EXPECT_EQ(QApplication::focusWidget(), form().stationList);
}

TEST_F(MainWindowTest, EnterOpensTheMenuReachedByTheKeyboard) {
    start();
    activate();
    int edits = 0;
    dialogs.onEditFrame = [&](int) { return ++edits > 0; };
    form().frameList->setFocus();
    // Alt alone puts the menu bar in keyboard mode on the File menu.
    QTest::keyPress(form().frameList, Qt::Key_Alt, Qt::AltModifier);
    // Pressing and releasing Alt with no key in between is what moves the focus from the frame
    // list to the menu bar.
    QTest::keyRelease(form().frameList, Qt::Key_Alt);
    ASSERT_EQ(QApplication::focusWidget(), form().RoDodoziMenu);
    // The frame list had the focus just before. Enter must now open the File menu and must not be
    // taken as the edit key of the list.
    press(Qt::Key_Return);
    EXPECT_EQ(QApplication::activePopupWidget(), form().menuFile);
    EXPECT_EQ(edits, 0);
    // Closes the popup so that it does not stay open, holding the keyboard, when the test ends.
    form().menuFile->close();
}

TEST_F(MainWindowTest, DoubleClickEditsThatLine) {
    start();
    std::vector<int> edited;
    dialogs.onEditFrame = [&](int n) {
        edited.push_back(n);
        return false;
    };
    // Emits the signal directly, so the test does not depend on the row being scrolled into view.
    // The edit returns false, yet the row must still become the selected one.
    emit form().frameList->itemDoubleClicked(form().frameList->item(12));
    EXPECT_EQ(edited, std::vector<int>({12}));
    EXPECT_EQ(window->selectedFrame(), 12);
}

TEST_F(MainWindowTest, DeleteClearsTheSelectedFrame) {
    Documents source;
    resetDocument(source);
    source.saved.record(3).setName("GONE");
    source.saved.record(3).header()[0] = 2;
    source.saved.record(3).header()[1] = 'A';
    const QString path = scratch("frames.frm");
    writeFrameFile(path, source.saved, 232);
    writeHistory(path);
    start();
    activate();

    form().frameList->setFocus();
    press(Qt::Key_Delete);  // no selection: nothing
    EXPECT_EQ(form().frameList->item(3)->text(), "3 GONE");

    form().frameList->setCurrentRow(3);
    press(Qt::Key_Delete);
    EXPECT_EQ(form().frameList->item(3)->text(), "3 ");
    EXPECT_EQ(state.docs.working.record(3).name(), "");
    // Deleting empties the name and sets the first header byte to 0, but leaves the rest in place:
    // the second byte is still 'A'. Wiping the whole record would break this expectation.
    EXPECT_EQ(state.docs.working.record(3).header()[0], 0);
    EXPECT_EQ(state.docs.working.record(3).header()[1], 'A');
    EXPECT_EQ(window->selectedFrame(), 3);
    EXPECT_EQ(QApplication::focusWidget(), form().frameList);
    EXPECT_FALSE(isUnchanged(state.docs));
    EXPECT_TRUE(ui.messages.empty());  // no confirmation
}

TEST_F(MainWindowTest, DeleteInTheInitCommandFieldDoesNothing) {
    start();
    activate();
    state.docs.working.record(2).setName("KEEP");
    // A frame is selected on purpose: if the key were handled as the frame list's Delete, record 2
    // would lose its name.
    form().frameList->setCurrentRow(2);
    form().initCommandEdit->setEnabled(true);
    form().initCommandEdit->setFocus();
    // With the cursor at the start there is a character to its right, so an unchanged "ATZ" proves
    // the key was ignored. At the end of the text Delete would have nothing to remove anyway.
    form().initCommandEdit->setCursorPosition(0);
    press(Qt::Key_Delete);
    EXPECT_EQ(form().initCommandEdit->text(), "ATZ");
    EXPECT_EQ(state.docs.working.record(2).name(), "KEEP");
}

TEST_F(MainWindowTest, AltXClosesThroughTheClosingFlow) {
    start();
    activate();
    form().stationList->setCurrentIndex(4);  // a change, so the flow asks
    ui.answers = {Answer::Cancel};
    press(Qt::Key_X, Qt::AltModifier);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Save current file before closing?");
    EXPECT_TRUE(window->isVisible());

    // The item carries the key as its shortcut too; it still asks once, also from the open
    // File menu.
    EXPECT_EQ(window->commandAction(106)->shortcut().toString().toStdString(), "Alt+X");
    form().menuFile->popup(window->mapToGlobal(QPoint(0, 0)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form().menuFile));
    ui.answers = {Answer::Cancel};
    QTest::keyClick(form().menuFile, Qt::Key_X, Qt::AltModifier);
    // The total is 2, one question for each press. A count of 3 would mean that the shortcut and
    // the window's own key handling had both started the closing flow.
    EXPECT_EQ(ui.messages.size(), 2u);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(MainWindowTest, NoClosingWhileAnExchangeRuns) {
    start();
    window->show();
    // Makes the document differ from the saved one, so that an ordinary close would ask. The empty
    // message list then shows that the busy check comes before the question, and the absent
    // history file that nothing was written either.
    form().stationList->setCurrentIndex(4);
    state.linkBusy = true;
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(QFileInfo::exists(scratch("dezi_his.dat")));
    state.linkBusy = false;
    // Once the exchange is over the same close goes through, with No given as the answer to the
    // question about saving.
    ui.answers = {Answer::No};
    EXPECT_TRUE(window->close());
}

TEST_F(MainWindowTest, BeforeItsInitialisationTheWindowDoesNothing) {
    writeHistory(scratch("kept.frm"));
    // Uses create() instead of start(), which leaves the window built but not initialised. In this
    // state commands are ignored, and closing neither asks nor writes the history; otherwise the
    // empty start state would replace the path of the last frame file.
    create();
    window->show();
    int edits = 0;
    dialogs.onEditFrame = [&](int) { return ++edits > 0; };
    window->command(122);
    window->command(101);
    EXPECT_EQ(edits, 0);
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(ui.messages.empty());
    // The history file still names the last frame file.
    HistoryRecord h;
    ASSERT_TRUE(readHistoryFile(h, dir.path()));
    EXPECT_EQ(h.path(), scratch("kept.frm").toStdString());
}

TEST_F(MainWindowTest, NoControlIsClipped) {
    start();
    window->show();
    // Checks the default texts first; the rest of the test fills the labels with long ones and
    // checks again.
    expectNothingClipped(*window);

    // The view writes through to the working copy, which is why the summary shows these values
    // later. Record 63 is used because its number has two digits.
    RecordView r = state.docs.working.record(63);
    r.setName("WWWWWWWWWWWWWWW");
    const std::uint8_t header[] = {2, 3, 4, 6, 21, 1, 5, 7};
    std::copy(std::begin(header), std::end(header), r.header().begin());
    r.tail()[0] = 3;
    // The marker in the tail and the rule set next belong together: with both in place the summary
    // shows the BCC label as "2'S COMPLEMENT".
    r.tail()[1] = kBccMarker;
    r.bcc().setRule(8);
    r.setTxRx(2);
    // The record was changed without the window knowing, so the row text is set by hand. Selecting
    // the row afterwards brings the summary up to date.
    form().frameList->item(63)->setText("63 WWWWWWWWWWWWWWW");
    form().frameList->setCurrentRow(63);
    window->setStatusText("CPU : Redundancy-B");
    form().rs422Radio->click();
    expectNothingClipped(*window);
    // The header summary is cut by length, not at a whole code: bytes 2, 3 and 4 appear as
    // [STX][ETX][EOT], and of the fourth only its opening bracket is left, 16 characters after
    // "Header:".
    EXPECT_EQ(form().headerLabel->text(), "Header:[STX][ETX][EOT][");
    EXPECT_EQ(form().bccLabel->text(), "BCC: 2'S COMPLEMENT");
}

}  // namespace
}  // namespace tarn::test
