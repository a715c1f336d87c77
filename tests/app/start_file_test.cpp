// `tarn-frame-editor FILE`: the file named on the command line is opened instead of the one
// the history file names.

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "document/history_file.h"
#include "editor_fixture.h"

namespace tarn::test {
namespace {

class StartFileTest : public EditorTest {
  protected:
    // The window must exist before initialise is called on it, and whatever a test writes for the
    // start, frame files and history alike, has to be on the disk by then.
    void startWith(const QString& file) {
        create();
        window->initialise(file);
    }
    // The history file names a file of its own, which must not be opened.
    void historyNamesAnother() {
        // Station 5 marks this document: a test that sees another station in the list knows the
        // history's file was not the one loaded.
        Documents other;
        resetDocument(other);
        other.saved.setStation(5);
        writeFrameFile(scratch("history.frm"), other.saved, 232);
        writeHistory(scratch("history.frm"));
    }
};

TEST_F(StartFileTest, OpensTheFileInsteadOfTheHistorysAndRemembersIt) {
    historyNamesAnother();
    Documents source;
    resetDocument(source);
    source.saved.setStation(12);
    source.saved.record(3).setName("REPLY");
    const QString path = scratch("given.frm");
    writeFrameFile(path, source.saved, 8440);  // 422 saved with COM3
    // From here the values can only come from the given file: station 12 against the history's 5,
    // and a name in record 3.
    startWith(path);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(window->windowTitle(), "Tarn Frame Editor (" + path + ")");
    EXPECT_EQ(form().stationList->currentText(), "12");
    EXPECT_EQ(form().frameList->item(3)->text(), "3 REPLY");
    // Ports count from 0 in the state, so COM3 is 2.
    EXPECT_EQ(state.comPort, 2);
    EXPECT_EQ(state.docs.working.channel(), 422);
    EXPECT_EQ(state.history.title(), "given.frm");

    // The next start without FILE opens it again.
    window->command(106);
    // The record is read back from the disk into a fresh object, so the check does not lean on
    // what the window still holds in memory.
    HistoryRecord next;
    ASSERT_TRUE(readHistoryFile(next, state.filesDir));
    EXPECT_EQ(next.path(), path.toStdString());
}

TEST_F(StartFileTest, ARelativeNameIsTakenFromTheCurrentDirectory) {
    Documents source;
    resetDocument(source);
    source.saved.setStation(7);
    writeFrameFile(scratch("here.frm"), source.saved, 232);
    // The current directory belongs to the whole process, so it is put back right after the start
    // and before the expectations, where a failure cannot leave it changed for later tests.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    startWith("here.frm");
    QDir::setCurrent(before);
    // The directory is already restored here, so a full path shows that the relative name was made
    // absolute during the start and not when it is read.
    EXPECT_EQ(state.history.path(), scratch("here.frm").toStdString());
    // The list shows stations with two digits, 7 as 07.
    EXPECT_EQ(form().stationList->currentText(), "07");
}

TEST_F(StartFileTest, ANameThatDoesNotExistGivesANewDocumentOfThatName) {
    historyNamesAnother();
    const QString path = scratch("new.frm");
    startWith(path);
    // A missing file is no error on this path, so no message may appear.
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(window->windowTitle(), "Tarn Frame Editor (" + path + ")");
    // 00 is the station of a fresh document; 05 would mean that the history's file had been
    // loaded.
    EXPECT_EQ(form().stationList->currentText(), "00");
    EXPECT_EQ(state.comPort, 0);
    // Nothing is written until Save.
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(StartFileTest, AFileThatCannotBeReadGivesAnUntitledDocument) {
    historyNamesAnother();
    // A folder with a frame file's name exists but cannot be read as a file, which separates this
    // case from the missing name that gives a new document.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.frm"));
    startWith(scratch("folder.frm"));
    // An assertion and not an expectation, since the next line indexes the first message.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], (RecordedMessage{"Can't open the frame file.\n" +
                                                   scratch("folder.frm").toStdString() +
                                                   ": Is a directory",
                                               "File Open Error", Icon::Warning, Buttons::Ok}));
    EXPECT_EQ(window->windowTitle(), "Tarn Frame Editor (untitled.frm)");
    EXPECT_EQ(form().stationList->currentText(), "00");
}

TEST_F(StartFileTest, APathTheHistoryCannotHoldIsOpened) {
    historyNamesAnother();
    Documents source;
    resetDocument(source);
    source.saved.setStation(21);
    // The name alone is 94 characters, 90 and the 4 of the extension, before the directory in
    // front of it is counted.
    const QString longPath = scratch(QString(90, 'x') + ".frm");
    writeFrameFile(longPath, source.saved, 232);
    startWith(longPath);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(window->windowTitle(), "Tarn Frame Editor (" + longPath + ")");
    EXPECT_EQ(form().stationList->currentText(), "21");
    EXPECT_EQ(state.history.path(), longPath.toStdString());

    // A long name that does not exist yet is a new document of that name.
    const QString newPath = scratch(QString(90, 'y') + ".frm");
    // startWith creates a window again, so the first one is taken down before the second start in
    // the same test.
    destroy();
    startWith(newPath);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(window->windowTitle(), "Tarn Frame Editor (" + newPath + ")");
    EXPECT_EQ(form().stationList->currentText(), "00");
    EXPECT_FALSE(QFileInfo::exists(newPath));
}

}  // namespace
}  // namespace tarn::test
