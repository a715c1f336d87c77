// The segment editor through its real window: what it shows when it opens, how its controls
// react, "BCC Setting", and "OK" and "Cancel" with what they leave in the working copy.

#include "editing/segment_editor_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>
#include <functional>
#include <map>
#include <memory>

#include "editing/bcc_dialog.h"
#include "editing/control_names.h"
#include "support/modal_dialogs.h"
#include "support/recording_ui.h"
#include "ui_BCCSET.h"
#include "ui_SgEditor.h"

namespace tarn {
namespace {

using test::RecordedMessage;
using test::RecordingUi;

// Gives the text without markup, with the lines of the view separated by \n, as the expected texts
// below have them.
QString plain(const QTextEdit* view) {
    return view->toPlainText();
}

// Everything a user sees of the editor's controls, to tell that nothing moved.
std::map<QString, QString> controlsShown(QWidget& window) {
    // Keyed by object name, so two controls of the same name would overwrite each other. Line
    // edits, lists and radio buttons are taken; the layout and warning views fall under the
    // continue below.
    std::map<QString, QString> out;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        QString v;
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            v = "edit " + e->text();
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            v = "list " + QString::number(c->currentIndex());
        } else if (auto* r = qobject_cast<QRadioButton*>(w)) {
            v = "radio " + r->text() + (r->isChecked() ? " checked" : "");
        } else {
            continue;
        }
        // isVisibleTo asks whether the control would show if the window did, so a hidden box is
        // marked whether or not the window itself is on the screen.
        out[w->objectName()] = v + (w->isVisibleTo(&window) ? "" : " hidden");
    }
    return out;
}

class SegmentEditorWindowTest : public ::testing::Test {
  public:
    // Public because the failing-check cases reach the fixture through a reference. It resets the
    // documents but neither the recorded messages nor the editor, so a test that runs several
    // cases clears the messages itself.
    void SetUp() override {
        resetDocument(docs);
        copySavedToWorking(docs);
    }

    // The record has to be filled before this call, as the controls are loaded from it. Opening
    // again replaces the earlier dialog, and with it the form and widgets that f() and seg() gave
    // out. The window is shown without blocking, so the test goes on and can click OK itself.
    SegmentEditorDialog& open(int index = 5) {
        editor = std::make_unique<SegmentEditorDialog>(nullptr, docs.working, index, ui);
        editor->show();
        return *editor;
    }
    ::Ui::SgEditor& f() { return editor->form(); }
    // n counts from 1, as the group titles do, while the record's slots count from 0.
    SegmentEditorDialog::SegmentWidgets seg(int n) { return editor->segment(n); }

    // As the user chooses an entry of a list.
    static void choose(QComboBox* list, int position) { list->setCurrentIndex(position); }
    // Replaces what the box holds. The text goes in as key presses, so the length limit and the
    // reactions to each change take part as they do for a user.
    static void type(QLineEdit* box, const QString& text) {
        box->clear();
        QTest::keyClicks(box, text);
    }
    void setConst(int n, const QString& text, bool hex) {
        // Position 1 is CONST, with the first radio button for HEX and the second for ASCII. The
        // type is chosen before the text is typed, because a change of type can write a text of
        // its own.
        choose(seg(n).type, 1);
        (hex ? seg(n).first : seg(n).second)->click();
        type(seg(n).text, text);
    }
    void setArray(int n, const QString& name, const QString& size, bool convert) {
        // Position 2 is ARRAY. Choosing it fills in SD or RD, which type() clears again; the first
        // button is Convert, the second None.
        choose(seg(n).type, 2);
        (convert ? seg(n).first : seg(n).second)->click();
        type(seg(n).text, name);
        type(seg(n).size, size);
    }
    // A frame that passes every check: named, sent.
    void named() {
        type(f().frameNameEdit, "FRAME");
        choose(f().txRxList, 0);
    }

    // Declared ahead of editor and so destroyed after it: the dialog is given docs.working and ui,
    // which must be there for as long as it lives.
    Documents docs;
    RecordingUi ui;
    std::unique_ptr<SegmentEditorDialog> editor;
};

TEST_F(SegmentEditorWindowTest, CaptionsByFrameIndex) {
    // The captions count from 1, so index 20 gives 21. The first three get st, nd and rd; the
    // cases expect th from 4 on, 21 included.
    const std::pair<int, const char*> cases[] = {
        {0, "The 1st Main Frame"}, {1, "The 2nd Main Frame"},   {2, "The 3rd Main Frame"},
        {3, "The 4th Main Frame"}, {20, "The 21th Main Frame"}, {63, "The 64th Main Frame"}};
    for (const auto& [index, caption] : cases) {
        EXPECT_EQ(open(index).windowTitle(), caption);
    }
}

TEST_F(SegmentEditorWindowTest, ANewRecordOpens) {
    // A new record has no name and the direction Send, which hides the response. The eight
    // segments are NONE and hide their controls, though the first radio button of each pair is
    // already checked, and a later choice of type starts from that.
    open();
    EXPECT_EQ(f().txRxList->currentText(), "Send");
    EXPECT_EQ(f().txRxList->count(), 2);
    EXPECT_EQ(f().txRxList->itemText(1), "Receive");
    EXPECT_FALSE(f().responseLabel->isVisible());
    EXPECT_FALSE(f().responseEdit->isVisible());
    EXPECT_EQ(f().headerEdit->text(), "");
    EXPECT_EQ(f().tailEdit->text(), "");
    EXPECT_EQ(f().frameNameEdit->text(), "");
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(seg(n).group->title(), QString("Segment %1").arg(n));
        EXPECT_EQ(seg(n).type->currentText(), "NONE");
        EXPECT_EQ(seg(n).type->count(), 3);
        EXPECT_EQ(seg(n).type->itemText(1), "CONST");
        EXPECT_EQ(seg(n).type->itemText(2), "ARRAY");
        EXPECT_FALSE(seg(n).text->isVisible());
        EXPECT_FALSE(seg(n).first->isVisible());
        EXPECT_FALSE(seg(n).second->isVisible());
        EXPECT_FALSE(seg(n).sizeLabel->isVisible());
        EXPECT_FALSE(seg(n).size->isVisible());
        EXPECT_TRUE(seg(n).first->isChecked());
        EXPECT_FALSE(seg(n).second->isChecked());
    }
    // The empty frame is laid out without a problem; the second line comes from the checks that OK
    // makes.
    EXPECT_EQ(plain(f().layoutView), "(no bytes)\nOK refuses: Frame Name is not defined.");
    EXPECT_EQ(plain(f().warningsView), "");
    // focusWidget() of the dialog names the child that has the focus within it, even while the
    // window is not the active one.
    EXPECT_EQ(editor->focusWidget(), f().frameNameEdit);
}

TEST_F(SegmentEditorWindowTest, EveryControlHasItsNameAndTextLimit) {
    open();
    // 40 is room for eight names of five characters such as [STX], 62 for 31 bytes as pairs of hex
    // digits, and 3 for a size up to 255. An array name may have 31 characters, fewer than the box
    // takes, so that limit is left to OK.
    const std::pair<const char*, int> boxes[] = {{"frameNameEdit", 15},    {"headerEdit", 40},
                                                 {"responseEdit", 15},     {"tailEdit", 40},
                                                 {"segment1TextEdit", 62}, {"segment8TextEdit", 62},
                                                 {"segment1SizeEdit", 3},  {"segment8SizeEdit", 3}};
    for (const auto& [name, limit] : boxes) {
        auto* box = editor->findChild<QLineEdit*>(name);
        ASSERT_NE(box, nullptr) << name;
        EXPECT_EQ(box->maxLength(), limit) << name;
    }
    for (const char* name : {"txRxList", "segment4TypeList"}) {
        EXPECT_NE(editor->findChild<QComboBox*>(name), nullptr) << name;
    }
    for (const char* name : {"segment2FirstRadio", "segment7SecondRadio"}) {
        EXPECT_NE(editor->findChild<QRadioButton*>(name), nullptr) << name;
    }
    for (const char* name : {"layoutView", "warningsView"}) {
        auto* view = editor->findChild<QTextEdit*>(name);
        ASSERT_NE(view, nullptr) << name;
        EXPECT_TRUE(view->isReadOnly()) << name;
    }
    for (const char* name : {"bccSettingButton", "okButton", "cancelButton"}) {
        EXPECT_NE(editor->findChild<QPushButton*>(name), nullptr) << name;
    }
    for (const char* name : {"frameNameLabel", "txRxLabel", "headerLabel", "responseLabel",
                             "tailLabel", "segment3SizeLabel"}) {
        EXPECT_NE(editor->findChild<QLabel*>(name), nullptr) << name;
    }
    // Only characters that have a byte in the document's texts are taken.
    for (const char* typed : {"A", "€", "é"}) {
        // The event carries the character as its text and Key_unknown as its key, so the box
        // judges the character itself. € must be dropped while é is taken, which leaves Aé.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8(typed));
        QApplication::sendEvent(f().frameNameEdit, &key);
    }
    EXPECT_EQ(f().frameNameEdit->text(), QString::fromUtf8("Aé"));
    EXPECT_EQ(f().frameNameLabel->text(), "Frame Name:");
    EXPECT_EQ(f().responseLabel->text(), "Immediate Response:");
    EXPECT_EQ(f().bccSettingButton->text(), "BCC Setting");
    EXPECT_TRUE(f().okButton->isDefault());
    EXPECT_EQ(f().cancelButton->text(), "Cancel");
    // Segments 1 to 4 on the left, 5 to 8 on the right.
    EXPECT_LT(seg(1).group->x(), seg(5).group->x());
    EXPECT_EQ(seg(4).group->x(), seg(1).group->x());
    EXPECT_LT(seg(1).group->y(), seg(4).group->y());
}

TEST_F(SegmentEditorWindowTest, ARecordWithoutDirectionOpensWithTheResponseShown) {
    docs.working.record(5).setName("NODIR");
    // 0 is neither Send nor Receive, so no entry of the list is chosen (index -1). The response is
    // shown in this state too, and a name stored there can be seen.
    docs.working.record(5).setTxRx(0);
    docs.working.record(5).setResponseName("ACK");
    open();
    EXPECT_EQ(f().txRxList->currentIndex(), -1);
    EXPECT_TRUE(f().responseEdit->isVisible());
    EXPECT_TRUE(f().responseLabel->isVisible());
    EXPECT_EQ(f().responseEdit->text(), "ACK");
}

TEST_F(SegmentEditorWindowTest, TxRxShowsAndHidesTheImmediateResponse) {
    open();
    // Position 1 is Receive, 0 is Send. Send hides the box without emptying it, so going back and
    // forth loses no typing.
    choose(f().txRxList, 1);
    EXPECT_TRUE(f().responseEdit->isVisible());
    type(f().responseEdit, "ACK");
    choose(f().txRxList, 0);
    EXPECT_FALSE(f().responseEdit->isVisible());
    EXPECT_EQ(f().responseEdit->text(), "ACK");  // kept while hidden
}

TEST_F(SegmentEditorWindowTest, ConstToArrayUnderReceiveAndBack) {
    open();
    choose(f().txRxList, 1);
    setConst(2, "AB", false);
    EXPECT_EQ(seg(2).first->text(), "HEX");
    EXPECT_EQ(seg(2).second->text(), "ASCII");
    EXPECT_FALSE(seg(2).size->isVisible());

    // CONST to ARRAY replaces the text with the prefix of the direction, here RD for Receive. The
    // radio buttons keep their state and get new captions, so ASCII turns into None, both being
    // the second button.
    choose(seg(2).type, 2);
    EXPECT_EQ(seg(2).text->text(), "RD");
    EXPECT_EQ(seg(2).first->text(), "Convert");
    EXPECT_EQ(seg(2).second->text(), "None");
    EXPECT_TRUE(seg(2).second->isChecked());  // the check state is kept
    EXPECT_FALSE(seg(2).first->isChecked());
    EXPECT_TRUE(seg(2).sizeLabel->isVisible());
    EXPECT_TRUE(seg(2).size->isVisible());
    EXPECT_EQ(seg(2).sizeLabel->text(), "size:");

    // The way back writes no text: RD stays and is now a constant.
    choose(seg(2).type, 1);
    EXPECT_EQ(seg(2).text->text(), "RD");
    EXPECT_EQ(seg(2).first->text(), "HEX");
    EXPECT_TRUE(seg(2).second->isChecked());
    EXPECT_FALSE(seg(2).size->isVisible());

    // Under Send an array is named SD; a typed name is not changed by the direction.
    choose(f().txRxList, 0);
    EXPECT_EQ(seg(2).text->text(), "RD");
    // The prefix depends on the direction at the moment the type is chosen: segment 2 keeps RD,
    // segment 3 gets SD.
    choose(seg(3).type, 2);
    EXPECT_EQ(seg(3).text->text(), "SD");
}

TEST_F(SegmentEditorWindowTest, NoneKeepsTheHiddenTextAndStoresNothingOfIt) {
    open();
    named();
    setConst(1, "AB", false);
    choose(seg(1).type, 0);
    EXPECT_FALSE(seg(1).text->isVisible());
    EXPECT_EQ(seg(1).text->text(), "AB");
    f().okButton->click();
    EXPECT_FALSE(editor->isVisible());
    // Segment 1 is slot(0). The box still held AB when OK was clicked, so an empty text here shows
    // that storing goes by the type.
    ConstSlotView s = docs.working.record(5).slot(0);
    EXPECT_EQ(s.kindValue(), 0);
    EXPECT_EQ(s.text(), "");
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(SegmentEditorWindowTest, LoadsEveryKindOfRecord) {
    // A view into docs.working, filled before open() so that the editor loads these values.
    RecordView r = docs.working.record(5);
    r.setName("POLL");
    r.setTxRx(2);
    std::ranges::copy(parseHeader("[STX][A]").bytes, r.header().begin());
    std::ranges::copy(parseTail("[ETX][BCC]").bytes, r.tail().begin());
    r.setResponseName("ACK");
    r.slot(0).setKind(SegmentKind::ConstAscii);
    r.slot(0).setText("xy");
    r.slot(0).setSize(2);
    r.slot(1).setKind(SegmentKind::ConstHex);
    // The hex constant is stored as the bytes 0A FF with size 2 and must come back as four
    // upper-case digits, 0AFF.
    r.slot(1).textBytes()[0] = 0x0A;
    r.slot(1).textBytes()[1] = 0xFF;
    r.slot(1).setSize(2);
    r.slot(2).setKind(SegmentKind::ArrayConvert);
    r.slot(2).setText("RD1");
    r.slot(2).setSize(12);
    r.slot(3).setKind(SegmentKind::ArrayNone);
    r.slot(3).setText("RD2");
    r.slot(3).setSize(200);
    open();
    EXPECT_EQ(f().frameNameEdit->text(), "POLL");
    EXPECT_EQ(f().txRxList->currentText(), "Receive");
    EXPECT_EQ(f().headerEdit->text(), "[STX][A]");
    EXPECT_EQ(f().tailEdit->text(), "[ETX][BCC]");
    EXPECT_EQ(f().responseEdit->text(), "ACK");
    EXPECT_TRUE(f().responseEdit->isVisible());
    // Constants show an empty size box although their slots hold 2. The first button is checked
    // for hex and Convert; its caption follows the type, so an ASCII constant still has HEX there,
    // unchecked.
    const struct {
        int n;
        const char* type;
        const char* text;
        bool first;
        const char* size;
        const char* firstLabel;
    } expected[] = {{1, "CONST", "xy", false, "", "HEX"},
                    {2, "CONST", "0AFF", true, "", "HEX"},
                    {3, "ARRAY", "RD1", true, "12", "Convert"},
                    {4, "ARRAY", "RD2", false, "200", "Convert"}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.n);
        EXPECT_EQ(seg(e.n).type->currentText(), e.type);
        EXPECT_EQ(seg(e.n).text->text(), e.text);
        EXPECT_EQ(seg(e.n).first->isChecked(), e.first);
        EXPECT_EQ(seg(e.n).second->isChecked(), !e.first);
        EXPECT_EQ(seg(e.n).size->text(), e.size);
        EXPECT_EQ(seg(e.n).size->isVisible(), std::string(e.type) == "ARRAY");
        EXPECT_EQ(seg(e.n).first->text(), e.firstLabel);
    }
    // OK without a change stores the same bytes.
    const FrameDocument before = docs.working;
    // The whole document is compared, so the way through the texts and back must restore the bytes
    // of this record and leave the other records alone.
    f().okButton->click();
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(docs.working, before);
}

TEST_F(SegmentEditorWindowTest, BccSettingNeedsTheBccInTheTail) {
    open();
    // Without a BCC in the tail the button gives a message and opens no dialog, so no handler is
    // set up here.
    type(f().tailEdit, "[ETX]");
    f().bccSettingButton->click();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], (RecordedMessage{"BCC is not defined in tail", "Computer Link",
                                               Icon::Information, Buttons::Ok}));

    // The name is accepted in lower case, and as the eighth byte of a full tail: 8 x 5 = 40
    // characters, just the limit of the box.
    for (const QString& tail :
         {QString("[ETX][bcc]"), QString("[ETX][ETX][ETX][ETX][ETX][ETX][ETX][BCC]")}) {
        SCOPED_TRACE(tail.toStdString());
        type(f().tailEdit, tail);
        EXPECT_EQ(f().tailEdit->text(), tail);  // the 40 characters fit
        QString caption;
        // Set up before the click, because the dialog is modal: the click does not return until
        // the dialog is closed, which the handler does with reject().
        test::whenModalOpens([&](QWidget* modal) {
            caption = modal->windowTitle();
            EXPECT_NE(qobject_cast<BccDialog*>(modal), nullptr);
            static_cast<QDialog*>(modal)->reject();
        });
        f().bccSettingButton->click();
        EXPECT_EQ(caption, "BCC Setting");
    }
    // Still the one message from the first tail; the two tails with a BCC added none.
    EXPECT_EQ(ui.messages.size(), 1u);
}

// Runs "BCC Setting" and, in the BCC dialog, clicks `rule` and then OK or Cancel.
void chooseRule(SegmentEditorDialog& editor, int rule, bool ok) {
    // The handler has to be in place before the click that opens the dialog. Rules count from 1
    // and the buttons from 0, so rule 4 is button 3.
    test::whenModalOpens([rule, ok](QWidget* modal) {
        auto* bcc = qobject_cast<BccDialog*>(modal);
        ASSERT_NE(bcc, nullptr);
        bcc->ruleButtons()[static_cast<std::size_t>(rule - 1)]->click();
        (ok ? bcc->form().okButton : bcc->form().cancelButton)->click();
    });
    editor.form().bccSettingButton->click();
}

TEST_F(SegmentEditorWindowTest, BccChangesReachTheRecordOnlyThroughOk) {
    RecordView r = docs.working.record(5);
    r.setName("F");
    std::ranges::copy(parseTail("[ETX][BCC]").bytes, r.tail().begin());
    // Two values the BCC dialog has no control for, set so that the end of the test can tell
    // whether storing a new rule leaves them as they were.
    r.bcc().setComplement(2);
    r.bcc().setCtrlFlags(0x80);
    // A copy of the 16 bytes, not a view, which would change along with the record and make the
    // comparisons below pass for any change.
    const std::array<std::uint8_t, 16> stored = [&] {
        std::array<std::uint8_t, 16> b;
        std::ranges::copy(r.bcc().bytes(), b.begin());
        return b;
    }();
    auto bccBytes = [&] {
        std::array<std::uint8_t, 16> b;
        std::ranges::copy(docs.working.record(5).bcc().bytes(), b.begin());
        return b;
    };

    // BCC dialog cancelled, then the editor cancelled.
    open();
    // Rule 4 is clicked, but the BCC dialog is cancelled, so the editor's state keeps rule 1.
    chooseRule(*editor, 4, false);
    EXPECT_EQ(editor->state().bcc.rule, 1);
    f().cancelButton->click();
    EXPECT_EQ(bccBytes(), stored);

    // BCC dialog OK, then the editor cancelled: dropped with it.
    open();
    chooseRule(*editor, 4, true);
    // The BCC dialog's OK writes to the editor's state and not to the record: the state has rule 4
    // while the record keeps its bytes until the editor's own OK.
    EXPECT_EQ(editor->state().bcc.rule, 4);
    f().cancelButton->click();
    EXPECT_EQ(bccBytes(), stored);

    // The next opening starts from the record again; OK stores the new rule and nothing of
    // the bytes the dialog has no control for.
    open();
    EXPECT_EQ(editor->state().bcc.rule, 1);
    chooseRule(*editor, 3, true);
    f().okButton->click();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(docs.working.record(5).bcc().rule(), 3);
    EXPECT_EQ(docs.working.record(5).bcc().complement(), 2);
    EXPECT_EQ(docs.working.record(5).bcc().ctrlFlags(), 0x80);
}

TEST_F(SegmentEditorWindowTest, TheLayoutFollowsTheBccDialog) {
    open();
    type(f().frameNameEdit, "F");
    type(f().headerEdit, "[STX][A]");
    type(f().tailEdit, "[ETX][BCC]");
    // The name typed above keeps the "OK refuses" line away. The header has two bytes, so H[1]
    // starts the stretch at 41, and it ends after ETX, the byte before the BCC.
    EXPECT_EQ(plain(f().layoutView), "H 02[STX] {41 | T 03[ETX]} <BCC Default, ASCII: 2 bytes>");
    // Nothing is typed after this: closing the BCC dialog with OK must itself refresh the strip.
    chooseRule(*editor, 2, true);
    EXPECT_EQ(plain(f().layoutView), "H 02[STX] {41 | T 03[ETX]} <BCC SUM 1, ASCII: 2 bytes>");
}

// arrange may open the editor again, so the loop reads the controls after it has run. An empty
// list of messages means that OK must refuse without saying anything.
struct FailingStore {
    const char* what;
    std::function<void(SegmentEditorWindowTest&)> arrange;
    std::vector<RecordedMessage> messages;
};

RecordedMessage info(const char* text, const char* caption) {
    return {text, caption, Icon::Information, Buttons::Ok};
}

TEST_F(SegmentEditorWindowTest, EveryFailingCheckLeavesTheWindowOpenAndUnchanged) {
    using T = SegmentEditorWindowTest;
    // Segment checks put the number of the segment in the caption, frame checks the plain Input
    // Error. The segments come first: the empty constant is reported although that frame has no
    // name either.
    const FailingStore cases[] = {
        {"no name",
         [](T& t) { t.choose(t.f().txRxList, 0); },
         {info("Frame Name is not defined.", "Input Error")}},
        {"no direction",
         [](T& t) {
             // The list has no entry for a missing direction, so 0 is stored in the record and the
             // editor opened again on it.
             t.docs.working.record(5).setName("F");
             t.docs.working.record(5).setTxRx(0);
             t.open();
         },
         {info("Tx/Rx is not selected.", "Input Error")}},
        {"an empty constant, before the frame checks",
         [](T& t) { t.setConst(3, "", false); },
         {info("Constant is not defined.", "Input Error:3th Segment")}},
        {"an ASCII constant of 32 characters",
         [](T& t) {
             t.named();
             // The box takes 62 characters, so 32 can be typed and the limit of 31 is left to OK.
             t.setConst(1, QString(32, 'a'), false);
         },
         {info("ASCII Constant's Max input number is 31.", "Input Error:1th Segment")}},
        {"an invalid hex constant",
         [](T& t) {
             t.named();
             t.setConst(2, "0x12", true);
         },
         {info("Invalid Constant.\nA hexadecimal constant is pairs of hex digits, 1 to 31 bytes, "
               "without 00, e.g. 0D0A",
               "Input Error:2th Segment")}},
        {"an array of size 0",
         [](T& t) {
             t.named();
             t.setArray(1, "SD1", "0", false);
         },
         {info("Invalid Array Size\nAn array's size is a number from 1 to 255.",
               "Input Error:1th Segment")}},
        {"an array without a name",
         [](T& t) {
             t.named();
             t.setArray(4, "", "3", false);
         },
         {info("Not defined in array and constant", "Input Error:4th Segment")}},
        {"five arrays",
         [](T& t) {
             t.named();
             // The name SD1. with the full stop may be shared by several arrays, and size 1 keeps
             // the total small, so the count of 5 is what gets refused.
             for (int n = 1; n <= 5; ++n) {
                 t.setArray(n, "SD1.", "1", false);
             }
         },
         {info(
             "You must not set array size larger than 4.\nThe frame has 5 arrays; a frame holds at "
             "most 4.",
             "Input Error")}},
        {"two Convert arrays of 128",
         [](T& t) {
             t.named();
             // Convert counts twice: 128 x 2 = 256 for one array, which would just reach the
             // limit, and 512 for two.
             t.setArray(1, "SD1.", "128", true);
             t.setArray(2, "SD1.", "128", true);
         },
         {info("Invalid Segment Size\nThe segments come to 512 bytes; a frame holds at most 256 (a "
               "Convert array counts twice its size).",
               "Input Error")}},
        {"SD1 then SD3",
         [](T& t) {
             t.named();
             // The second array in segment order has to be SD2, so SD3 is refused, and the caption
             // names segment 2, where it stands.
             t.setArray(1, "SD1", "2", false);
             t.setArray(2, "SD3", "2", false);
         },
         {info("Invalid Array\nThis frame's arrays are numbered from SD1, so this one is SD2.",
               "Input Error:2th Segment")}},
        {"RD1 in a send frame",
         [](T& t) {
             t.named();
             t.setArray(6, "RD1", "2", false);
         },
         {info("Invalid Array\nA Send frame's arrays are named SD1, SD2, SD3, SD4 in segment "
               "order, or all alike SD1., SD2., SD3. or SD4. (with the full stop).",
               "Input Error:6th Segment")}},
        {"a 32-character array name: OK does nothing, without a message",
         [](T& t) {
             t.named();
             // 3 + 29 = 32 characters, one past the 31 that an array name may have.
             t.setArray(1, "SD1" + QString(29, '0'), "2", false);
         },
         {}},
        {"nine header bytes",
         [](T& t) {
             t.named();
             // 27 characters, which the box takes; the nine bytes they give are what OK refuses.
             t.type(t.f().headerEdit, "[A][B][C][D][E][F][G][H][I]");
         },
         {info("Header's Max input number is 8.", "Input Error")}},
    };
    for (const FailingStore& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp does not touch the recorded messages, so those of the case before are dropped
        // here.
        ui.messages.clear();
        SetUp();
        open();
        c.arrange(*this);
        // Taken after the input and before OK, so a difference afterwards comes from the click on
        // OK.
        const auto shown = controlsShown(*editor);
        const FrameDocument before = docs.working;
        f().okButton->click();
        EXPECT_TRUE(editor->isVisible());
        // Rejected is also what a dialog's result holds before it closes, so this shows that OK
        // did not accept it.
        EXPECT_EQ(editor->result(), QDialog::Rejected);
        EXPECT_EQ(ui.messages, c.messages);
        EXPECT_EQ(controlsShown(*editor), shown);
        EXPECT_EQ(docs.working, before);
        // Corrected or not, Cancel then closes without storing.
        f().cancelButton->click();
        EXPECT_FALSE(editor->isVisible());
        EXPECT_EQ(docs.working, before);
    }
}

TEST_F(SegmentEditorWindowTest, OkStoresTheWholeFrame) {
    // Stored before the editor opens and without a control of its own; the last check of the test
    // looks for it after OK.
    docs.working.record(5).bcc().setComplement(1);
    open();
    type(f().frameNameEdit, "POLL");
    choose(f().txRxList, 1);
    type(f().headerEdit, "[STX][a]");
    type(f().responseEdit, "ACK");
    // Hex digits may be of either case: 0d0A becomes the two bytes 0D 0A, size 2.
    setConst(1, "0d0A", true);
    // RD1 although it sits in segment 2: arrays are numbered among themselves, not by segment.
    setArray(2, "RD1", "12", true);
    setConst(3, "xy", false);
    type(f().tailEdit, "[ETX][BCC]");
    f().okButton->click();
    // The message is read for the output just when the check fails, so the empty list of the good
    // case is not indexed.
    ASSERT_TRUE(ui.messages.empty()) << ui.messages[0].text;
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(editor->result(), QDialog::Accepted);

    ConstRecordView r = docs.working.record(5);
    EXPECT_EQ(r.name(), "POLL");
    EXPECT_EQ(r.txRx(), 2);
    EXPECT_EQ(formatHeader(r.header()), "[STX][a]");
    EXPECT_EQ(r.responseName(), "ACK");
    EXPECT_EQ(r.slot(0).kind(), SegmentKind::ConstHex);
    EXPECT_EQ(r.slot(0).size(), 2);
    EXPECT_EQ(r.slot(0).textBytes()[0], 0x0D);
    EXPECT_EQ(r.slot(0).textBytes()[1], 0x0A);
    EXPECT_EQ(r.slot(1).kind(), SegmentKind::ArrayConvert);
    EXPECT_EQ(r.slot(1).text(), "RD1");
    EXPECT_EQ(r.slot(1).size(), 12);
    EXPECT_EQ(r.slot(2).kind(), SegmentKind::ConstAscii);
    EXPECT_EQ(r.slot(2).text(), "xy");
    EXPECT_EQ(formatTail(r.tail()), "[ETX][BCC]");
    EXPECT_EQ(r.bcc().complement(), 1);
}

TEST_F(SegmentEditorWindowTest, RunningTheEditorTellsWhetherTheRecordChanged) {
    // Runs the editor modally on record 9, lets inside act on the open dialog, and returns the
    // editor's answer. The handler is set first, and inside has to close the dialog, as
    // runSegmentEditor does not return before that.
    auto run = [&](std::function<void(SegmentEditorDialog*)> inside) {
        test::whenModalOpens(
            [inside](QWidget* modal) { inside(qobject_cast<SegmentEditorDialog*>(modal)); });
        return runSegmentEditor(nullptr, docs.working, 9, ui);
    };
    // False covers more than Cancel: closing by the window menu gives it too, and so does the OK
    // at the end, which leaves the record as it was.
    EXPECT_FALSE(run([](SegmentEditorDialog* d) { d->form().cancelButton->click(); }));
    EXPECT_FALSE(run([](SegmentEditorDialog* d) {
        d->form().frameNameEdit->setText("X");
        d->reject();  // the Close command of the window menu
    }));
    EXPECT_EQ(docs.working.record(9).name(), "");
    EXPECT_TRUE(run([](SegmentEditorDialog* d) {
        QTest::keyClicks(d->form().frameNameEdit, "X");
        d->form().okButton->click();
    }));
    EXPECT_EQ(docs.working.record(9).name(), "X");
    // OK on the same record again changes nothing.
    EXPECT_FALSE(run([](SegmentEditorDialog* d) { d->form().okButton->click(); }));
}

TEST_F(SegmentEditorWindowTest, TheLayoutAndTheWarningsFollowTheTyping) {
    open();
    type(f().frameNameEdit, "F");  // a name, so that OK would refuse nothing
    QTest::keyClicks(f().headerEdit, "[STX]");
    EXPECT_EQ(plain(f().layoutView), "H 02[STX]");
    // Added without clearing the box, so the text is now [STX][STXX]: the first name keeps its
    // byte and the note is about the second.
    QTest::keyClicks(f().headerEdit, "[STXX]");
    EXPECT_EQ(plain(f().layoutView),
              "H 02[STX]\nHeader drops [STXX]: not a control-character name.");
    type(f().headerEdit, "");
    // The empty header needs the direction Receive to be warned about; under Send a new record
    // opens without warnings.
    choose(f().txRxList, 1);
    EXPECT_EQ(plain(f().warningsView),
              "Warning: A receive frame with an empty header: the module cannot tell where it "
              "begins.");
    setConst(1, "0G", true);
    EXPECT_EQ(plain(f().layoutView),
              "Segment 1: Invalid Constant.\nA hexadecimal constant is pairs of hex digits, 1 to "
              "31 bytes, without 00, e.g. 0D0A");
    EXPECT_EQ(plain(f().warningsView), "");  // no warnings of a frame that does not parse
    // Read as hex, 4142 is two bytes; read as ASCII, after the click below, its four digits are
    // four characters, 34 31 34 32. The click by itself must refresh the strip.
    type(seg(1).text, "4142");
    EXPECT_EQ(plain(f().layoutView), "SG1 41 42");
    seg(1).second->click();
    EXPECT_EQ(plain(f().layoutView), "SG1 34 31 34 32");
    setArray(2, "RD1", "7", true);
    EXPECT_EQ(plain(f().layoutView), "SG1 34 31 34 32 | SG2 <RD1 \u00D77 Convert: 14 bytes>");

    // Another receive frame with the same header, and the frame list numbers it.
    docs.working.record(11).setName("OTHER");
    // The other record is changed while the editor is open, and before the header is typed, since
    // the typing makes the editor compare the frames again. The warning gives the record's index,
    // 11, and does not count from 1 as the caption does.
    docs.working.record(11).setTxRx(2);
    std::ranges::copy(parseHeader("[STX]").bytes, docs.working.record(11).header().begin());
    type(f().headerEdit, "[STX]");
    EXPECT_EQ(plain(f().warningsView),
              "Warning: Receive frame 11 has the same header: the module cannot tell the two "
              "apart.");
}

// The strip shows what OK would refuse before OK is pressed, from the same checks, and what the
// header and tail texts lose as typed.
TEST_F(SegmentEditorWindowTest, TheStripShowsWhatOkWouldRefuseAndWhatTheTextsLose) {
    open();
    EXPECT_EQ(plain(f().layoutView), "(no bytes)\nOK refuses: Frame Name is not defined.");
    type(f().frameNameEdit, "POLL");
    choose(f().txRxList, 1);
    // The name SD1 is refused under Receive, yet the frame is still laid out: what parses is
    // shown, and the line below it tells what OK would say.
    setArray(1, "SD1", "4", false);
    EXPECT_EQ(plain(f().layoutView),
              "SG1 <SD1 \u00D74 None: 4 bytes>\nOK refuses: Segment 1: Invalid Array\nA Receive frame's "
              "arrays are named RD1, RD2, RD3, RD4 in segment order, or all alike RD1., RD2., RD3. "
              "or RD4. (with the full stop).");
    type(seg(1).text, "RD1");
    // Three digits fit the box, so 300 can be typed; it is laid out as typed and refused below, as
    // the limit is 255.
    type(seg(1).size, "300");
    EXPECT_EQ(plain(f().layoutView),
              "SG1 <RD1 \u00D7300 None: 300 bytes>\nOK refuses: Segment 1: Invalid Array Size\nAn array's "
              "size is a number from 1 to 255.");
    type(seg(1).size, "4");
    EXPECT_EQ(plain(f().layoutView), "SG1 <RD1 \u00D74 None: 4 bytes>");
    // What OK then shows is what the strip said.
    type(seg(1).text, "RD2");
    // Kept before the click, so the message of OK is compared with what the strip said earlier.
    // The strip puts "Segment 1: " in front, which the text of the message does not have.
    const QString said = plain(f().layoutView);
    f().okButton->click();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(said, "SG1 <RD2 \u00D74 None: 4 bytes>\nOK refuses: Segment 1: " +
                        QString::fromStdString(ui.messages[0].text));
    type(seg(1).text, "RD1");

    // Characters outside the brackets lead to a note without an "OK refuses", so they do not count
    // as something OK would turn down.
    type(f().headerEdit, "[ENQ]00");
    EXPECT_EQ(plain(f().layoutView),
              "H 05[ENQ] | SG1 <RD1 \u00D74 None: 4 bytes>\nHeader ignores \"00\": only text in brackets "
              "gives bytes.");
    type(f().headerEdit, "[STX]");
    type(f().tailEdit, "[ETX][CR");
    EXPECT_EQ(
        plain(f().layoutView),
        "H 02[STX] | SG1 <RD1 \u00D74 None: 4 bytes> | T 03[ETX]\nTail ignores \"[CR\": the bracket is "
        "not closed.");
    type(f().tailEdit, "[ETX][CR]");
    EXPECT_EQ(plain(f().layoutView), "H 02[STX] | SG1 <RD1 \u00D74 None: 4 bytes> | T 03[ETX] 0D[CR]");
    f().okButton->click();
    EXPECT_FALSE(editor->isVisible());
}

// The name boxes hold 15 characters: each is as wide as 15 of the widest, so a full name shows
// whole, and a counter beside it tells how many are used, so the cut at 15 is never silent.
TEST_F(SegmentEditorWindowTest, TheNameBoxesShowTheirLimit) {
    // Both names are loaded, not typed, so the counters must be right from the opening on: 4 and
    // 3.
    docs.working.record(5).setName("POLL");
    docs.working.record(5).setTxRx(2);
    docs.working.record(5).setResponseName("ACK");
    open();
    EXPECT_EQ(f().frameNameCount->text(), "4 of 15");
    EXPECT_EQ(f().responseCount->text(), "3 of 15");
    for (QLineEdit* box : {f().frameNameEdit, f().responseEdit}) {
        SCOPED_TRACE(box->objectName().toStdString());
        type(box, QString(20, 'W'));
        EXPECT_EQ(box->text(), QString(15, 'W'));
        // The whole text shows: moving the cursor from its start to its end scrolls nothing.
        auto cursorX = [box] {
            // Asked through the input method query, as QLineEdit keeps its own cursor rectangle
            // protected.
            return box->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        };
        box->setCursorPosition(0);
        const int start = cursorX();
        box->setCursorPosition(15);
        // Had the box scrolled, the cursor would have moved by less than the width of 15 W, so
        // equal distances mean that the text fits whole.
        EXPECT_EQ(cursorX() - start, box->fontMetrics().horizontalAdvance(QString(15, 'W')));
    }
    EXPECT_EQ(f().frameNameCount->text(), "15 of 15");
    EXPECT_EQ(f().responseCount->text(), "15 of 15");
    // The counter must follow deleting as well as typing.
    QTest::keyClick(f().frameNameEdit, Qt::Key_Backspace);
    EXPECT_EQ(f().frameNameCount->text(), "14 of 15");
    // The response's counter goes and comes with its box.
    choose(f().txRxList, 0);
    EXPECT_FALSE(f().responseCount->isVisible());
    choose(f().txRxList, 1);
    EXPECT_TRUE(f().responseCount->isVisible());
}

TEST_F(SegmentEditorWindowTest, NothingIsClippedWithTheWidestTexts) {
    open();
    type(f().frameNameEdit, QString(15, 'W'));
    choose(f().txRxList, 1);
    // Eight three-letter names fill the 40 characters of the box. Receive is chosen before this,
    // so the response and its counter are there to be measured too.
    type(f().headerEdit, "[STX][ETX][EOT][ACK][NAK][SOH][ENQ][BEL]");
    type(f().responseEdit, QString(15, 'W'));
    for (int n = 1; n <= 8; ++n) {
        // Even segments get Convert and odd ones None, so both states of the buttons occur. OK
        // would refuse eight arrays, but it is not clicked here.
        setArray(n, "RD1.", "255", n % 2 == 0);
    }
    type(f().tailEdit, "[ETX][ETX][ETX][ETX][ETX][ETX][ETX][BCC]");
    // Lets pending layout events run, so that the sizes are settled before they are measured.
    QApplication::processEvents();
    test::expectNothingClipped(*editor);
}

}  // namespace
}  // namespace tarn
