// "COM Port Selection" and the About box, with "Select CPU" beside them where the small
// dialogs share a rule.

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>

#include "app/about_dialog.h"
#include "app/port_dialog.h"
#include "editor_fixture.h"
#include "link/select_cpu_dialog.h"
#include "ui_AboutBox.h"
#include "ui_PORT.h"
#include "ui_SEL_CPU.h"

namespace tarn::test {
namespace {

// COM1..COM4 given as options; nothing can be assigned.
const PortSetup kDevices{{"/dev/ttyS0", "/dev/pts/7", "/dev/ttyUSB0", "/dev/ttyS3"}};
// Shared by the tests that need a message recorder but do not look at what it recorded. Its
// messages add up across tests, so a test that checks messages should use its own.
RecordingUi quietUi;

TEST(PortDialogTest, ShowsTheSettingsAndTheDevices) {
    // Pairs the settings passed in with the radio buttons they should check.
    struct Case {
        int comPort;
        int cpuMode;
        int checkedCom;  // 0..3
        bool single;
    };
    // CPU mode 0 is single, while 1 and 2 both show as redundancy. The last row passes a port
    // outside 0 to 3: 9 must check COM 4 instead of leaving no button checked.
    const Case cases[] = {
        {0, 0, 0, true}, {1, 1, 1, false}, {2, 2, 2, false}, {3, 0, 3, true}, {9, 0, 3, true}};
    for (const Case& c : cases) {
        PortDialog d(nullptr, c.comPort, c.cpuMode, kDevices, quietUi);
        EXPECT_EQ(d.objectName(), "PORT");
        EXPECT_EQ(d.windowTitle(), "COM Port Selection");
        QRadioButton* com[] = {d.form().com1Radio, d.form().com2Radio, d.form().com3Radio,
                               d.form().com4Radio};
        for (int i = 0; i < 4; ++i) {
            // Checks all four buttons, so a second one left checked would fail as well.
            EXPECT_EQ(com[i]->isChecked(), i == c.checkedCom) << c.comPort << " " << i;
            EXPECT_EQ(com[i]->text(), QString("COM %1").arg(i + 1));
        }
        EXPECT_EQ(d.form().singleRadio->isChecked(), c.single);
        EXPECT_EQ(d.form().redundancyRadio->isChecked(), !c.single);
        EXPECT_EQ(d.form().com2Device->text(), "/dev/pts/7");
        EXPECT_EQ(d.form().com3Device->text(), "/dev/ttyUSB0");
        EXPECT_EQ(d.form().pcGroup->title(), "PC");
        EXPECT_EQ(d.form().plcGroup->title(), "PLC");
    }
}

TEST(PortDialogTest, OkStoresTheChoiceAndRedundancyStartsFromCpuA) {
    int comPort = 0;
    // Mode 2 already shows as redundancy, and the test leaves that button alone; OK must still
    // store 1.
    int cpuMode = 2;
    // A value that neither OK nor Cancel returns.
    int result = -1;
    whenModalOpens([](QWidget* modal) {
        auto* d = qobject_cast<PortDialog*>(modal);
        ASSERT_NE(d, nullptr);
        d->form().com4Radio->click();
        EXPECT_TRUE(d->form().redundancyRadio->isChecked());
        d->form().buttons->button(QDialogButtonBox::Ok)->click();
    });
    result = runPortDialog(nullptr, comPort, cpuMode, kDevices, quietUi);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(comPort, 3);
    EXPECT_EQ(cpuMode, 1);
}

TEST(PortDialogTest, CancelKeepsBothSettings) {
    int comPort = 1;
    // Mode 2 is the telling value here, since OK would turn it into 1 even without a click.
    int cpuMode = 2;
    whenModalOpens([](QWidget* modal) {
        auto* d = qobject_cast<PortDialog*>(modal);
        ASSERT_NE(d, nullptr);
        d->form().com1Radio->click();
        d->form().singleRadio->click();
        d->form().buttons->button(QDialogButtonBox::Cancel)->click();
    });
    EXPECT_EQ(runPortDialog(nullptr, comPort, cpuMode, kDevices, quietUi), 0);
    EXPECT_EQ(comPort, 1);
    EXPECT_EQ(cpuMode, 2);
}

TEST(AboutDialogTest, TextsAndResultOne) {
    AboutDialog about(nullptr);
    EXPECT_EQ(about.objectName(), "AboutBox");
    EXPECT_EQ(about.windowTitle(), "Tarn Frame Editor");
    EXPECT_EQ(about.form().nameLabel->text(), "Tarn Frame Editor");
    EXPECT_EQ(about.form().versionLabel->text(), "Ver 2.1");
    EXPECT_EQ(about.form().dateLabel->text(), "2005.5.27");
    EXPECT_TRUE(about.form().versionLabel->alignment() & Qt::AlignHCenter);
    EXPECT_TRUE(about.form().dateLabel->alignment() & Qt::AlignHCenter);
    EXPECT_FALSE(about.form().iconLabel->pixmap().isNull());  // the "Pelkor" icon

    // Esc closes it with result 1 too.
    whenModalOpens([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    // QDialog by itself answers Esc with reject() and result 0, so the 1 depends on the dialog's
    // own handling.
    EXPECT_EQ(about.exec(), 1);
}

TEST(AboutDialogTest, HelpCommandOpensIt) {
    ProgramState state;
    RecordingUi ui;
    ScriptedFileDialogs files;
    QTemporaryDir dir;
    // Points the program's files at a temporary directory, which is removed when the test ends.
    state.filesDir = dir.path();
    VirtualClock clock;
    ScriptedPort port(clock);
    // Declared after the objects it is built from, so it is destroyed before them.
    EditorAssembly editor({state, ui, files, port, clock});
    MainWindow& w = editor.window();
    w.initialise();
    // Stays empty when no dialog opens, which makes the final comparison fail.
    QString seen;
    // Queued before the command, because the command does not return until the dialog is closed.
    whenModalOpens([&](QWidget* modal) {
        seen = modal->objectName();
        qobject_cast<QDialog*>(modal)->accept();
    });
    w.command(114);
    EXPECT_EQ(seen, "AboutBox");
}

TEST(SmallDialogsTest, OkIsTheDefaultButtonFromTheStart) {
    PortDialog port(nullptr, 0, 0, kDevices, quietUi);
    SelectCpuDialog cpu(nullptr, 1);
    AboutDialog about(nullptr);
    const std::pair<QDialog*, QDialogButtonBox*> dialogs[] = {
        {&port, port.form().buttons}, {&cpu, cpu.form().buttons}, {&about, about.form().buttons}};
    for (const auto& [dialog, buttons] : dialogs) {
        SCOPED_TRACE(dialog->objectName().toStdString());
        // The dialogs are not shown yet, so the default must be set while they are built and not
        // when focus first arrives.
        EXPECT_TRUE(buttons->button(QDialogButtonBox::Ok)->isDefault());
        // button() gives null for a button the box does not have, so a dialog with OK alone skips
        // this check.
        if (QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel)) {
            EXPECT_FALSE(cancel->isDefault());
        }
    }

    // Enter in "COM Port Selection" is OK: the choice is stored.
    int comPort = 0;
    int cpuMode = 0;
    whenModalOpens([](QWidget* modal) {
        auto* d = qobject_cast<PortDialog*>(modal);
        ASSERT_NE(d, nullptr);
        d->form().com2Radio->setChecked(true);
        // The key goes to the dialog itself, where QDialog turns Return into a click on the
        // default button.
        QTest::keyClick(d, Qt::Key_Return);
    });
    EXPECT_EQ(runPortDialog(nullptr, comPort, cpuMode, kDevices, quietUi), 1);
    EXPECT_EQ(comPort, 1);
}

TEST(SmallDialogsTest, NoControlIsClipped) {
    // Mixes short, long and empty device names so that the labels are measured with uneven
    // contents.
    PortDialog port(nullptr, 0, 0,
                    PortSetup{{"/dev/ttyS0", "/dev/pts/12", "/dev/serial/by-id/usb-x", ""}},
                    quietUi);
    SelectCpuDialog cpu(nullptr, 1);
    AboutDialog about(nullptr);
    // The list type is spelled out because the three pointers have different types and could not
    // be deduced as one.
    for (QDialog* d : std::initializer_list<QDialog*>{&port, &cpu, &about}) {
        SCOPED_TRACE(d->objectName().toStdString());
        // Shown before measuring, since the layout gives the controls their final sizes only then.
        d->show();
        expectNothingClipped(*d);
        d->hide();
    }
}

}  // namespace
}  // namespace tarn::test

namespace tarn::test {
namespace {

using SmallDialogsWindowTest = EditorTest;

// On a desktop the dialog a command opens takes the keyboard at once, and the main window
// has it back with its focus where it was once the dialog closes.
TEST_F(SmallDialogsWindowTest, ADialogTakesTheKeyboardAndGivesItBack) {
    start();
    activate();
    // Gives the focus a known place, which the last line expects to find again.
    form().frameList->setFocus();
    bool dialogActive = false;
    bool enterReachedOk = false;
    whenModalOpens([&](QWidget* modal) {
        // The active window, not the shared activation a dialog's isActiveWindow() reports.
        dialogActive = QTest::qWaitFor([modal] { return QApplication::activeWindow() == modal; });
        auto* port = qobject_cast<PortDialog*>(modal);
        if (port == nullptr) {
            ADD_FAILURE() << "not the Port dialog";
            // Every early way out closes the dialog first; otherwise command() would stay in the
            // modal loop and the test would hang.
            qobject_cast<QDialog*>(modal)->reject();
            return;
        }
        port->form().com3Radio->setChecked(true);
        // Enter as the user presses it: to whatever has the keyboard now.
        QWidget* target = QApplication::focusWidget();
        if (target == nullptr || target->window() != modal) {
            ADD_FAILURE() << "the keyboard is not in the dialog";
            port->reject();  // the key would go elsewhere
            return;
        }
        QTest::keyClick(target, Qt::Key_Return);
        // keyClick() delivers the key before it returns, so the result is already set here if
        // Enter reached OK.
        enterReachedOk = port->result() == QDialog::Accepted;
    });
    // Blocks until the dialog has closed, so the two flags are filled in by the time they are
    // checked.
    window->command(cmd::kPort);
    EXPECT_TRUE(dialogActive);
    EXPECT_TRUE(enterReachedOk);
    EXPECT_EQ(state.comPort, 2);
    // The main window also gets its activation back with a delay, and the focus widget is only
    // meaningful after that.
    EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == window; }));
    EXPECT_EQ(QApplication::focusWidget(), form().frameList);
}

}  // namespace
}  // namespace tarn::test
