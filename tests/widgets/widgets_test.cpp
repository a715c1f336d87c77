// What every window shares: document bytes as text and back, list selection, and the
// keyboard coming back to a window when its dialog closes.

#include <gtest/gtest.h>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QTest>
#include <string>

#include "support/modal_dialogs.h"
#include "widgets/dialog_focus.h"
#include "widgets/latin1_text.h"
#include "widgets/list_selection.h"

namespace tarn::test {
namespace {

TEST(Latin1TextTest, EveryByteIsOneCharacterAndComesBack) {
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all.push_back(static_cast<char>(b));
    }
    const QString text = textFromBytes(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(text.at(0), QChar(0));  // a NUL stays a character, the text goes on
    EXPECT_EQ(text.at(0xE9), QChar(0xE9));
    EXPECT_EQ(bytesFromText(text), all);
}

TEST(ListSelectionTest, AnItemTheListDoesNotHaveSelectsNothing) {
    QComboBox box;
    refill(&box, {"7", "8"});
    EXPECT_EQ(box.count(), 2);
    for (const auto& [index, selected] :
         {std::pair{1, 1}, std::pair{2, -1}, std::pair{-1, -1}, std::pair{0, 0}}) {
        selectItem(&box, index);
        EXPECT_EQ(box.currentIndex(), selected) << index;
    }
    refill(&box, {"None", "Odd", "Even"});
    EXPECT_EQ(box.itemText(2), "Even");
    EXPECT_EQ(box.count(), 3);

    QListWidget list;
    list.addItems({"0 ", "1 ", "2 "});
    EXPECT_EQ(selectedRow(&list), -1);
    list.setCurrentRow(2);
    EXPECT_EQ(selectedRow(&list), 2);
    list.clearSelection();
    EXPECT_EQ(selectedRow(&list), -1);  // a current row without selection is no selection
}

// A window of our own with a field that has the keyboard.
struct Owner {
    Owner() {
        field = new QLineEdit(&window);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        field->setFocus();
    }
    bool active() {
        return QTest::qWaitFor([this] { return QApplication::activeWindow() == &window; });
    }
    QWidget window;
    QLineEdit* field;
};

TEST(DialogFocusTest, TheKeyboardGoesBackToTheWindowThatOpenedTheDialog) {
    returnKeyboardToOwners();
    returnKeyboardToOwners();  // once is enough; a second call adds no second watch
    Owner owner;
    // A message box over a dialog over the window: each close gives the keyboard back one
    // step.
    QDialog dialog(&owner.window);
    auto* inner = new QLineEdit(&dialog);
    bool dialogHadIt = false;
    bool dialogHasItBack = false;
    whenModalsOpen(
        {[&](QWidget* modal) {
             dialogHadIt =
                 QTest::qWaitFor([modal] { return QApplication::activeWindow() == modal; });
             inner->setFocus();
             QMessageBox* box = new QMessageBox(QMessageBox::Information, "Caption", "Text",
                                                QMessageBox::Ok, modal);
             box->setAttribute(Qt::WA_DeleteOnClose);
             box->open();
         },
         [&](QWidget* box) {
             if (!QTest::qWaitFor([box] { return QApplication::activeWindow() == box; })) {
                 ADD_FAILURE() << "the message box has not the keyboard";
                 box->close();
                 dialog.reject();
                 return;
             }
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
             dialogHasItBack =
                 QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog; });
             EXPECT_EQ(QApplication::focusWidget(), inner);
             dialog.accept();
         }});
    dialog.exec();
    EXPECT_TRUE(dialogHadIt);
    EXPECT_TRUE(dialogHasItBack);
    EXPECT_TRUE(owner.active());
    EXPECT_EQ(QApplication::focusWidget(), owner.field);
}

TEST(DialogFocusTest, AWindowTheUserLeftIsNotTakenBack) {
    returnKeyboardToOwners();
    Owner owner;
    QWidget other;
    other.show();
    QDialog dialog(&owner.window);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog; }));
    // The user turns to another window; the dialog closes later on its own.
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &other; }));
    dialog.hide();
    QTest::qWait(50);
    EXPECT_EQ(QApplication::activeWindow(), &other);
}

}  // namespace
}  // namespace tarn::test
