// The maintenance windows against a scripted module: "Online Change Mode" mirroring its
// state and its enabling rule, "System Infomation", "Write Library" and the Open Lib chooser
// with its description box.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>

#include "link/transfer_choice.h"
#include "maintenance/library_chooser.h"
#include "maintenance/library_file.h"
#include "maintenance/library_state.h"
#include "maintenance/library_write_dialog.h"
#include "maintenance/mode_dialog.h"
#include "maintenance/system_info_dialog.h"
#include "maintenance_fixture.h"
#include "support/modal_dialogs.h"
#include "ui_DlgSetMode.h"
#include "ui_DlgSysInfo.h"
#include "ui_DlgWriteLib.h"
#include "ui_OpenSaveDlg.h"

namespace tarn::test {
namespace {

// The body of a maintenance request frame: "z2" slot "11" "00" "00" length, then the data.
std::string requestBody(int slot, std::vector<std::uint8_t> tail) {
    // The 32 zero bytes go in front of every tail and count in the length. Slot 5 with tail F2 01
    // holds 34 bytes, so the body is "z2" "05" "110000" "22", then 64 zeros and "F201". The length
    // is one byte, so a tail may hold at most 223 bytes.
    std::vector<std::uint8_t> data(32, 0);
    data.insert(data.end(), tail.begin(), tail.end());
    return "z2" + hexOf({static_cast<std::uint8_t>(slot)}) + "110000" +
           hexOf({static_cast<std::uint8_t>(data.size())}) + hexOf(data);
}

// Adds to the scripted link what the windows' constructors take: a slot they share and a way to
// run an exchange. Both belong to the fixture, so they outlive the dialogs a test creates on its
// stack.
class MaintenanceWindow : public MaintenanceLink {
  protected:
    SharedSlot slot;  // the online windows' shared slot
    LinkRunner runner() {
        // The exchange runs in place on the fixture's context, so it is over when click() returns
        // and a test can check port and messages at once. For the same reason the module's answers
        // must be queued before the click.
        return [this](const Exchange& exchange) { return exchange(ctx); };
    }
    // The module's answer to a mode read: the request acknowledged, then its reply.
    void answerModeRead(std::vector<std::uint8_t> reply) {
        port.answer(kAckZ);
        // One closing frame with sequence 0. For the reply {0, 0, 1, 9} its body is "z" "00" "00"
        // "04" "00000109", and dataResponse adds the BCC and the framing bytes.
        port.answer(dataResponse(false, 0, reply));
    }
    static RecordedMessage info(const char* text, const char* caption) {
        return {text, caption, Icon::Information, Buttons::Ok};
    }
};

// Turns each radio group into the number the link uses for that mode, so a test can compare the
// buttons with the bytes of a frame. It keeps a reference to the form, so the dialog must outlive
// it.
struct ModeControls {
    explicit ModeControls(::Ui::DlgSetMode& f) : f(f) {}
    int rs232() const {
        // The order here is the meaning of the result: User 0, Dedicated 1, Library 2, Tolvan 3.
        // The write test finds the same 3 in the frame it sends for Tolvan.
        QRadioButton* b[] = {f.rs232UserRadio, f.rs232DedicatedRadio, f.rs232LibraryRadio,
                             f.rs232TolvanRadio};
        for (int i = 0; i < 4; ++i) {
            if (b[i]->isChecked()) {
                return i;
            }
        }
        // No button is checked. The tests expect 0 to 3, so this value fails their comparison
        // instead of passing for a mode.
        return -1;
    }
    int rs422() const {
        QRadioButton* b[] = {f.rs422UserRadio, f.rs422DedicatedRadio, f.rs422LibraryRadio};
        for (int i = 0; i < 3; ++i) {
            if (b[i]->isChecked()) {
                return i;
            }
        }
        return -1;
    }
    ::Ui::DlgSetMode& f;
};

TEST_F(MaintenanceWindow, ModeDialogOpensOnItsFixedRecord) {
    ModeDialog d(nullptr, slot, runner());
    ModeControls c(d.form());
    EXPECT_EQ(d.objectName(), "DlgSetMode");
    EXPECT_EQ(d.windowTitle(), "Online Change Mode");
    // An assertion that ends the test, because the item texts read below depend on the list being
    // filled.
    ASSERT_EQ(d.form().slotList->count(), 56);
    EXPECT_EQ(d.form().slotList->currentIndex(), 0);
    EXPECT_EQ(d.form().slotList->itemText(0), "SLOT 0");
    ASSERT_EQ(d.form().locationList->count(), 2);
    EXPECT_EQ(d.form().locationList->currentText(), "Local");
    EXPECT_EQ(d.form().locationList->itemText(1), "Remote");
    EXPECT_TRUE(d.form().standAloneRadio->isChecked());
    EXPECT_EQ(c.rs232(), 0);
    EXPECT_EQ(c.rs422(), 0);
    EXPECT_TRUE(d.form().rs422Group->isEnabled());
    EXPECT_EQ(d.form().statusLine->text(), "");
    // The text is empty when the dialog opens, so it is the frame that keeps the status line
    // visible.
    EXPECT_NE(d.form().statusLine->frameShape(), QFrame::NoFrame);
    EXPECT_TRUE(d.form().writeButton->isDefault());
    EXPECT_EQ(d.form().rs232TolvanRadio->text(), "Tolvan Mode");
    EXPECT_EQ(d.form().rs422Group->title(), "RS-422");
    EXPECT_EQ(d.form().channelGroup->title(), "Channel");
    EXPECT_EQ(d.form().slotLabel->text(), "Slot No:");
    EXPECT_EQ(d.form().locationLabel->text(), "Location:");
}

TEST_F(MaintenanceWindow, Rs422GroupOnlyWithStandAlone) {
    ModeDialog d(nullptr, slot, runner());
    d.show();
    // click() emits clicked as a user's press does, while setChecked() emits only toggled. The
    // difference matters further down, where setChecked() leaves the group as it was.
    d.form().interlockRadio->click();
    EXPECT_FALSE(d.form().rs422Group->isEnabled());
    EXPECT_FALSE(d.form().rs422DedicatedRadio->isEnabled());
    d.form().standAloneRadio->click();
    EXPECT_TRUE(d.form().rs422Group->isEnabled());
    // The location list applies the rule too.
    d.form().interlockRadio->setChecked(true);  // as if the rule had not run
    // Still enabled although Interlock is checked: the rule hangs on the user's click, not on the
    // change of state.
    EXPECT_TRUE(d.form().rs422Group->isEnabled());
    // Emits the signal by hand, without moving the list's selection. The handler looks at the
    // radio buttons again and now finds Interlock.
    d.form().locationList->activated(1);
    EXPECT_FALSE(d.form().rs422Group->isEnabled());
    // Changing the buttons or the location only alters the window; no frame goes out until Read or
    // Write.
    EXPECT_TRUE(port.written.empty());
}

// One reply to a mode read and what the window must show for it. The two mode numbers are those
// ModeControls returns.
struct SwitchCase {
    std::uint8_t modeSwitch;
    // RS-232 mode, RS-422 mode, and 1 for stand alone. Positions 8 and 9 show these bytes as they
    // come; the test appends the switch position as byte 3.
    std::vector<std::uint8_t> reply;  // bytes 0..2
    const char* status;
    int rs232;
    int rs422;
    bool standAlone;
};

// The mode switch positions: 0..7 fix the modes, 9 is online, 8 says nothing.
TEST_F(MaintenanceWindow, ReadShowsTheModeSwitchTable) {
    // For positions 6, 0 and 1 the reply disagrees with what the switch fixes, so copying the
    // bytes to the buttons would fail. Position 6 replies {1, 2, 0}, yet the window must show
    // Tolvan, User and stand alone.
    const SwitchCase cases[] = {
        {6, {1, 2, 0}, "Mode switch number : 6 [Offline Mode]", 3, 0, true},
        {9, {1, 2, 1}, "Mode switch number : 9 [Online Mode]", 1, 2, true},
        {8, {2, 1, 1}, "", 2, 1, true},
        // Interlock: the RS-422 buttons keep what they showed (Library, set below), disabled.
        {0, {1, 1, 1}, "Mode switch number : 0 [Offline Mode]", 0, 2, false},
        {1, {0, 0, 1}, "Mode switch number : 1 [Offline Mode]", 1, 2, false},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(int(c.modeSwitch));
        // A new dialog for each case, so that no button keeps its state from the case before.
        ModeDialog d(nullptr, slot, runner());
        ModeControls m(d.form());
        // Library is neither the opening mode nor the RS-422 byte of the two Interlock replies (1
        // and 0). If 2 is still shown after those reads, the buttons were really left alone.
        d.form().rs422LibraryRadio->setChecked(true);
        d.form().slotList->setCurrentIndex(5);
        d.form().locationList->setCurrentIndex(1);
        std::vector<std::uint8_t> reply = c.reply;
        reply.push_back(c.modeSwitch);
        // Port and messages belong to the fixture and last through the loop. Without clearing
        // them, bodies()[0] would still be the first case's request.
        ui.messages.clear();
        port.written.clear();
        answerModeRead(reply);
        d.form().readButton->click();
        ASSERT_FALSE(port.bodies().empty());
        EXPECT_EQ(port.bodies()[0], requestBody(5, {0xF2, 1}));  // Remote
        EXPECT_EQ(d.form().statusLine->text(), c.status);
        EXPECT_EQ(m.rs232(), c.rs232);
        EXPECT_EQ(m.rs422(), c.rs422);
        EXPECT_EQ(d.form().standAloneRadio->isChecked(), c.standAlone);
        EXPECT_EQ(d.form().interlockRadio->isChecked(), !c.standAlone);
        EXPECT_EQ(d.form().rs422Group->isEnabled(), c.standAlone);
        EXPECT_EQ(d.form().locationList->currentText(), "Remote");
        ASSERT_FALSE(ui.messages.empty());
        EXPECT_EQ(ui.messages.back(), info("Operation mode is received.", "Read"));
    }
}

// Notes what the status line shows when each message appears.
class StatusWatch : public RecordingUi {
  public:
    Answer showMessage(std::string_view text, std::string_view caption, Icon icon,
                       Buttons buttons) override {
        // The text is taken before the message is passed on, so it is what a user would see behind
        // the box. The label is null until the dialog exists, because the watch has to be created
        // first; an empty string is noted then.
        seen.push_back(label != nullptr ? label->text() : QString());
        return RecordingUi::showMessage(text, caption, icon, buttons);
    }
    QLabel* label = nullptr;
    std::vector<QString> seen;
};

// The record reaches the controls before "Operation mode is received." appears; a failed
// read leaves the status line empty and the buttons as they were.
TEST_F(MaintenanceWindow, ReadShowsTheRecordBeforeItsMessage) {
    StatusWatch watch;
    // The fixture's own context reports to its plain recording ui, so the watch needs a second
    // one. Port, clock and busy flag are the same objects, and answerModeRead still feeds this
    // dialog.
    LinkContext watched(port, clock, watch, busy);
    ModeDialog d(nullptr, slot, [&](const Exchange& exchange) { return exchange(watched); });
    watch.label = d.form().statusLine;
    answerModeRead({0, 0, 1, 9});
    d.form().readButton->click();
    ASSERT_EQ(watch.seen.size(), 1u);
    EXPECT_EQ(watch.seen[0], "Mode switch number : 9 [Online Mode]");
    EXPECT_EQ(watch.messages[0].text, "Operation mode is received.");

    // The read above left RS-232 on User, which is also the opening mode. Dedicated is neither, so
    // a failed read that reset the buttons or restored the last record would be noticed.
    d.form().rs232DedicatedRadio->setChecked(true);
    port.answer(nak("DCxx"));
    d.form().readButton->click();
    // The text of the earlier, successful read has to go, or it would pass for the result of this
    // one.
    EXPECT_EQ(d.form().statusLine->text(), "");
    EXPECT_TRUE(d.form().rs232DedicatedRadio->isChecked());
}

TEST_F(MaintenanceWindow, InterlockStillSendsTheDisabledRs422Mode) {
    ackEverything();
    ModeDialog d(nullptr, slot, runner());
    d.show();
    d.form().slotList->setCurrentIndex(7);
    d.form().rs232TolvanRadio->click();
    // This has to come before Interlock: a disabled button ignores click(), and the mode would
    // stay User.
    d.form().rs422DedicatedRadio->click();
    d.form().interlockRadio->click();
    ASSERT_FALSE(d.form().rs422Group->isEnabled());
    d.form().writeButton->click();
    // The 3 is Tolvan and the 1 is the Dedicated mode of the group that is now disabled. With the
    // 32 leading zeros the data is 38 bytes, so the length field is "26".
    EXPECT_EQ(port.bodies(), std::vector<std::string>{requestBody(7, {0xF1, 0, 3, 1, 0, 0})});
    // The question and the closing notice. No answer was scripted, and the write goes ahead.
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, "Change Operation Mode?");
    EXPECT_EQ(ui.messages[0].caption, "Write Operation Mode");
    EXPECT_EQ(ui.messages[1], info("Operation Mode Transmission is completed.", "Write"));
    EXPECT_EQ(ui.workingOpened, std::vector<std::string>{"Sending|Sending Data......"});
    EXPECT_TRUE(d.isVisible());
}

TEST_F(MaintenanceWindow, CancelledWriteSendsNothingAndKeepsTheStatus) {
    ModeDialog d(nullptr, slot, runner());
    answerModeRead({0, 0, 1, 9});
    d.form().readButton->click();
    const QString status = d.form().statusLine->text();
    ASSERT_FALSE(status.isEmpty());
    // Counted after the read, whose own request is already among the written frames.
    const std::size_t sent = port.written.size();
    ui.answers = {Answer::Cancel};
    d.form().writeButton->click();
    EXPECT_EQ(port.written.size(), sent);
    EXPECT_EQ(d.form().statusLine->text(), status);
}

TEST_F(MaintenanceWindow, EveryOpeningStartsFromTheFixedRecord) {
    {
        ModeDialog d(nullptr, slot, runner());
        // Position 9 lets the bytes through, so the window shows Tolvan and Library. Both differ
        // from the opening modes, and anything carried into the next dialog would be seen there.
        answerModeRead({3, 2, 1, 9});
        d.form().slotList->setCurrentIndex(9);
        d.form().readButton->click();
        ASSERT_TRUE(d.form().rs232TolvanRadio->isChecked());
    }
    ModeDialog again(nullptr, slot, runner());
    ModeControls m(again.form());
    // The modes start again; the slot is the online windows' shared one, which the read used.
    EXPECT_EQ(again.form().slotList->currentIndex(), 9);
    EXPECT_EQ(m.rs232(), 0);
    EXPECT_EQ(m.rs422(), 0);
    EXPECT_EQ(again.form().statusLine->text(), "");
}

TEST_F(MaintenanceWindow, SystemInfoReadsOnlyWithASlot) {
    SystemInfoDialog d(nullptr, slot, runner());
    EXPECT_EQ(d.objectName(), "DlgSysInfo");
    EXPECT_EQ(d.windowTitle(), "System Infomation");
    EXPECT_EQ(d.form().slotList->count(), 56);
    EXPECT_EQ(d.form().slotList->currentIndex(), 0);  // the shared slot, 0 at start
    // An index of -1 leaves the combo box with no selection, the state in which Read must do
    // nothing.
    d.form().slotList->setCurrentIndex(-1);
    EXPECT_TRUE(d.form().libraryRadio->isChecked());
    EXPECT_EQ(d.form().descriptionLabel->text(), "Description:");
    EXPECT_EQ(d.form().descriptionText->text(), "");
    EXPECT_TRUE(d.form().readButton->isDefault());
    d.show();
    d.form().readButton->click();
    EXPECT_TRUE(port.written.empty());
    EXPECT_TRUE(ui.messages.empty());

    std::vector<std::uint8_t> reply(60, 0);
    const char text[] = "Tarn OS 2.10";
    // The text goes to offset 22, where writeLibraryFile also puts a description. The 12
    // characters are copied without their terminator; the zeros already in the reply end the
    // string.
    std::memcpy(reply.data() + 22, text, sizeof text - 1);
    port.answer(kAckZ);
    port.answer(dataResponse(false, 0, reply));
    d.form().slotList->setCurrentIndex(4);
    d.form().osRadio->click();
    d.form().readButton->click();
    // Choosing the OS button puts a 2 after the F4 code, and the slot is the one picked just
    // before the read.
    EXPECT_EQ(port.bodies()[0], requestBody(4, {0xF4, 2}));
    EXPECT_EQ(d.form().descriptionText->text(), "Tarn OS 2.10");
    EXPECT_EQ(ui.messages,
              std::vector<RecordedMessage>{info("Lib information is received", "Read")});
    EXPECT_TRUE(d.isVisible());
}

// Writes a file of patterned bytes with a library header laid over it, and returns its path so
// that calls can be nested. The size must be at least 64 to hold the header, and the description
// at most 42 bytes.
QString writeLibraryFile(const QString& path, std::size_t size, const char* description,
                         bool signature = true) {
    std::vector<std::uint8_t> file(size);
    for (std::size_t i = 0; i < size; ++i) {
        // The cast keeps the low byte, so the pattern wraps: byte 100 is 300, stored as 44.
        file[i] = static_cast<std::uint8_t>(i * 3);
    }
    // Both texts supply 14 bytes and differ only in the last one. The first has 13 characters, so
    // its terminating zero is copied too; the second has a space there, and that alone makes the
    // file no library.
    std::memcpy(file.data(), signature ? "QX&R SYS TARN" : "QX&R SYS TARN ", 14);
    // This byte comes back in the write request, right after the F3 code.
    file[17] = 0xA2;
    // Left at zero in the file. Loading puts the file's length here, low byte first, as the Open
    // Lib test checks on the image.
    file[18] = file[19] = 0;
    // Clears bytes 22 to 63, so a description shorter than the field ends in zeros and not in the
    // pattern.
    std::memset(file.data() + 22, 0, 42);
    std::memcpy(file.data() + 22, description, std::strlen(description));
    QFile f(path);
    // The function returns a value, and the ASSERT macros compile only in functions that return
    // void.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(file.data()), static_cast<qint64>(file.size()));
    return path;
}

TEST_F(MaintenanceWindow, WriteLibraryShowsTheLoadedFileAndSendsIt) {
    QTemporaryDir dir;
    LibraryState library;
    {
        LibraryWriteDialog none(nullptr, library, slot, runner());
        EXPECT_EQ(none.windowTitle(), "Write Library");
        EXPECT_EQ(none.form().fileText->text(), "");
        // With a slot picked, the missing library is the one thing left to stop the write.
        none.form().slotList->setCurrentIndex(2);
        none.form().writeButton->click();  // no library: nothing happens
        EXPECT_TRUE(port.written.empty());
    }
    ASSERT_EQ(loadLibraryFile(ui, library, writeLibraryFile(dir.filePath("k.lib"), 1000, "Kiln")),
              LibraryLoad::Loaded);
    LibraryWriteDialog d(nullptr, library, slot, runner());
    EXPECT_EQ(d.objectName(), "DlgWriteLib");
    EXPECT_EQ(d.form().libraryGroup->title(), "Library");
    EXPECT_EQ(d.form().fileLabel->text(), "File            :");
    EXPECT_EQ(d.form().descriptionLabel->text(), "Description :");
    EXPECT_EQ(d.form().slotLabel->text(), "Slot No : ");
    EXPECT_EQ(d.form().fileText->text(), dir.filePath("k.lib"));
    EXPECT_EQ(d.form().descriptionText->text(), "Kiln");
    // Slot 2, picked in the dialog before, was not kept, since its write never started. The mode
    // dialog's test shows the other side: a slot that a read has used is shared.
    EXPECT_EQ(d.form().slotList->currentIndex(), 0);  // the shared slot, 0 at start
    d.show();
    d.form().slotList->setCurrentIndex(-1);
    d.form().writeButton->click();  // no slot: nothing happens
    EXPECT_TRUE(port.written.empty());

    ackEverything();
    d.form().slotList->setCurrentIndex(3);
    // The question comes first, naming the file, its description and the slot; No sends
    // nothing.
    ui.answers = {Answer::No};
    d.form().writeButton->click();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0],
              (RecordedMessage{"Write library file[" + dir.filePath("k.lib").toStdString() +
                                   "] into the flash memory of link3 ?\nDescription: Kiln",
                               "Write Library", Icon::Question, Buttons::YesNoDefaultNo}));
    EXPECT_TRUE(port.written.empty());
    d.form().writeButton->click();  // answered Yes
    const auto bodies = port.bodies();
    // One request and 17 data frames: 1000 bytes are 16 frames of 60 and a last one of 40.
    ASSERT_EQ(bodies.size(), 18u);
    // A2 is byte 17 of the file. E8 03 is the length with its low byte first: 3 * 256 + 232 =
    // 1000.
    EXPECT_EQ(bodies[0], requestBody(3, {0xF3, 0xA2, 0xE8, 0x03}));
    // The sixteenth data frame, number 0F counting from 0, with a full 3C = 60 bytes.
    EXPECT_EQ(bodies[16].substr(0, 12), "z20322110F3C");
    // The last data frame, number 10 in hex, holds the remaining 28 hex = 40 bytes.
    EXPECT_EQ(bodies[17].substr(0, 12),
              "z2032200"
              "1028");
    EXPECT_EQ(ui.workingOpened, std::vector<std::string>{"Sending|Sending Data......"});
    EXPECT_EQ(ui.messages.back(), info("Lib file transmission is completed.", "Write"));
    EXPECT_TRUE(d.isVisible());
}

// Moves the chooser's list to `path`, as the user does with the keys or the mouse.
void moveTo(LibraryChooser& chooser, const QString& path) {
    // "listView" is the name Qt gives the list inside its own file dialog. A native system dialog
    // has no such child, and the check below would fail.
    auto* list = chooser.findChild<QListView*>("listView");
    auto* model = chooser.findChild<QFileSystemModel*>();
    // A failed ASSERT leaves only this helper. The test goes on, but it is already marked as
    // failed.
    ASSERT_NE(list, nullptr);
    ASSERT_NE(model, nullptr);
    QModelIndex index = model->index(path);
    ASSERT_TRUE(index.isValid()) << path.toStdString();
    // Making the entry current is what moving with the keys does; nothing is opened or accepted.
    list->setCurrentIndex(index);
}

TEST_F(MaintenanceWindow, ChooserExaminesTheFilesTheUserMovesTo) {
    QTemporaryDir dir;
    const QString lib = writeLibraryFile(dir.filePath("uart.lib"), 200, "UART driver");
    // The upper-case suffix is covered by the filter as well, so the file is listed and only its
    // content rules it out.
    const QString plain = writeLibraryFile(dir.filePath("plain.LIB"), 200, "nope", false);
    LibraryState library;
    // Set without loading anything, to see that the box opens on the state's description and that
    // browsing leaves it alone.
    library.description = "kept one";
    LibraryChooser chooser(nullptr, library);
    chooser.setDirectory(dir.path());
    EXPECT_EQ(chooser.windowTitle(), "Open Lib File");
    EXPECT_EQ(chooser.nameFilters(), QStringList{"Library File (*.LIB) (*.lib *.LIB)"});
    EXPECT_TRUE(chooser.testOption(QFileDialog::HideNameFilterDetails));
    EXPECT_EQ(chooser.defaultSuffix(), "lib");
    EXPECT_EQ(chooser.fileMode(), QFileDialog::ExistingFile);
    QLineEdit* box = chooser.descriptionBox();
    EXPECT_TRUE(box->isReadOnly());
    EXPECT_EQ(box->text(), "kept one");
    auto* label = chooser.findChild<QLabel*>("descriptionLabel");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "File De&scription:");
    EXPECT_EQ(label->buddy(), box);
    chooser.show();

    moveTo(chooser, plain);
    // The file does hold the description "nope", but without the signature it is not shown.
    EXPECT_EQ(box->text(), "Not Lib File!");
    moveTo(chooser, lib);
    EXPECT_EQ(box->text(), "UART driver");
    EXPECT_EQ(library.description, "kept one");  // examining loads nothing
}

TEST_F(MaintenanceWindow, OpenLibLoadsOnlyAConfirmedLibrary) {
    QTemporaryDir dir;
    const QString lib = writeLibraryFile(dir.filePath("uart.lib"), 1000, "UART driver");
    const QString plain = writeLibraryFile(dir.filePath("plain.lib"), 200, "nope", false);
    LibraryState library;
    auto confirm = [&](const QString& file) {
        // The handler has to be set up first, because runOpenLibrary returns only once the chooser
        // has been closed.
        whenModalOpens([file](QWidget* modal) {
            auto* chooser = qobject_cast<LibraryChooser*>(modal);
            ASSERT_NE(chooser, nullptr);
            // The folder comes before the name, since a bare file name is looked up in the
            // directory shown.
            chooser->setDirectory(QFileInfo(file).absolutePath());
            // The name as the user types it into the name box, in the folder shown.
            auto* name = chooser->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            name->setText(QFileInfo(file).fileName());
            ASSERT_EQ(chooser->selectedFiles(), QStringList{file});
            // QFileDialog makes accept() protected, while in QDialog it is public. The call is
            // virtual, so the chooser's own handling still runs.
            static_cast<QDialog*>(chooser)->accept();
        });
        return runOpenLibrary(nullptr, ui, library);
    };
    EXPECT_FALSE(confirm(plain));
    EXPECT_FALSE(library.loaded);
    EXPECT_TRUE(ui.messages.empty());  // the chooser's box said it

    EXPECT_TRUE(confirm(lib));
    EXPECT_TRUE(library.loaded);
    EXPECT_EQ(library.length, 1000);
    // The file had zeros in these two places. After loading they hold 1000 as E8 03, low byte
    // first.
    EXPECT_EQ(library.image[18], 0xE8);
    EXPECT_EQ(library.image[19], 0x03);
    EXPECT_EQ(library.description, "UART driver");

    // Cancel keeps what was loaded; so does a file that is no library.
    whenModalOpens([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    EXPECT_FALSE(runOpenLibrary(nullptr, ui, library));
    EXPECT_FALSE(confirm(plain));
    // Neither the cancelled chooser nor the refused file has touched the library loaded before
    // them.
    EXPECT_EQ(library.path, QFileInfo(lib).absoluteFilePath().toStdString());
}

TEST_F(MaintenanceWindow, NothingIsCutOff) {
    ModeDialog mode(nullptr, slot, runner());
    // Qt settles a window's layout when it is shown, so the sizes can be judged only after this.
    mode.show();
    expectNothingClipped(mode);
    SystemInfoDialog info(nullptr, slot, runner());
    info.show();
    expectNothingClipped(info);
    LibraryState library;
    // The state is filled by hand with a path that need not exist: the dialog shows what the state
    // holds.
    library.loaded = true;
    library.path = "/home/user/libraries/a-rather-long-library-name.lib";
    // Fills the 42 bytes a description can have in a library file with a very wide letter, close
    // to the longest text the label has to show.
    library.description = std::string(42, 'W');
    LibraryWriteDialog write(nullptr, library, slot, runner());
    write.show();
    expectNothingClipped(write);
}

}  // namespace
}  // namespace tarn::test
