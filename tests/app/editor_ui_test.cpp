// The editor's Ui: message boxes, the working dialog and serving the window while waiting.

#include "app/editor_ui.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <csignal>

#include "app/port_dialog.h"
#include "editor_fixture.h"
#include "link/select_cpu_dialog.h"
#include "process/stop_signals.h"
#include "ui_SEL_CPU.h"
#include "ui_WorkingState.h"

namespace tarn::test {
namespace {

// One message box: the editor's own icon and button set, the Qt values they must turn into, and
// the button to press with the Answer that must come back.
struct BoxCase {
    Icon icon;
    Buttons buttons;
    QMessageBox::Icon qtIcon;
    QMessageBox::StandardButtons qtButtons;
    QMessageBox::StandardButton press;
    Answer answer;
};

TEST(EditorUiTest, MessageBoxesShowCaptionIconAndButtons) {
    const BoxCase cases[] = {
        {Icon::Information, Buttons::Ok, QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok,
         Answer::Ok},
        {Icon::Warning, Buttons::OkCancel, QMessageBox::Warning,
         QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, Answer::Cancel},
        {Icon::Question, Buttons::YesNo, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
         QMessageBox::No, Answer::No},
        {Icon::Question, Buttons::YesNoCancel, QMessageBox::Question,
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes, Answer::Yes},
    };
    EditorUi ui;
    for (const BoxCase& c : cases) {
        QString title, text;
        // The hook is set before showMessage because that call blocks until the box is closed; the
        // click on c.press inside the hook is what ends it. Caption and text are copied out, as
        // the box can be looked at only while it is open.
        whenModalOpens([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            text = box->text();
            EXPECT_EQ(box->icon(), c.qtIcon);
            EXPECT_EQ(box->standardButtons(), c.qtButtons);
            box->button(c.press)->click();
        });
        EXPECT_EQ(ui.showMessage("Time Out Error.", "No Response", c.icon, c.buttons), c.answer);
        EXPECT_EQ(title, "No Response");
        EXPECT_EQ(text, "Time Out Error.");
    }
}

TEST(EditorUiTest, MessageTextsFromPathsAndFromTheDocument) {
    EditorUi ui;
    // The first text is valid UTF-8, where C3 A9 is one accented letter. In the second, E9 is
    // followed by a plain t, which UTF-8 does not allow, so the bytes must be shown as Latin-1,
    // one character each. Decoding both the same way would garble one of them.
    const std::pair<std::string, QString> cases[] = {
        {"/tmp/caf\xC3\xA9.frm", QString::fromUtf8("/tmp/caf\xC3\xA9.frm")},  // a path
        {"Frame \xE9t\xE9", QString::fromLatin1("Frame \xE9t\xE9")},          // a frame name
    };
    for (const auto& [bytes, shown] : cases) {
        QString text;
        whenModalOpens([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            text = box->text();
            box->accept();
        });
        ui.showMessage(bytes, "Caption", Icon::Information, Buttons::Ok);
        EXPECT_EQ(text, shown);
    }
}

// The first box has a Cancel button and Esc must give that. The second offers just Yes and No, so
// Esc must come back as No; a Yes there would agree to something the user backed away from.
TEST(EditorUiTest, EscapeIsCancelOrNo) {
    EditorUi ui;
    whenModalOpens([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    EXPECT_EQ(ui.showMessage("Save current file before closing?", "Computer Link", Icon::Question,
                             Buttons::YesNoCancel),
              Answer::Cancel);
    whenModalOpens([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    EXPECT_EQ(ui.showMessage("Create?", "Open", Icon::Question, Buttons::YesNo), Answer::No);
}

// A question whose Yes cannot be taken back (a flash write) has No as its default: Enter and
// Escape both answer No.
TEST(EditorUiTest, AQuestionWithNoAsItsDefaultAnswersNoToEnterAndEscape) {
    EditorUi ui;
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        QMessageBox::StandardButtons buttons;
        QAbstractButton* chosenByDefault = nullptr;
        QAbstractButton* no = nullptr;
        whenModalOpens([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            buttons = box->standardButtons();
            chosenByDefault = box->defaultButton();
            no = box->button(QMessageBox::No);
            QTest::keyClick(modal, key);
        });
        EXPECT_EQ(ui.showMessage("Write library file[/x.lib] into the flash memory of link2 ?",
                                 "Write Library", Icon::Question, Buttons::YesNoDefaultNo),
                  Answer::No)
            << key;
        EXPECT_EQ(buttons, QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(chosenByDefault, no);
    }
}

// While the main window shows the wait pointer (Connect waiting), a message box and the CPU
// choice take input and show the normal pointer; the wait pointer comes back after them.
TEST(EditorUiTest, WindowsThatTakeInputShowTheNormalPointerWhileTheMainWindowWaits) {
    EditorUi ui;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    std::vector<Qt::CursorShape> inside;
    auto note = [&](QWidget* modal) {
        inside.push_back(QGuiApplication::overrideCursor()->shape());
        qobject_cast<QDialog*>(modal)->reject();
    };
    whenModalOpens(note);
    ui.showMessage("Time Out Error.", "No Response", Icon::Information, Buttons::Ok);
    whenModalOpens(note);
    int cpuMode = 1;
    EXPECT_FALSE(ui.chooseCpu(cpuMode));
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QGuiApplication::restoreOverrideCursor();
    EXPECT_EQ(inside, (std::vector<Qt::CursorShape>{Qt::ArrowCursor, Qt::ArrowCursor}));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // Without a wait pointer a box sets none.
    whenModalOpens([&](QWidget* modal) {
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        qobject_cast<QDialog*>(modal)->reject();
    });
    ui.showMessage("Completed.", "Write", Icon::Information, Buttons::Ok);
}

TEST(EditorUiTest, WorkingDialogShowsRateAndOnlyCancelCancels) {
    QWidget owner;
    owner.show();
    EditorUi ui(&owner);
    bool cancel = false;
    // `cancel` is handed over by reference and changes later, when the button is clicked, so it
    // has to outlive the dialog. Until the first rate arrives the number is blank and the bar
    // stands at 0.
    ui.openWorking("Sending", "Sending Data......", cancel);
    WorkingDialog* d = ui.workingDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isVisible());
    EXPECT_FALSE(d->isModal());
    EXPECT_EQ(d->windowTitle(), "Sending");
    EXPECT_EQ(d->form().workingText->text(), "Sending Data......");
    EXPECT_EQ(d->form().rateLabel->text(), "Rate(%) : ");
    EXPECT_EQ(d->form().rateValue->text(), "");
    EXPECT_EQ(d->form().rateBar->value(), 0);
    ui.setWorkingRate(53);
    EXPECT_EQ(d->form().rateValue->text(), "53");
    EXPECT_EQ(d->form().rateBar->value(), 53);
    // Past 100 (several data responses) the number says so and the bar stays full.
    ui.setWorkingRate(166);
    EXPECT_EQ(d->form().rateValue->text(), "166");
    EXPECT_EQ(d->form().rateBar->value(), 100);

    // Esc and the window's Close do nothing.
    QTest::keyClick(d, Qt::Key_Escape);
    d->close();
    EXPECT_TRUE(d->isVisible());
    EXPECT_FALSE(cancel);

    d->form().cancelButton->click();
    EXPECT_TRUE(cancel);
    // Events are run before the check so that a close left to the event loop has taken place. From
    // here on `d` must not be used.
    QCoreApplication::processEvents();
    EXPECT_EQ(ui.workingDialog(), nullptr);  // it closed itself
    ui.closeWorking();                       // and the transfer's own close is harmless
}

// Once a stop signal has come no one is there to answer: no box opens, the message goes to
// standard error, a question takes its Escape answer, the CPU choice is cancelled and the
// transfer's working dialog is cancelled as its Cancel button would.
TEST(EditorUiTest, AfterAStopSignalNothingIsAskedAndTheTransferIsCancelled) {
    QWidget owner;
    owner.show();
    EditorUi ui(&owner);
    StopSignals stopSignals;
    ASSERT_EQ(std::raise(SIGTERM), 0);
    const struct {
        Buttons buttons;
        Answer answer;
    } cases[] = {{Buttons::Ok, Answer::Ok},
                 {Buttons::OkCancel, Answer::Cancel},
                 {Buttons::YesNo, Answer::No},
                 {Buttons::YesNoDefaultNo, Answer::No},
                 {Buttons::YesNoCancel, Answer::Cancel}};
    for (const auto& c : cases) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(ui.showMessage("Write it?\nSlot 3", "Transfer", Icon::Question, c.buttons),
                  c.answer);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "tarn-frame-editor: Transfer: Write it? Slot 3\n");
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    // A name from outside in it cannot send the terminal an escape sequence.
    ::testing::internal::CaptureStderr();
    ui.showMessage("Can't save the frame file.\n/tmp/\x1b]0;x\x07.frm: No space left on device",
                   "File Save Error", Icon::Warning, Buttons::Ok);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "tarn-frame-editor: File Save Error: Can't save the frame file. "
              "/tmp/\\x1b]0;x\\x07.frm: No space left on device\n");
    int cpuMode = 1;
    EXPECT_FALSE(ui.chooseCpu(cpuMode));
    EXPECT_EQ(cpuMode, 1);

    bool cancel = false;
    ui.openWorking("Sending", "Sending Data......", cancel);
    ASSERT_NE(ui.workingDialog(), nullptr);
    ui.serveMessages();
    EXPECT_TRUE(cancel);
    ui.closeWorking();
}

TEST(EditorUiTest, KeepPaintedServesTheWindowWhileWaiting) {
    // Window-system input is held back by the event loop itself (ExcludeUserInputEvents);
    // what must still happen is everything else: repaints and the like.
    QWidget window;
    window.show();
    EditorUi ui(&window);
    bool served = false;
    // A zero timer fires only from an event loop, and nothing but keepPainted() runs one between
    // here and the check.
    QTimer::singleShot(0, [&] { served = true; });
    ui.keepPainted();
    EXPECT_TRUE(served);
}

TEST(EditorUiTest, WhileTransferringOnlyTheWorkingDialogTakesInput) {
    QWidget window;
    auto* button = new QPushButton("Write", &window);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    window.show();
    EditorUi ui(&window);
    bool cancel = false;
    ui.openWorking("Sending", "Sending Data......", cancel);

    // A click on the window that started the transfer waits in the queue...
    QPoint centre = button->rect().center();
    // postEvent() takes ownership, so the events must come from new. The press reports the left
    // button as held and the release reports none, as in a real click; a button needs both before
    // it emits clicked.
    QCoreApplication::postEvent(
        button, new QMouseEvent(QEvent::MouseButtonPress, centre, button->mapToGlobal(centre),
                                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(
        button, new QMouseEvent(QEvent::MouseButtonRelease, centre, button->mapToGlobal(centre),
                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    // Both events are in the queue by now, so a serveMessages() that let input through would make
    // clicks 1.
    ui.serveMessages();
    EXPECT_EQ(clicks, 0);
    // ...while Cancel is seen.
    ui.workingDialog()->form().cancelButton->click();
    EXPECT_TRUE(cancel);
    ui.closeWorking();
}

// `cpuMode` runs through the three dialogs: 2 shows CPU B and is kept by OK, OK in the Port dialog
// brings it back to 1, and Cancel in the last dialog returns false and leaves it at 1.
TEST(EditorUiTest, ChooseCpuOpensOnTheLastChoice) {
    EditorUi ui;
    int cpuMode = 2;
    bool showedB = false;
    whenModalOpens([&](QWidget* modal) {
        auto* d = qobject_cast<SelectCpuDialog*>(modal);
        ASSERT_NE(d, nullptr);
        showedB = d->form().cpuBRadio->isChecked() && !d->form().cpuARadio->isChecked();
        d->accept();
    });
    EXPECT_TRUE(ui.chooseCpu(cpuMode));
    EXPECT_TRUE(showedB);
    EXPECT_EQ(cpuMode, 2);

    // After "COM Port Selection" with OK and Redundancy, CPU A is shown again.
    int comPort = 0;
    whenModalOpens([](QWidget* modal) { qobject_cast<QDialog*>(modal)->accept(); });
    ASSERT_EQ(runPortDialog(nullptr, comPort, cpuMode, PortSetup{}, ui), 1);
    bool showedA = false;
    whenModalOpens([&](QWidget* modal) {
        auto* d = qobject_cast<SelectCpuDialog*>(modal);
        ASSERT_NE(d, nullptr);
        showedA = d->form().cpuARadio->isChecked();
        d->reject();
    });
    EXPECT_FALSE(ui.chooseCpu(cpuMode));
    EXPECT_TRUE(showedA);
    EXPECT_EQ(cpuMode, 1);
}

}  // namespace
}  // namespace tarn::test
