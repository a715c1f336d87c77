// Editing frames from the main window: the segment editor opened from the frame list, the
// list and summary after it closes, the keys inside its modal windows, and Undo and Redo of
// frame changes.

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "document/frame_file.h"
#include "editing/bcc_dialog.h"
#include "editing/control_names.h"
#include "editing/frame_layout.h"
#include "editing/segment_editor_dialog.h"
#include "editor_fixture.h"
#include "ui_BCCSET.h"
#include "ui_SgEditor.h"

namespace tarn::test {
namespace {

class FrameEditingTest : public EditorTest {
  protected:
    // Starts on a frame file whose records 1 and 2 are defined; record 1 names record 2 as
    // its immediate response.
    void startOnFile() {
        Documents source;
        resetDocument(source);
        RecordView one = source.saved.record(1);
        one.setName("POLL");
        one.setTxRx(2);
        std::ranges::copy(parseHeader("[STX]").bytes, one.header().begin());
        one.setResponseName("ACK");
        RecordView two = source.saved.record(2);
        two.setName("ACK");
        std::ranges::copy(parseHeader("[ACK]").bytes, two.header().begin());
        path = scratch("frames.frm");
        writeFrameFile(path, source.saved, 232);
        writeHistory(path);
        start();
        activate();
    }
    // The main window's keys, as the user presses them with the frame list focused.
    void pressOnList(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(form().frameList, key, mods);
    }
    void deleteLine(int row) {
        form().frameList->setCurrentRow(row);
        form().frameList->setFocus();
        pressOnList(Qt::Key_Delete);
    }
    QString line(int row) { return form().frameList->item(row)->text(); }
    QAction* undo() { return window->commandAction(cmd::kUndo); }
    QAction* redo() { return window->commandAction(cmd::kRedo); }

    QString path;
};

TEST_F(FrameEditingTest, EnterOpensTheEditorAndTheListAndSummaryFollowItsOk) {
    start();
    activate();
    form().frameList->setCurrentRow(5);
    form().frameList->setFocus();
    QString caption;
    whenModalOpens([&](QWidget* modal) {
        auto* editor = qobject_cast<SegmentEditorDialog*>(modal);
        ASSERT_NE(editor, nullptr);
        caption = editor->windowTitle();
        ::Ui::SgEditor& f = editor->form();
        QTest::keyClicks(f.frameNameEdit, "POLL");
        QTest::keyClicks(f.headerEdit, "[STX][A]");
        f.segment1TypeList->setCurrentIndex(1);
        QTest::keyClicks(f.segment1TextEdit, "0D0A");
        QTest::keyClicks(f.tailEdit, "[ETX][BCC]");
        QTest::keyClick(f.tailEdit, Qt::Key_Return);  // Enter is OK
    });
    pressOnList(Qt::Key_Return);
    EXPECT_EQ(caption, "The 6th Main Frame");
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(line(5), "5 POLL");
    EXPECT_EQ(window->selectedFrame(), 5);
    EXPECT_EQ(window->focusWidget(), form().frameList);
    EXPECT_EQ(form().txRxLabel->text(), "Tx/Rx: Send");
    EXPECT_EQ(form().headerLabel->text(), "Header:[STX][A]");
    EXPECT_EQ(form().sg1Label->text(), "SG1: constant");
    EXPECT_EQ(form().tailLabel->text(), "Tailer:[ETX][BCC]");
    EXPECT_EQ(form().bccLabel->text(), "BCC: Default");
    EXPECT_TRUE(undo()->isEnabled());
}

TEST_F(FrameEditingTest, ADoubleClickOnALineOpensTheEditorOnIt) {
    startOnFile();
    QListWidget* list = form().frameList;
    QString caption;
    QString name;
    whenModalOpens([&](QWidget* modal) {
        auto* editor = qobject_cast<SegmentEditorDialog*>(modal);
        ASSERT_NE(editor, nullptr);
        caption = editor->windowTitle();
        name = editor->form().frameNameEdit->text();
        editor->form().cancelButton->click();
    });
    const QRect line = list->visualItemRect(list->item(2));
    // A double-click as the mouse gives it: a click, then the second press that doubles it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, line.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, line.center());
    EXPECT_EQ(caption, "The 3rd Main Frame");
    EXPECT_EQ(name, "ACK");
    EXPECT_EQ(window->selectedFrame(), 2);
    EXPECT_FALSE(undo()->isEnabled());
}

TEST_F(FrameEditingTest, CancelShowsTheRecordAsItIsAndIsNoStep) {
    start();
    activate();
    state.docs.working.record(7).setName("SEVEN");  // not yet shown by the list
    form().frameList->setCurrentRow(7);
    form().frameList->setFocus();
    whenModalOpens([](QWidget* modal) {
        auto* editor = qobject_cast<SegmentEditorDialog*>(modal);
        QTest::keyClicks(editor->form().frameNameEdit, "X");
        QTest::keyClick(editor->form().frameNameEdit, Qt::Key_Escape);  // Escape is Cancel
    });
    pressOnList(Qt::Key_Return);
    EXPECT_EQ(state.docs.working.record(7).name(), "SEVEN");
    EXPECT_EQ(line(7), "7 SEVEN");
    EXPECT_FALSE(undo()->isEnabled());
}

TEST_F(FrameEditingTest, TheMainWindowsKeysDoNotReachIntoTheEditor) {
    startOnFile();
    deleteLine(2);  // a step the main window's Ctrl+Z would undo
    form().frameList->setCurrentRow(1);
    form().frameList->setFocus();
    // The names of the controls that had the focus (the windows are gone afterwards).
    struct Seen {
        QString afterTab;
        QString afterBacktab;
        QString afterDelete;
        QString afterUndo;
        QString inBccAfterTab;
        bool bccClosedAlone = false;
    } seen;
    auto focused = [](QWidget* window) {
        return window->focusWidget() ? window->focusWidget()->objectName() : QString("none");
    };
    auto inBcc = [&](QWidget* modal) {
        auto* bcc = qobject_cast<BccDialog*>(modal);
        ASSERT_NE(bcc, nullptr);
        // On a real display the dialog becomes the active window a moment after it shows;
        // a focus set before that is lost when it does.
        bcc->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(bcc));
        bcc->form().asciiRadio->setFocus();
        // The window system's own focus events may still be on their way; the Tab goes once
        // the radio button holds the focus.
        EXPECT_TRUE(QTest::qWaitFor([&] { return bcc->form().asciiRadio->hasFocus(); }));
        QTest::qWait(20);
        EXPECT_EQ(focused(bcc), "asciiRadio");
        QTest::keyClick(bcc->form().asciiRadio, Qt::Key_Tab);
        seen.inBccAfterTab = focused(bcc);
        QTest::keyClick(bcc->focusWidget(), Qt::Key_Escape);
        seen.bccClosedAlone = !bcc->isVisible();
    };
    whenModalOpens([&](QWidget* modal) {
        auto* editor = qobject_cast<SegmentEditorDialog*>(modal);
        ASSERT_NE(editor, nullptr);
        ::Ui::SgEditor& f = editor->form();
        // Tab moves between the editor's controls, not round the main window's ring.
        f.frameNameEdit->setFocus();
        QTest::keyClick(f.frameNameEdit, Qt::Key_Tab);
        seen.afterTab = focused(editor);
        QTest::keyClick(editor->focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        seen.afterBacktab = focused(editor);
        // Delete deletes a character, not the frame.
        f.frameNameEdit->end(false);  // Tab selected the whole text
        QTest::keyClicks(f.frameNameEdit, "AB");
        f.frameNameEdit->setCursorPosition(4);  // "POLL|AB"
        QTest::keyClick(f.frameNameEdit, Qt::Key_Delete);
        seen.afterDelete = f.frameNameEdit->text();
        // Ctrl+Z is the box's own undo, not the main window's.
        QTest::keyClick(f.frameNameEdit, Qt::Key_Z, Qt::ControlModifier);
        seen.afterUndo = f.frameNameEdit->text();
        // The BCC dialog's keys are its own too; Escape closes only it.
        QTest::keyClicks(f.tailEdit, "[ETX][BCC]");
        whenModalOpens(inBcc);
        f.bccSettingButton->click();
        EXPECT_TRUE(editor->isVisible());
        QTest::keyClick(f.frameNameEdit, Qt::Key_Escape);
    });
    pressOnList(Qt::Key_Return);
    EXPECT_EQ(seen.afterTab, "txRxList");
    EXPECT_EQ(seen.afterBacktab, "frameNameEdit");
    EXPECT_EQ(seen.afterDelete, "POLLB");
    EXPECT_EQ(seen.afterUndo, "POLLAB");
    EXPECT_EQ(seen.inBccAfterTab, "ruleDefaultRadio");
    EXPECT_TRUE(seen.bccClosedAlone);
    EXPECT_EQ(beeps, 0);
    EXPECT_EQ(state.docs.working.record(1).name(), "POLL");
    EXPECT_EQ(line(1), "1 POLL");
    EXPECT_EQ(line(2), "2 ");  // not undone
    EXPECT_TRUE(undo()->isEnabled());
}

TEST_F(FrameEditingTest, AFailedStoreKeepsTheEditorOpenUntilCancelled) {
    start();
    activate();
    form().frameList->setCurrentRow(0);
    form().frameList->setFocus();
    bool stillOpen = false;
    whenModalOpens([&](QWidget* modal) {
        auto* editor = qobject_cast<SegmentEditorDialog*>(modal);
        QTest::keyClick(editor->form().frameNameEdit, Qt::Key_Return);  // no name
        stillOpen = editor->isVisible();
        editor->reject();
    });
    pressOnList(Qt::Key_Return);
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Frame Name is not defined.");
    EXPECT_EQ(ui.messages[0].caption, "Input Error");
    EXPECT_EQ(line(0), "0 ");
}

// Delete clears only the first byte of header and tail; the old frame's other bytes stay in
// the record (files keep them), but the summary and the editor show the record as a new one,
// so a name typed and OK store a frame with nothing in it the user did not type.
TEST_F(FrameEditingTest, ADeletedFrameComesBackAsANewOneWithNoneOfItsOldBytes) {
    startOnFile();
    RecordView two = state.docs.working.record(2);
    std::ranges::copy(parseTail("[ETX][CR][LF]").bytes, two.tail().begin());
    two.slot(0).setKind(SegmentKind::ConstAscii);
    two.slot(0).setText("AB");
    two.slot(0).setSize(2);
    deleteLine(2);
    ASSERT_EQ(two.header()[0], 0);
    EXPECT_EQ(two.tail()[1], '\r');  // the residue is still there, as Delete leaves it
    EXPECT_EQ(form().txRxLabel->text(), "Tx/Rx: Send");
    EXPECT_EQ(form().headerLabel->text(), "Header:");
    EXPECT_EQ(form().sg1Label->text(), "SG1: null");
    EXPECT_EQ(form().tailLabel->text(), "Tailer:");
    EXPECT_EQ(form().bccLabel->text(), "BCC: None");

    struct Seen {
        QString header, tail, txRx, type1;
        bool responseShown = true;
    } seen;
    whenModalOpens([&](QWidget* modal) {
        auto* editor = qobject_cast<SegmentEditorDialog*>(modal);
        ASSERT_NE(editor, nullptr);
        ::Ui::SgEditor& f = editor->form();
        seen = {f.headerEdit->text(), f.tailEdit->text(), f.txRxList->currentText(),
                f.segment1TypeList->currentText(), f.responseEdit->isVisible()};
        QTest::keyClicks(f.frameNameEdit, "AGAIN");
        QTest::keyClick(f.frameNameEdit, Qt::Key_Return);
    });
    pressOnList(Qt::Key_Return);
    EXPECT_EQ(seen.header, "");
    EXPECT_EQ(seen.tail, "");
    EXPECT_EQ(seen.txRx, "Send");
    EXPECT_EQ(seen.type1, "NONE");
    EXPECT_FALSE(seen.responseShown);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(line(2), "2 AGAIN");
    // The stored frame has no byte at all on the line.
    EXPECT_EQ(layoutLine(recordLayout(two)).text, "(no bytes)");
    EXPECT_TRUE(std::ranges::all_of(two.header(), [](auto b) { return b == kListEnd; }));
    EXPECT_TRUE(std::ranges::all_of(two.tail(), [](auto b) { return b == kListEnd; }));
    EXPECT_EQ(form().tailLabel->text(), "Tailer:");
}

TEST_F(FrameEditingTest, UndoAndRedoOfADeleteWithTheirKeys) {
    startOnFile();
    EXPECT_FALSE(undo()->isEnabled());
    EXPECT_FALSE(redo()->isEnabled());

    deleteLine(2);
    EXPECT_EQ(line(2), "2 ");
    EXPECT_TRUE(undo()->isEnabled());
    EXPECT_FALSE(isUnchanged(state.docs));

    form().frameList->setCurrentRow(9);  // Undo shows the record it changed
    pressOnList(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(line(2), "2 ACK");
    EXPECT_EQ(window->selectedFrame(), 2);
    EXPECT_EQ(form().headerLabel->text(), "Header:[ACK]");
    EXPECT_TRUE(isUnchanged(state.docs));  // back to the saved state
    EXPECT_FALSE(undo()->isEnabled());
    EXPECT_TRUE(redo()->isEnabled());

    pressOnList(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(line(2), "2 ");
    EXPECT_EQ(form().headerLabel->text(), "Header:");  // an undefined record, as new
    pressOnList(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(line(2), "2 ACK");
    pressOnList(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(line(2), "2 ");
    EXPECT_FALSE(redo()->isEnabled());

    // From the menu as well.
    undo()->trigger();
    EXPECT_EQ(line(2), "2 ACK");
    redo()->trigger();
    EXPECT_EQ(line(2), "2 ");
}

TEST_F(FrameEditingTest, UndoMendsADeleteThatMadeTheDocumentUnsavable) {
    startOnFile();
    deleteLine(2);  // record 1 names it as its immediate response
    window->command(cmd::kSave);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "Frame for immediate reponse frame is not defined.\nFrame 1 \"POLL\" names \"ACK\" "
              "as its immediate response, and no frame has that name.");
    EXPECT_EQ(ui.messages[0].caption, "Input Error:2th Frame");

    pressOnList(Qt::Key_Z, Qt::ControlModifier);
    window->command(cmd::kSave);
    EXPECT_EQ(ui.messages.size(), 1u);
    Documents back;
    int comPort = 0;
    ASSERT_TRUE(openFrameFileAt(path, back, comPort, ui));
    EXPECT_EQ(back.saved.record(2).name(), "ACK");
    EXPECT_TRUE(isUnchanged(state.docs));
}

TEST_F(FrameEditingTest, EachStoreIsOneStepAndAHundredAndTwentyComeBack) {
    startOnFile();
    int stores = 0;
    dialogs.onEditFrame = [&](int n) {
        state.docs.working.record(n).setName("E" + std::to_string(++stores));
        return true;
    };
    form().frameList->setFocus();
    for (int k = 0; k < 120; ++k) {
        form().frameList->setCurrentRow(k % 5);
        pressOnList(Qt::Key_Return);
    }
    EXPECT_EQ(line(4), "4 E120");
    // An editor closed without a change is no step.
    dialogs.onEditFrame = [](int) { return false; };
    pressOnList(Qt::Key_Return);

    int undone = 0;
    while (undo()->isEnabled()) {
        pressOnList(Qt::Key_Z, Qt::ControlModifier);
        ++undone;
    }
    EXPECT_EQ(undone, 120);
    EXPECT_EQ(line(1), "1 POLL");
    EXPECT_EQ(line(4), "4 ");
    EXPECT_TRUE(isUnchanged(state.docs));
    for (int k = 0; k < 120; ++k) {
        redo()->trigger();
    }
    EXPECT_EQ(line(4), "4 E120");
    EXPECT_FALSE(redo()->isEnabled());
}

TEST_F(FrameEditingTest, ANewOrOpenedDocumentStartsANewHistory) {
    startOnFile();
    deleteLine(1);
    ui.answers = {Answer::No};  // do not save the change
    window->command(cmd::kNew);
    EXPECT_FALSE(undo()->isEnabled());
    EXPECT_FALSE(redo()->isEnabled());

    deleteLine(3);
    undo()->trigger();
    ASSERT_TRUE(redo()->isEnabled());
    files.openChoices = {path};
    window->command(cmd::kOpen);
    EXPECT_EQ(line(1), "1 POLL");
    EXPECT_FALSE(undo()->isEnabled());
    EXPECT_FALSE(redo()->isEnabled());
}

TEST_F(FrameEditingTest, CtrlZInTheInitCommandFieldUndoesItsTyping) {
    startOnFile();
    deleteLine(2);
    form().typeList->setCurrentIndex(1);  // Dial-Up Modem: the field takes input
    ASSERT_TRUE(form().initCommandEdit->isEnabled());
    form().initCommandEdit->setFocus();
    form().initCommandEdit->end(false);
    QTest::keyClicks(form().initCommandEdit, "X");
    QTest::keyClick(form().initCommandEdit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form().initCommandEdit->text(), "ATZ");
    EXPECT_EQ(line(2), "2 ");  // the frame change is still there
    EXPECT_TRUE(undo()->isEnabled());
}

}  // namespace
}  // namespace tarn::test
