// "BCC Setting" through its real window: the opening, the enabling and texts after each rule
// click, and "OK" with its two messages and what a refused "OK" keeps.

#include "editing/bcc_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>

#include "support/modal_dialogs.h"
#include "support/recording_ui.h"
#include "ui_BCCSET.h"

namespace tarn {
namespace {

using test::RecordedMessage;
using test::RecordingUi;

using Range = std::array<std::uint8_t, 9>;

// Works the BCC window through its own widgets and checks the settings object behind it. A test
// sets up bcc, calls open(), clicks and types, and then reads the widgets, bcc and the messages
// collected in ui. The order matters: the window takes its contents from bcc when it opens, and
// writes back to bcc when OK is pressed. The last test runs the window modally instead, to check
// the result the caller gets.
class BccWindowTest : public ::testing::Test {
  protected:
    // A second call replaces the window but keeps bcc and ui, so it opens on whatever the previous
    // OK stored. The window is shown without a modal loop, and the test goes on at once.
    BccDialog& open() {
        dialog = std::make_unique<BccDialog>(nullptr, bcc, ui);
        dialog->show();
        return *dialog;
    }
    ::Ui::BCCSET& f() { return dialog->form(); }
    // Rule codes run from 1 to 8 and the buttons from 0 to 7, so code 3 is button 2.
    QRadioButton* rule(int code) {
        return dialog->ruleButtons()[static_cast<std::size_t>(code - 1)];
    }
    // Returns 0 when no rule is checked. The loop runs through all eight, so that a second checked
    // button is noticed.
    int checkedRule() {
        int checked = 0;
        for (int code = 1; code <= 8; ++code) {
            if (rule(code)->isChecked()) {
                EXPECT_EQ(checked, 0) << "two rules checked";
                checked = code;
            }
        }
        return checked;
    }
    // Sends real key presses, as a user would, after emptying the box. The box must be enabled,
    // since a disabled widget takes no keys; callers click a suitable rule first.
    static void type(QLineEdit* box, const QString& text) {
        box->clear();
        QTest::keyClicks(box, text);
    }

    WorkingBcc bcc;
    RecordingUi ui;
    // Declared last and so destroyed first, while the bcc and ui it was given still exist.
    std::unique_ptr<BccDialog> dialog;
};

TEST_F(BccWindowTest, ControlsAndTheirTexts) {
    open();
    EXPECT_EQ(dialog->windowTitle(), "BCC Setting");
    EXPECT_EQ(f().dataTypeGroup->title(), "Data Type");
    EXPECT_EQ(f().asciiRadio->text(), "ASCII");
    EXPECT_EQ(f().hexRadio->text(), "Hex");
    EXPECT_EQ(f().checkRuleGroup->title(), "Check Rule");
    const char* names[] = {"Default", "SUM 1", "SUM 2", "XOR 1",
                           "XOR 2",   "MUL 1", "MUL 2", "2'S COMPLEMENT"};
    for (int code = 1; code <= 8; ++code) {
        EXPECT_EQ(rule(code)->text(), names[code - 1]);
    }
    // Left column Default, SUM 1, XOR 1, MUL 1; right column 2'S COMPLEMENT, SUM 2, XOR 2,
    // MUL 2, row by row.
    const int left[] = {1, 2, 4, 6};
    // Paired with the left column by index: row 0 holds codes 1 and 8, row 1 codes 2 and 3.
    const int right[] = {8, 3, 5, 7};
    for (int row = 0; row < 4; ++row) {
        EXPECT_LT(rule(left[row])->x(), rule(right[row])->x());
        EXPECT_EQ(rule(left[row])->y(), rule(right[row])->y());
        EXPECT_EQ(rule(left[row])->x(), rule(1)->x());
        if (row > 0) {
            EXPECT_GT(rule(left[row])->y(), rule(left[row - 1])->y());
        }
    }
    EXPECT_EQ(f().rangeLabel->text(), "Range :");
    EXPECT_EQ(f().rangeExampleLabel->text(), "ex) H[0]~T[0]");
    EXPECT_EQ(f().maskLabel->text(), "Mask  :");
    EXPECT_EQ(f().maskExampleLabel->text(), "ex) ^FF");
    EXPECT_EQ(f().okButton->text(), "OK");
    // As the default button, OK also answers Enter pressed in a text box; the last test relies on
    // this.
    EXPECT_TRUE(f().okButton->isDefault());
    EXPECT_EQ(f().cancelButton->text(), "Cancel");
    test::expectNothingClipped(*dialog);
}

// A fresh WorkingBcc has rule 1, which locks both boxes. They still show a text: mask operator 1
// with value 0xFF reads "&ff".
TEST_F(BccWindowTest, OpensFromTheDefaults) {
    open();
    EXPECT_EQ(checkedRule(), 1);
    EXPECT_TRUE(f().asciiRadio->isChecked());
    EXPECT_EQ(f().rangeEdit->text(), "H[1]~T[BCC-1]");
    EXPECT_FALSE(f().rangeEdit->isEnabled());
    EXPECT_EQ(f().maskEdit->text(), "&ff");
    EXPECT_FALSE(f().maskEdit->isEnabled());
}

TEST_F(BccWindowTest, OpensFromOtherSettings) {
    bcc.rule = 5;
    bcc.dataType = 2;
    bcc.maskOp = 2;
    bcc.maskValue = 5;
    // The range is nine bytes with plain numbers at positions 2 and 7, not digits: the single byte
    // 200 is shown as "200".
    bcc.range = {'T', '[', 200, ']', '~', 'H', '[', 3, ']'};
    open();
    EXPECT_EQ(checkedRule(), 5);
    EXPECT_TRUE(f().hexRadio->isChecked());
    EXPECT_EQ(f().rangeEdit->text(), "T[200]~H[3]");
    EXPECT_TRUE(f().rangeEdit->isEnabled());
    EXPECT_EQ(f().maskEdit->text(), "|5");
    EXPECT_TRUE(f().maskEdit->isEnabled());

    // A rule outside 1 to 8 must leave all buttons unchecked. The change shows only after open()
    // builds a new window.
    bcc.rule = 9;  // only a damaged file holds this
    open();
    EXPECT_EQ(checkedRule(), 0);
}

// The mask box is open for rules 3, 5 and 7 only, and the range box for every rule but 1. Going to
// Default and away again replaces the range text; changes among the other rules keep it.
TEST_F(BccWindowTest, EnablingAndTextsAfterEachClick) {
    struct Step {
        int click;
        const char* range;
        bool rangeEnabled;
        bool maskEnabled;
    };
    // From the defaults, in this order; the range text is typed over before each click.
    const Step steps[] = {
        {3, "H[1]~T[0]", true, true},   // after Default: the initial range
        {4, "H[9]~T[9]", true, false},  // otherwise unchanged
        {8, "H[9]~T[9]", true, false}, {5, "H[9]~T[9]", true, true},
        {7, "H[9]~T[9]", true, true},  {2, "H[9]~T[9]", true, false},
        {6, "H[9]~T[9]", true, false}, {1, "H[1]~T[BCC-1]", false, false},
        {6, "H[1]~T[0]", true, false},
    };
    open();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.click);
        // With Default checked the box is locked and nothing is typed. That is why the first and
        // last steps expect "H[1]~T[0]", put there by the click, and not "H[9]~T[9]".
        if (f().rangeEdit->isEnabled()) {
            type(f().rangeEdit, "H[9]~T[9]");
        }
        rule(s.click)->click();
        EXPECT_EQ(checkedRule(), s.click);
        EXPECT_EQ(f().rangeEdit->text(), s.range);
        EXPECT_EQ(f().rangeEdit->isEnabled(), s.rangeEnabled);
        EXPECT_EQ(f().maskEdit->isEnabled(), s.maskEnabled);
        EXPECT_EQ(dialog->state().lastRule, s.click);
    }
    // The data type has no immediate effect.
    f().hexRadio->click();
    EXPECT_EQ(f().rangeEdit->text(), "H[1]~T[0]");
    // All these clicks changed the window only; without OK, bcc still equals a fresh one.
    EXPECT_EQ(bcc, WorkingBcc{});
}

// Default puts its own text into the range box, but OK does not read it. The stored range starts
// as H[2]~T[1], different from the initial one, so an overwrite would show.
TEST_F(BccWindowTest, OkWithDefaultStoresTheRuleAndTheDataTypeOnly) {
    bcc.rule = 3;
    bcc.range = {'H', '[', 2, ']', '~', 'T', '[', 1, ']'};
    open();
    rule(1)->click();
    f().hexRadio->click();
    f().okButton->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(bcc.rule, 1);
    EXPECT_EQ(bcc.dataType, 2);
    EXPECT_EQ(bcc.range, (Range{'H', '[', 2, ']', '~', 'T', '[', 1, ']'}));
}

TEST_F(BccWindowTest, OkReadsRangeAndMaskByRule) {
    open();
    rule(2)->click();
    type(f().rangeEdit, "H[3]~T[2]");
    f().okButton->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(bcc.rule, 2);
    EXPECT_EQ(bcc.range, (Range{'H', '[', 3, ']', '~', 'T', '[', 2, ']'}));
    EXPECT_EQ(bcc.maskOp, 1);  // SUM 1 does not read the mask
    EXPECT_EQ(bcc.maskValue, 0xFF);

    // Opens on the rule 2 just stored. Rule 3 does read the mask: "^0f" is split into operator 3
    // and value 0x0F.
    open();
    rule(3)->click();
    type(f().maskEdit, "^0f");
    f().okButton->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(bcc.rule, 3);
    EXPECT_EQ(bcc.maskOp, 3);
    EXPECT_EQ(bcc.maskValue, 0x0F);
}

// OK stores the data type and the rule before it looks at the range, and nothing is rolled back on
// refusal. So bcc ends with the new type and rule but the old range.
TEST_F(BccWindowTest, AnEmptyRangeIsRefusedAndTheDialogStaysOpen) {
    open();
    rule(4)->click();
    f().hexRadio->click();
    f().rangeEdit->clear();
    f().okButton->click();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], (RecordedMessage{"BCC range is not defined.", "Computer Link",
                                               Icon::Information, Buttons::Ok}));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(f().rangeEdit->text(), "");
    EXPECT_EQ(checkedRule(), 4);
    // What the refused OK wrote stays, also through Cancel.
    f().cancelButton->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(bcc.dataType, 2);
    EXPECT_EQ(bcc.rule, 4);
    EXPECT_EQ(bcc.range, WorkingBcc{}.range);
}

TEST_F(BccWindowTest, AnEmptyMaskIsRefusedEvenInItsDisabledBox) {
    open();
    // Rule 3 comes first because it opens both boxes. The click on 8 then locks the mask box but
    // leaves it empty, and keeps the typed range.
    rule(3)->click();
    type(f().rangeEdit, "H[2]~T[0]");
    f().maskEdit->clear();
    rule(8)->click();
    EXPECT_FALSE(f().maskEdit->isEnabled());
    f().okButton->click();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], (RecordedMessage{"Mask is not defined.", "Computer Link",
                                               Icon::Information, Buttons::Ok}));
    EXPECT_TRUE(dialog->isVisible());
    // The rule and the range were written before the mask was found empty.
    EXPECT_EQ(bcc.rule, 8);
    // The typed range went in, while the mask keeps its earlier operator and value.
    EXPECT_EQ(bcc.range, (Range{'H', '[', 2, ']', '~', 'T', '[', 0, ']'}));
    EXPECT_EQ(bcc.maskOp, 1);
    EXPECT_EQ(bcc.maskValue, 0xFF);
}

TEST_F(BccWindowTest, CancelEscapeAndCloseReadNothing) {
    open();
    rule(5)->click();
    type(f().maskEdit, "|1");
    f().cancelButton->click();
    EXPECT_EQ(bcc, WorkingBcc{});

    bool accepted = true;
    // Must be set up before runBccDialog, which does not return until the window closes; the
    // callback acts on the window from inside that call.
    test::whenModalOpens([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    accepted = runBccDialog(nullptr, bcc, ui);
    EXPECT_FALSE(accepted);
    test::whenModalOpens([](QWidget* modal) { modal->close(); });
    EXPECT_FALSE(runBccDialog(nullptr, bcc, ui));
    EXPECT_EQ(bcc, WorkingBcc{});
    EXPECT_TRUE(ui.messages.empty());

    test::whenModalOpens([](QWidget* modal) {
        auto* d = static_cast<BccDialog*>(modal);
        // Button 1 is rule 2. Its click unlocks the range box, which must be enabled to take the
        // Return key.
        d->ruleButtons()[1]->click();
        QTest::keyClick(d->form().rangeEdit, Qt::Key_Return);  // Enter is OK
    });
    EXPECT_TRUE(runBccDialog(nullptr, bcc, ui));
    EXPECT_EQ(bcc.rule, 2);
}

}  // namespace
}  // namespace tarn
