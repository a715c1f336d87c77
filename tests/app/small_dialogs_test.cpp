// "COM Port Selection", "Select CPU" and the About box.

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>

#include "app/about_dialog.h"
#include "app/port_dialog.h"
#include "app/select_cpu_dialog.h"
#include "editor_fixture.h"
#include "ui_AboutBox.h"
#include "ui_PORT.h"
#include "ui_SEL_CPU.h"

namespace tarn::test {
namespace {

// COM1..COM4 given as options; nothing can be assigned.
const PortSetup kDevices{{"/dev/ttyS0", "/dev/pts/7", "/dev/ttyUSB0", "/dev/ttyS3"}};
RecordingUi quietUi;

TEST(PortDialogTest, ShowsTheSettingsAndTheDevices) {
    struct Case {
        int comPort;
        int cpuMode;
        int checkedCom;  // 0..3
        bool single;
    };
    const Case cases[] = {
        {0, 0, 0, true}, {1, 1, 1, false}, {2, 2, 2, false}, {3, 0, 3, true}, {9, 0, 3, true}};
    for (const Case& c : cases) {
        PortDialog d(nullptr, c.comPort, c.cpuMode, kDevices, quietUi);
        EXPECT_EQ(d.objectName(), "PORT");
        EXPECT_EQ(d.windowTitle(), "COM Port Selection");
        QRadioButton* com[] = {d.form().com1Radio, d.form().com2Radio, d.form().com3Radio,
                               d.form().com4Radio};
        for (int i = 0; i < 4; ++i) {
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
    int cpuMode = 2;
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

TEST(SelectCpuDialogTest, OpensOnTheCurrentCpuAndStoresTheChoice) {
    SelectCpuDialog a(nullptr, 1);
    EXPECT_EQ(a.objectName(), "SEL_CPU");
    EXPECT_EQ(a.windowTitle(), "Select CPU");
    EXPECT_TRUE(a.form().cpuARadio->isChecked());
    EXPECT_FALSE(a.form().cpuBRadio->isChecked());
    EXPECT_EQ(a.form().noteLabel->text(),
              "You can connect a Tarn card in extended base (slot 4/5/6/7) through master CPU.");
    SelectCpuDialog b(nullptr, 2);
    EXPECT_TRUE(b.form().cpuBRadio->isChecked());

    int cpuMode = 2;
    whenModalOpens([](QWidget* modal) {
        auto* d = qobject_cast<SelectCpuDialog*>(modal);
        ASSERT_NE(d, nullptr);
        d->form().cpuARadio->click();
        d->accept();
    });
    EXPECT_TRUE(runSelectCpuDialog(nullptr, cpuMode));
    EXPECT_EQ(cpuMode, 1);

    whenModalOpens([](QWidget* modal) {
        auto* d = qobject_cast<SelectCpuDialog*>(modal);
        ASSERT_NE(d, nullptr);
        d->form().cpuBRadio->click();
        d->reject();
    });
    EXPECT_FALSE(runSelectCpuDialog(nullptr, cpuMode));
    EXPECT_EQ(cpuMode, 1);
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
    EXPECT_EQ(about.exec(), 1);
}

TEST(AboutDialogTest, HelpCommandOpensIt) {
    ProgramState state;
    RecordingUi ui;
    ScriptedFileDialogs files;
    QTemporaryDir dir;
    state.filesDir = dir.path();
    MainWindow w(state, ui, files);
    w.initialise();
    QString seen;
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
        EXPECT_TRUE(buttons->button(QDialogButtonBox::Ok)->isDefault());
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
        QTest::keyClick(d, Qt::Key_Return);
    });
    EXPECT_EQ(runPortDialog(nullptr, comPort, cpuMode, kDevices, quietUi), 1);
    EXPECT_EQ(comPort, 1);
}

TEST(SmallDialogsTest, NoControlIsClipped) {
    PortDialog port(nullptr, 0, 0,
                    PortSetup{{"/dev/ttyS0", "/dev/pts/12", "/dev/serial/by-id/usb-x", ""}},
                    quietUi);
    SelectCpuDialog cpu(nullptr, 1);
    AboutDialog about(nullptr);
    for (QDialog* d : std::initializer_list<QDialog*>{&port, &cpu, &about}) {
        SCOPED_TRACE(d->objectName().toStdString());
        d->show();
        expectNothingClipped(*d);
        d->hide();
    }
}

}  // namespace
}  // namespace tarn::test
