// "COM Port Selection" on Linux: the devices present, a device assigned to each choice (from
// the list or typed), kept at OK and only then, and beside each choice where it leads.

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <set>

#include "app/port_dialog.h"
#include "editor_fixture.h"
#include "support/file_faults.h"
#include "support/port_stand_ins.h"
#include "ui_PORT.h"

namespace tarn::test {
namespace {

const std::string kFtdiLink = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";

// Gives each test a fresh store, a two-row device list and a recorder for messages. The setup
// holds pointers into the fixture, so a test may still change store.saved, ports.overrides or the
// environment as long as it does so before it builds the dialog.
class PortDialogAssignTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A variable outranks a saved assignment, so one left in the shell that runs the tests
        // would change the labels, sources and notes expected below.
        for (const char* v : {"TARN_COM1", "TARN_COM2", "TARN_COM3", "TARN_COM4"}) {
            qunsetenv(v);
        }
        ports.assignments = &store;
        ports.devices = &devices;
    }
    void clickOk(PortDialog& d) { d.form().buttons->button(QDialogButtonBox::Ok)->click(); }
    // Stands in for a mouse click on a row. setCurrentItem() does not emit itemClicked, so the
    // signal is raised by hand. The row must exist, because topLevelItem() gives null past the
    // end.
    void clickRow(PortDialog& d, int row) {
        QTreeWidget* list = d.form().deviceList;
        QTreeWidgetItem* item = list->topLevelItem(row);
        list->setCurrentItem(item);
        emit list->itemClicked(item, 0);
    }

    MemoryPortAssignments store;
    FixedDeviceList devices{sampleDevices()};
    PortSetup ports;
    RecordingUi ui;
};

TEST_F(PortDialogAssignTest, ListsTheDevicesPresent) {
    PortDialog d(nullptr, 0, 0, ports, ui);
    QTreeWidget* list = d.form().deviceList;
    ASSERT_EQ(list->topLevelItemCount(), 2);
    QStringList headers;
    for (int c = 0; c < list->columnCount(); ++c) {
        headers << list->headerItem()->text(c);
    }
    EXPECT_EQ(headers,
              QStringList({"Device", "Description", "Manufacturer", "Serial number", "State"}));
    const QTreeWidgetItem* onboard = list->topLevelItem(0);
    EXPECT_EQ(onboard->text(0), "/dev/ttyS0");
    // The State column names the process that holds the device; the free adapter in the next row
    // leaves it empty.
    EXPECT_EQ(onboard->text(4), "in use (process 812, minicom)");
    const QTreeWidgetItem* ftdi = list->topLevelItem(1);
    EXPECT_EQ(ftdi->text(0), "/dev/ttyUSB0");
    EXPECT_EQ(ftdi->text(1), "FT232R USB UART");
    EXPECT_EQ(ftdi->text(2), "FTDI");
    EXPECT_EQ(ftdi->text(3), "A50285BI");
    EXPECT_EQ(ftdi->text(4), "");
    // The row shows the short kernel name, while its tip carries the by-id link that gets assigned
    // when the row is picked.
    EXPECT_EQ(ftdi->toolTip(0).toStdString(), kFtdiLink);

    // Refresh asks for the list again.
    SerialDevice acm;
    acm.path = "/dev/ttyACM0";
    acm.description = "Arduino Uno";
    devices.devices.push_back(acm);
    d.form().refreshButton->click();
    // One call came from building the dialog and the second from the button, so the list is not
    // polled in between.
    EXPECT_EQ(devices.listCalls, 2);
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->topLevelItem(2)->text(0), "/dev/ttyACM0");
}

TEST_F(PortDialogAssignTest, AListedDeviceIsAssignedByItsStableNameAtOk) {
    // Starts on COM 2 so that the 0 expected after OK can only come from the click on COM 1.
    int comPort = 1;
    int cpuMode = 0;
    // Has to be set up before runPortDialog(), which does not return until the dialog closes.
    whenModalOpens([&](QWidget* modal) {
        auto* d = qobject_cast<PortDialog*>(modal);
        ASSERT_NE(d, nullptr);
        d->form().com1Radio->click();
        clickRow(*d, 1);
        // Row 1 displays /dev/ttyUSB0, yet the box receives the by-id link, which stays the same
        // when the adapter is plugged in again under another number.
        EXPECT_EQ(d->form().pathEdit->text().toStdString(), kFtdiLink);
        // The source already reads "saved" for an edit that is still pending: the label shows what
        // OK would lead to.
        EXPECT_EQ(d->form().com1Source->text(), "saved");
        EXPECT_EQ(d->form().com1Device->toolTip().toStdString(), kFtdiLink);
        EXPECT_EQ(d->form().resolutionNote->text().toStdString(),
                  "COM 1 uses " + kFtdiLink + " (saved).\nThat device is not present now.");
        // Nothing is kept before OK.
        EXPECT_EQ(store.assignCalls, 0);
        clickOk(*d);
    });
    EXPECT_EQ(runPortDialog(nullptr, comPort, cpuMode, ports, ui), 1);
    EXPECT_EQ(comPort, 0);
    // Only the first slot is filled; an empty string means that the port has no assignment.
    EXPECT_EQ(store.saved, (SavedPorts{kFtdiLink, "", "", ""}));
    EXPECT_EQ(store.assignCalls, 1);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(PortDialogAssignTest, ATypedPathIsKeptAndOnlyChangedPortsAreWritten) {
    // COM 4 holds an odd but absolute path that this test never touches, to show that OK leaves
    // unedited ports as they were.
    store.saved = {"/dev/ttyUSB0", "", "", "/dev/ttyS3x"};
    int comPort = 0;
    int cpuMode = 0;
    whenModalOpens([&](QWidget* modal) {
        auto* d = qobject_cast<PortDialog*>(modal);
        ASSERT_NE(d, nullptr);
        // The list marks the device the chosen port is assigned.
        ASSERT_NE(d->form().deviceList->currentItem(), nullptr);
        EXPECT_EQ(d->form().deviceList->currentItem()->text(0), "/dev/ttyUSB0");
        d->form().com2Radio->click();
        EXPECT_EQ(d->form().deviceGroup->title(), "Device for COM 2");
        EXPECT_EQ(d->form().pathEdit->text(), "");
        // COM 2 has no assignment, so the box is empty and its placeholder names the fallback,
        // /dev/ttyS1.
        EXPECT_EQ(d->form().pathEdit->placeholderText(), "none: /dev/ttyS1 is used (default)");
        // The mark on /dev/ttyUSB0 belongs to COM 1 and must go when a port without a device is
        // shown.
        EXPECT_TRUE(d->form().deviceList->selectedItems().isEmpty());
        // The blanks around the path are typed on purpose: both the label and the stored value
        // must come out trimmed.
        QTest::keyClicks(d->form().pathEdit, "  /dev/pts/3 ");
        EXPECT_EQ(d->form().com2Device->text(), "/dev/pts/3");
        EXPECT_EQ(d->form().com2Source->text(), "saved");
        // Return inside the box acts as OK, which is why runPortDialog() gives 1 below without a
        // button being clicked.
        QTest::keyClick(d->form().pathEdit, Qt::Key_Return);
    });
    EXPECT_EQ(runPortDialog(nullptr, comPort, cpuMode, ports, ui), 1);
    EXPECT_EQ(comPort, 1);
    EXPECT_EQ(store.saved, (SavedPorts{"/dev/ttyUSB0", "/dev/pts/3", "", "/dev/ttyS3x"}));
    // Two ports hold assignments that did not change and one was edited, and this takes a single
    // call to the store.
    EXPECT_EQ(store.assignCalls, 1);
}

TEST_F(PortDialogAssignTest, EmptyingThePathRemovesTheAssignment) {
    store.saved = {"/dev/ttyUSB0", "", "", ""};
    PortDialog d(nullptr, 0, 0, ports, ui);
    EXPECT_EQ(d.form().com1Device->text(), "/dev/ttyUSB0");
    d.form().pathEdit->clear();
    // With the box empty, COM 1 falls back to its default at once, before OK.
    EXPECT_EQ(d.form().com1Device->text(), "/dev/ttyS0");
    EXPECT_EQ(d.form().com1Source->text(), "default");
    // The optional holds an empty string, which is a change that removes the assignment. That
    // differs from an optional without a value, so the two must not be merged.
    EXPECT_EQ(d.selection().changes()[0], std::optional<std::string>(""));
    clickOk(d);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(store.saved[0], "");
}

TEST_F(PortDialogAssignTest, CancelChangesNeitherTheChoiceNorTheAssignments) {
    store.saved = {"/dev/ttyUSB0", "", "", ""};
    // Both settings start at values that the clicks below move away from, so a leak past Cancel
    // would show.
    int comPort = 2;
    int cpuMode = 2;
    whenModalOpens([&](QWidget* modal) {
        auto* d = qobject_cast<PortDialog*>(modal);
        ASSERT_NE(d, nullptr);
        d->form().com1Radio->click();
        // Leaves a pending edit on COM 1, and the row click below leaves another on COM 4, so
        // Cancel has two assignments to drop as well as both choices.
        d->form().pathEdit->setText("/dev/pts/8");
        d->form().com4Radio->click();
        clickRow(*d, 0);
        d->form().singleRadio->click();
        d->form().buttons->button(QDialogButtonBox::Cancel)->click();
    });
    EXPECT_EQ(runPortDialog(nullptr, comPort, cpuMode, ports, ui), 0);
    EXPECT_EQ(comPort, 2);
    EXPECT_EQ(cpuMode, 2);
    EXPECT_EQ(store.saved, (SavedPorts{"/dev/ttyUSB0", "", "", ""}));
    EXPECT_EQ(store.assignCalls, 0);
}

TEST_F(PortDialogAssignTest, BesideEachChoiceTheDeviceAndWhereItCameFrom) {
    qputenv("TARN_COM3", "/dev/ttyACM0");
    // Each port tests one origin: COM 1 has only a saved device, COM 2 a saved one under an
    // option, COM 3 a saved one under a variable, and COM 4 nothing. The option and the variable
    // win over the saved device.
    store.saved = {"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyUSB2", ""};
    ports.overrides = {"", "/dev/pts/7", "", ""};
    PortDialog d(nullptr, 1, 0, ports, ui);
    // The variable can go as soon as the dialog is built; COM 3 is still expected to show
    // "environment" below.
    qunsetenv("TARN_COM3");
    const std::pair<QLabel*, QLabel*> beside[] = {{d.form().com1Device, d.form().com1Source},
                                                  {d.form().com2Device, d.form().com2Source},
                                                  {d.form().com3Device, d.form().com3Source},
                                                  {d.form().com4Device, d.form().com4Source}};
    const std::pair<QString, QString> expected[] = {{"/dev/ttyUSB0", "saved"},
                                                    {"/dev/pts/7", "option"},
                                                    {"/dev/ttyACM0", "environment"},
                                                    {"/dev/ttyS3", "default"}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(beside[i].first->text(), expected[i].first) << i;
        EXPECT_EQ(beside[i].second->text(), expected[i].second) << i;
    }
    // The assignment of a port given by an option stays editable; the note says when it counts.
    EXPECT_EQ(d.form().pathEdit->text(), "/dev/ttyUSB1");
    // The label shows the option's device while the box shows the saved one, so the note has to
    // explain why the two differ.
    EXPECT_EQ(d.form().resolutionNote->text(),
              "COM 2 uses /dev/pts/7 (option --com2).\n"
              "The device given here is used without that option.");
}

// An empty box says what the choice leads to without a device of its own: the option's or the
// variable's device before the default one.
TEST_F(PortDialogAssignTest, ThePlaceholderSaysWhatAnEmptyBoxLeadsTo) {
    qputenv("TARN_COM3", "/dev/ttyACM0");
    // COM 1 and COM 2 have saved devices, yet their placeholders must ignore them, since the text
    // tells what happens once the box is emptied.
    store.saved = {"/dev/ttyUSB0", "/dev/ttyUSB1", "", ""};
    ports.overrides = {"", "/dev/pts/7", "", ""};
    PortDialog d(nullptr, 0, 0, ports, ui);
    const std::pair<QRadioButton*, QString> cases[] = {
        {d.form().com1Radio, "none: /dev/ttyS0 is used (default)"},
        {d.form().com2Radio, "none: /dev/pts/7 is used (option --com2)"},
        {d.form().com3Radio, "none: /dev/ttyACM0 is used (environment TARN_COM3)"},
        {d.form().com4Radio, "none: /dev/ttyS3 is used (default)"},
    };
    for (const auto& [radio, placeholder] : cases) {
        radio->click();
        EXPECT_EQ(d.form().pathEdit->placeholderText(), placeholder);
    }
    qunsetenv("TARN_COM3");
}

// The note under the box has one, two or three lines by the choice; the dialog keeps its size
// whichever choice it shows.
TEST_F(PortDialogAssignTest, TheDialogKeepsItsSizeAsTheChoiceChanges) {
    QTemporaryDir links;
    const QString device = links.filePath("ttyUSB9");
    const QString link = links.filePath("by-id-adapter");
    // An empty ordinary file is enough to count as a present device, so the test needs no
    // hardware.
    ASSERT_TRUE(test::writeAll(device, ""));
    ASSERT_TRUE(QFile::link(device, link));
    // A by-path name as long as they come, and not present.
    const std::string longName =
        "/dev/serial/by-path/pci-0000:00:14.0-usb-0:1.4.2.3:1.0-port0-of-a-hub-behind-a-dock";
    qputenv("TARN_COM4", QByteArray::fromStdString(longName));
    // COM1: an option naming a link (three lines); COM2: a device present (one); COM3: a long
    // by-id name of an adapter not plugged in (two); COM4: a variable with a longer name (two,
    // wider than the dialog).
    store.saved = {"", device.toStdString(), kFtdiLink, ""};
    ports.overrides = {link.toStdString(), "", "", ""};
    FixedDeviceList none{{}};
    ports.devices = &none;  // no devices listed: the dialog is as narrow as it gets
    PortDialog d(nullptr, 1, 0, ports, ui);  // opens on the shortest note
    d.show();
    // Lets pending layout work finish, so that the size taken next is the settled one.
    QApplication::processEvents();
    const QSize size = d.size();
    std::set<int> lineCounts;
    // From the one-line note of COM 2 this goes to two lines, two wide ones, three, back to one
    // and again to two, so both growing and shrinking are covered.
    for (QRadioButton* radio : {d.form().com3Radio, d.form().com4Radio, d.form().com1Radio,
                                d.form().com2Radio, d.form().com3Radio}) {
        radio->click();
        QApplication::processEvents();
        // Lines are counted as newlines plus one: a note with two newlines counts as 3.
        lineCounts.insert(static_cast<int>(d.form().resolutionNote->text().count('\n')) + 1);
        EXPECT_EQ(d.size(), size) << radio->text().toStdString();
    }
    EXPECT_EQ(lineCounts, (std::set<int>{1, 2, 3}));  // the notes did differ
    expectNothingClipped(d);
    // The long name is cut in the middle under the box; the tip holds it whole.
    d.form().com4Radio->click();
    // U+2026 is the ellipsis character that marks the cut.
    EXPECT_TRUE(d.form().resolutionNote->text().contains(QChar(0x2026)));
    EXPECT_EQ(d.form().resolutionNote->toolTip().toStdString(),
              "COM 4 uses " + longName +
                  " (environment TARN_COM4).\nThe device given here is used without that "
                  "variable.");
    d.form().com2Radio->click();
    // COM 2's note fits, so the tip must be emptied and not keep the text of COM 4.
    EXPECT_EQ(d.form().resolutionNote->toolTip(), "");
    qunsetenv("TARN_COM4");
}

TEST_F(PortDialogAssignTest, APathThatIsNotAbsoluteIsRefusedAndTheDialogStays) {
    PortDialog d(nullptr, 0, 0, ports, ui);
    // The dialog has to be shown, or the isVisible() check after OK would prove nothing.
    d.show();
    d.form().com3Radio->click();
    d.form().pathEdit->setText("ttyUSB0");
    EXPECT_EQ(d.form().resolutionNote->text(),
              "Give the device by its full path, such as /dev/ttyUSB0, or a device server's "
              "address, such as rfc2217://192.168.1.50:2217.");
    // The label shows where the port leads while the text cannot be used.
    EXPECT_EQ(d.form().com3Device->text(), "/dev/ttyS2");
    // Moves away from the bad path before OK, so the check must cover every port and not just the
    // one on screen.
    d.form().com1Radio->click();
    clickOk(d);
    EXPECT_TRUE(d.isVisible());
    EXPECT_NE(d.result(), QDialog::Accepted);
    // Stops here when no message came, because the next line reads element 0.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0],
              (RecordedMessage{"The device of COM 3 must be given by its full path, such as "
                               "/dev/ttyUSB0.",
                               "COM Port Selection", Icon::Warning, Buttons::Ok}));
    // It goes back to the port whose path is wrong.
    EXPECT_TRUE(d.form().com3Radio->isChecked());
    EXPECT_EQ(store.assignCalls, 0);
}

TEST_F(PortDialogAssignTest, ADeviceServersAddressIsAssignedAndABadOneSaysWhatIsWrong) {
    PortDialog d(nullptr, 0, 0, ports, ui);
    d.show();
    d.form().com3Radio->click();
    // An address is judged by its own rules: the complaint is about the missing port number, not
    // about a full path.
    d.form().pathEdit->setText("tcp://plant-gw");
    EXPECT_EQ(d.form().resolutionNote->text(),
              "tcp://plant-gw: no port number (expected tcp://HOST:PORT or "
              "rfc2217://HOST:PORT).");
    clickOk(d);
    EXPECT_TRUE(d.isVisible());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0],
              (RecordedMessage{"The address of COM 3 cannot be used: no port number (expected "
                               "tcp://HOST:PORT or rfc2217://HOST:PORT).",
                               "COM Port Selection", Icon::Warning, Buttons::Ok}));
    EXPECT_EQ(store.assignCalls, 0);

    // Corrects the same dialog after the refusal, with blanks around the address that must be
    // trimmed.
    d.form().pathEdit->setText(" rfc2217://plant-gw:2217 ");
    EXPECT_EQ(d.form().com3Device->text(), "rfc2217://plant-gw:2217");
    // No "not present" for an address: whether it answers shows only when it is opened.
    EXPECT_EQ(d.form().resolutionNote->text(), "COM 3 uses rfc2217://plant-gw:2217 (saved).");
    clickOk(d);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(store.load()[2], "rfc2217://plant-gw:2217");
    EXPECT_NE(d.form().pathEdit->toolTip().indexOf("rfc2217://HOST:PORT"), -1);
}

TEST_F(PortDialogAssignTest, SettingsThatCannotBeWrittenAreReportedAndNothingChanges) {
    // Makes the store refuse to write; the text is expected again as the second line of the
    // message.
    store.failWith = "/home/u/.config/tarn-frame-editor/tarn-frame-editor.conf: cannot be written";
    int comPort = 0;
    int cpuMode = 0;
    whenModalOpens([&](QWidget* modal) {
        auto* d = qobject_cast<PortDialog*>(modal);
        ASSERT_NE(d, nullptr);
        d->form().com2Radio->click();
        d->form().pathEdit->setText("/dev/ttyUSB0");
        clickOk(*d);
        // A failed write keeps the dialog open with the user's edits, so the test must close it
        // itself or runPortDialog() would never return.
        EXPECT_TRUE(d->isVisible());
        d->reject();
    });
    EXPECT_EQ(runPortDialog(nullptr, comPort, cpuMode, ports, ui), 0);
    // COM 2 was chosen, but the port choice is not taken over when the assignment could not be
    // kept.
    EXPECT_EQ(comPort, 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "Can't keep the port assignment.\n"
              "/home/u/.config/tarn-frame-editor/tarn-frame-editor.conf: cannot be written");
    EXPECT_EQ(ui.messages[0].caption, "COM Port Selection");
    // Without a change OK needs no writing.
    int again = 0;
    // The store is still set to fail, so a result of 1 and an unchanged message count show that OK
    // without edits does not try to write.
    whenModalOpens([&](QWidget* modal) { qobject_cast<PortDialog*>(modal)->accept(); });
    EXPECT_EQ(runPortDialog(nullptr, again, cpuMode, ports, ui), 1);
    EXPECT_EQ(ui.messages.size(), 1u);
}

TEST_F(PortDialogAssignTest, LongPathsAreShownWholeOrCutVisiblyNeverClipped) {
    store.saved = {kFtdiLink, "", "", ""};
    PortDialog d(nullptr, 0, 0, ports, ui);
    d.show();
    expectNothingClipped(d);
    // Under the choice the path is cut in the middle, whole in its tip and in the field.
    EXPECT_NE(d.form().com1Device->text().toStdString(), kFtdiLink);
    EXPECT_TRUE(d.form().com1Device->text().contains(QChar(0x2026)));
    EXPECT_EQ(d.form().com1Device->toolTip().toStdString(), kFtdiLink);
    EXPECT_EQ(d.form().pathEdit->text().toStdString(), kFtdiLink);
    // The box must be at least as wide as its text in its own font, so the long link can be read
    // without moving the cursor.
    EXPECT_GE(d.form().pathEdit->width(),
              d.form().pathEdit->fontMetrics().horizontalAdvance(d.form().pathEdit->text()));
    // Every column shows whole: the list needs no sideways scrolling.
    QApplication::processEvents();
    // A maximum of 0 means that the scroll bar has no range, so all columns fit side by side.
    EXPECT_EQ(d.form().deviceList->horizontalScrollBar()->maximum(), 0);
    for (int c = 0; c < d.form().deviceList->columnCount(); ++c) {
        EXPECT_GE(d.form().deviceList->columnWidth(c),
                  d.form().deviceList->header()->sectionSizeHint(c))
            << c;
    }
}

TEST_F(PortDialogAssignTest, WithoutSettingsNothingCanBeAssigned) {
    // A default PortSetup has neither a store nor a device list, so the dialog has to cope without
    // both and disable the controls that need them.
    PortDialog d(nullptr, 0, 0, PortSetup{}, ui);
    EXPECT_FALSE(d.form().pathEdit->isEnabled());
    EXPECT_FALSE(d.form().deviceList->isEnabled());
    EXPECT_FALSE(d.form().refreshButton->isEnabled());
    EXPECT_EQ(d.form().resolutionNote->text(), "No device can be assigned here.");
}

}  // namespace
}  // namespace tarn::test
