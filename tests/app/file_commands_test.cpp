// New, Open, Save, Save As and the closing flow, with their prompts.

#include <QFile>
#include <QFileInfo>

#include "app/file_commands.h"
#include "app/port_dialog.h"
#include "document/frame_file.h"
#include "document/history_file.h"
#include "editor_fixture.h"
#include "support/file_faults.h"
#include "ui_PORT.h"

namespace tarn::test {
namespace {

// The change prompt in full. Comparing a recorded message with it checks the text, caption, icon
// and buttons together.
const RecordedMessage kSavePrompt{"Save current file before closing?", "Computer Link",
                                  Icon::Question, Buttons::YesNoCancel};

// window->command() takes a number: 101 is New, 102 Open, 103 Save, 104 Save As and 1103 the Port
// dialog. ui.messages and the dialogs' call counters add up over a test, so a later expected count
// includes the earlier calls.
class FileCommandsTest : public EditorTest {
  protected:
    // Starts with a titled document from an existing file.
    void startTitled() {
        // The frame file and the history file must be on disk before start(), which opens the
        // document that the history names. Station 3 differs from a new document's 00 and from the
        // 17 that change() sets, so a test can tell the three apart.
        Documents source;
        resetDocument(source);
        source.saved.setStation(3);
        titledPath = scratch("titled.frm");
        writeFrameFile(titledPath, source.saved, 232);
        writeHistory(titledPath);
        start();
        // Start-up warns about a file that does not look like a frame file, so an empty list shows
        // that this one was taken without a question.
        ASSERT_TRUE(ui.messages.empty());
    }
    // A change the change test notices.
    void change() { form().stationList->setCurrentIndex(17); }
    // A file that cannot be opened gives an empty array, the same as an empty file, so callers
    // that care check the size or use QFileInfo::exists().
    QByteArray fileBytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The station is the byte at offset 2, right after the two-byte channel word. An absent or too
    // short file gives 0xEE (238), which equals none of the stations the tests look for, so a
    // comparison with 17 simply fails.
    std::uint8_t stationIn(const QString& path) {
        QByteArray b = fileBytes(path);
        return b.size() > 2 ? static_cast<std::uint8_t>(b[2]) : 0xEE;
    }

    QString titledPath;
};

// One way through the closing prompt and what must come of it. saveAsCalls separates a save under
// the known name (0) from one that had to ask for a name (1).
struct CloseCase {
    const char* name;
    bool titled;
    Answer answer;
    QString saveAsChoice;  // "" cancels the Save As dialog
    bool closes;
    int saveAsCalls;
    bool written;  // the document went to its file
};

TEST_F(FileCommandsTest, ClosingFlowAnswers) {
    const CloseCase cases[] = {
        {"untitled, Cancel", false, Answer::Cancel, "", false, 0, false},
        {"untitled, No", false, Answer::No, "", true, 0, false},
        {"untitled, Yes, Save As cancelled", false, Answer::Yes, "", false, 1, false},
        {"untitled, Yes, saved as", false, Answer::Yes, "new.frm", true, 1, true},
        {"titled, Cancel", true, Answer::Cancel, "", false, 0, false},
        {"titled, No", true, Answer::No, "", true, 0, false},
        {"titled, Yes", true, Answer::Yes, "", true, 0, true},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // No editor may be alive while the objects it shares with the test are replaced below. In
        // this loop destroy() has already run at the end of the previous round, and calling it
        // again finds window null and an empty pointer.
        TearDown();
        ui = RecordingUi{};
        files = ScriptedFileDialogs{};
        state = ProgramState{};
        // Each round gets its own directory. In a shared one, the history written by a closing
        // round would give the next untitled case a title at start-up.
        QTemporaryDir caseDir;
        state.filesDir = caseDir.path();
        QString target = caseDir.filePath("new.frm");
        if (c.titled) {
            Documents source;
            resetDocument(source);
            target = caseDir.filePath("titled.frm");
            writeFrameFile(target, source.saved, 232);
            // The fixture's writeHistory() writes to dir, but this round's editor looks in
            // caseDir, so the record is built by hand.
            HistoryRecord h;
            h.setPath(target.toStdString());
            h.setTitle("titled.frm");
            writeHistoryFile(h, caseDir.path());
        }
        start();
        window->show();
        change();
        // One answer is enough: the prompt is the only question in these cases, since saving to a
        // path in caseDir succeeds.
        ui.answers = {c.answer};
        if (!c.saveAsChoice.isEmpty()) {
            files.saveAsChoices = {caseDir.filePath(c.saveAsChoice)};
        }
        // close() returns false when the window refuses to close, so the return value and the
        // visibility checked next must agree.
        const bool closed = window->close();
        EXPECT_EQ(closed, c.closes);
        EXPECT_EQ(window->isVisible(), !c.closes);
        ASSERT_GE(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0], kSavePrompt);
        EXPECT_EQ(files.saveAsCalls, c.saveAsCalls);
        // 17 reaches the disk only through a save. Without one, a titled file still holds the
        // station of a reset document, and for an untitled case new.frm does not exist, so
        // stationIn() gives 0xEE; both compare unequal to 17.
        EXPECT_EQ(stationIn(target) == 17, c.written);
        // Leaving the program writes the history file; staying open does not.
        EXPECT_EQ(QFileInfo::exists(caseDir.filePath("dezi_his.dat")), c.closes || c.titled);
        if (c.closes) {
            HistoryRecord written;
            ASSERT_TRUE(readHistoryFile(written, caseDir.path()));
            // The condition groups as (written or titled). "titled, No" therefore still expects
            // the file's path, because dropping the changes does not drop the name, while
            // "untitled, No" expects an empty path.
            EXPECT_EQ(written.path(), c.written || c.titled ? target.toStdString() : "");
        }
        // The editor goes before caseDir is removed at the end of the round.
        destroy();
    }
}

TEST_F(FileCommandsTest, ClosingAnUnchangedDocumentAsksNothing) {
    start();
    window->show();
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(ui.messages.empty());
    HistoryRecord written;
    EXPECT_TRUE(readHistoryFile(written, dir.path()));
    // An untitled document leaves a history file with an empty path, so the next start has no file
    // to open.
    EXPECT_EQ(written.path(), "");
}

TEST_F(FileCommandsTest, ClosingStaysOpenWhenSavingFails) {
    start();
    window->show();
    change();
    ui.answers = {Answer::Yes};
    // Nothing creates missing-dir, so opening the file for writing fails with the system's "No
    // such file or directory".
    files.saveAsChoices = {scratch("missing-dir/x.frm")};
    EXPECT_FALSE(window->close());
    // The first message is the save prompt and the second the error. The failed save counts as a
    // refusal to close, so the changes stay on screen.
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1], (RecordedMessage{"Can't save the frame file.\n" +
                                                   scratch("missing-dir/x.frm").toStdString() +
                                                   ": No such file or directory",
                                               "File Save Error", Icon::Warning, Buttons::Ok}));
    EXPECT_TRUE(window->isVisible());
}

TEST_F(FileCommandsTest, NewAsksOnlyWhenChanged) {
    startTitled();
    // The titled document is unchanged at this point, so New goes ahead without a question and the
    // title falls back to untitled.frm.
    window->command(101);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(window->windowTitle(), "Tarn Frame Editor (untitled.frm)");
    EXPECT_EQ(form().stationList->currentText(), "00");

    change();
    ui.answers = {Answer::Cancel};
    window->command(101);
    // Cancel leaves the document in place: the form still shows 17, not the 00 of a new one.
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(form().stationList->currentText(), "17");

    ui.answers = {Answer::No};
    window->command(101);
    EXPECT_EQ(form().stationList->currentText(), "00");
    // The new document and its saved copy agree again, so another New straight after this would
    // not ask.
    EXPECT_TRUE(isUnchanged(state.docs));
}

TEST_F(FileCommandsTest, NewWithYesSavesTheTitledDocumentFirst) {
    startTitled();
    change();
    ui.answers = {Answer::Yes};
    window->command(101);
    // The document has a name, so Yes writes to it directly. The two checks below show the order:
    // 17 is in the old file, and only then is the name given up.
    EXPECT_EQ(files.saveAsCalls, 0);
    EXPECT_EQ(stationIn(titledPath), 17);
    EXPECT_TRUE(isUntitled(state.history));
}

TEST_F(FileCommandsTest, NewForgetsTheNameWhenSavingAsFails) {
    start();
    change();
    ui.answers = {Answer::Yes};
    files.saveAsChoices = {scratch("missing-dir/x.frm")};
    window->command(101);
    EXPECT_EQ(ui.messages.back().text, "Can't save the frame file.\n" +
                                           scratch("missing-dir/x.frm").toStdString() +
                                           ": No such file or directory");
    // The failed save also calls off New. The path picked in the dialog is not taken over as the
    // document's name.
    EXPECT_TRUE(isUntitled(state.history));
    EXPECT_EQ(form().stationList->currentText(), "17");  // the document stays
}

TEST_F(FileCommandsTest, OpenLeavesTheNameAsItWasWhenSavingAsFails) {
    Documents source;
    resetDocument(source);
    // Station 30 would appear in the form if the Open went through, so the 17 at the end shows
    // that it stopped at the failed save.
    source.saved.setStation(30);
    const QString other = scratch("other.frm");
    writeFrameFile(other, source.saved, 232);
    start();
    change();
    ui.answers = {Answer::Yes};
    const QString failing = scratch("missing-dir/x.frm");
    files.saveAsChoices = {failing};
    files.openChoices = {other};
    window->command(102);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0], kSavePrompt);
    EXPECT_EQ(ui.messages[1].text, "Can't save the frame file.\n" + failing.toStdString() +
                                       ": No such file or directory");
    // Nothing was written under the chosen name: the document stays untitled, and the Open
    // dialog is not reached.
    EXPECT_TRUE(isUntitled(state.history));
    EXPECT_EQ(files.openCalls, 0);
    EXPECT_EQ(window->windowTitle(), "Tarn Frame Editor (untitled.frm)");
    EXPECT_EQ(form().stationList->currentText(), "17");
}

TEST_F(FileCommandsTest, OpenWithYesSavesThenOpens) {
    startTitled();
    change();
    Documents source;
    resetDocument(source);
    // The two files end up with different stations: the changed document puts 17 into titled.frm,
    // and 30 in the form can come only from other.frm.
    source.saved.setStation(30);
    const QString other = scratch("other.frm");
    writeFrameFile(other, source.saved, 232);
    ui.answers = {Answer::Yes};
    files.openChoices = {other};
    window->command(102);
    EXPECT_EQ(files.saveAsCalls, 0);
    EXPECT_EQ(stationIn(titledPath), 17);
    EXPECT_EQ(form().stationList->currentText(), "30");
    EXPECT_EQ(window->windowTitle(), "Tarn Frame Editor (" + other + ")");
}

TEST_F(FileCommandsTest, OpenTakesTheComPortFromTheChannelWord) {
    // The stored word is the channel times a factor for the COM port: 1, 10, 20 or 30 for comPort
    // 0 to 3. So 4220 is 422 x 10 on port 1, 8440 is 422 x 20 on port 2, and 6960 is 232 x 30 on
    // port 3. The word 0 gives channel 0 and port 3.
    struct Case {
        std::uint16_t stored;
        std::uint16_t channel;
        int comPort;
    };
    const Case cases[] = {{232, 232, 0},  {4220, 422, 1},  {8440, 422, 2},
                          {6960, 232, 3}, {12660, 422, 3}, {0, 0, 3}};
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Documents source;
        resetDocument(source);
        const QString path = scratch(QString("c%1.frm").arg(c.stored));
        writeFrameFile(path, source.saved, c.stored);
        // Reset in each round so that the port must come from the file: 12660 follows 6960 and
        // both give 3, which a value left over from the round before would also satisfy.
        state.comPort = 0;
        files.openChoices = {path};
        window->command(102);
        EXPECT_EQ(state.docs.working.channel(), c.channel);
        EXPECT_EQ(state.comPort, c.comPort);
        // For the word 0 both comparisons expect false: channel 0 checks neither radio button.
        EXPECT_EQ(form().rs232Radio->isChecked(), c.channel == 232);
        EXPECT_EQ(form().rs422Radio->isChecked(), c.channel == 422);
    }
    // The word 0 is no COM port's channel: that file is opened only after a warning.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0],
              (RecordedMessage{scratch("c0.frm").toStdString() +
                                   " does not look like a frame file: channel word 0.\nOpen it "
                                   "anyway?",
                               "File Open", Icon::Warning, Buttons::YesNo}));
}

TEST_F(FileCommandsTest, OpenAFile) {
    Documents source;
    resetDocument(source);
    source.saved.setStation(8);
    source.saved.record(0).setName("HELLO");
    const QString path = scratch("other.frm");
    // 12660 is 422 x 30, so the file must give channel 422 and comPort 3.
    writeFrameFile(path, source.saved, 12660);  // 422 saved with COM4
    start();

    files.openChoices = {path};
    window->command(102);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(window->windowTitle(), "Tarn Frame Editor (" + path + ")");
    EXPECT_EQ(state.history.title(), "other.frm");
    EXPECT_EQ(form().stationList->currentText(), "08");
    EXPECT_TRUE(form().rs422Radio->isChecked());
    EXPECT_EQ(form().frameList->item(0)->text(), "0 HELLO");
    EXPECT_EQ(state.comPort, 3);
    EXPECT_TRUE(isUnchanged(state.docs));

    // The Port dialog shows the COM port the file was saved with.
    bool com4 = false;
    // The handler is set up before the command because the Port dialog is modal: command(1103)
    // comes back only after the handler has rejected it. com4 lives outside the lambda so that it
    // can be checked afterwards.
    whenModalOpens([&](QWidget* modal) {
        auto* port = qobject_cast<PortDialog*>(modal);
        ASSERT_NE(port, nullptr);
        com4 = port->form().com4Radio->isChecked() && !port->form().com1Radio->isChecked();
        port->reject();
    });
    window->command(1103);
    EXPECT_TRUE(com4);
}

TEST_F(FileCommandsTest, OpenCancelledChangesNothing) {
    startTitled();
    change();
    // No gives leave to drop the changes, but no file choice is scripted, so the Open dialog is
    // cancelled. The form must still show 17, so the changes may be dropped only once a file has
    // been chosen.
    ui.answers = {Answer::No};
    window->command(102);
    EXPECT_EQ(files.openCalls, 1);
    EXPECT_EQ(files.openStart.at(0), titledPath);  // the dialog opens on the current file
    EXPECT_EQ(form().stationList->currentText(), "17");
    EXPECT_EQ(state.history.path(), titledPath.toStdString());
}

TEST_F(FileCommandsTest, OpenANameThatDoesNotExist) {
    start();
    const QString path = scratch("fresh.frm");
    files.openChoices = {path};
    window->command(102);
    EXPECT_TRUE(ui.messages.empty());
    // The chosen name becomes the document's title although there is no such file yet, which is
    // why the Save below needs no dialog.
    EXPECT_EQ(window->windowTitle(), "Tarn Frame Editor (" + path + ")");
    EXPECT_FALSE(QFileInfo::exists(path));  // written only at the first Save

    window->command(103);
    EXPECT_EQ(files.saveAsCalls, 0);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(fileBytes(path).size(), static_cast<qsizetype>(kDocumentSize));
}

TEST_F(FileCommandsTest, OpenADamagedFileStartsANewDocument) {
    start();
    const QString path = scratch("dir.frm");
    ASSERT_TRUE(QDir().mkdir(path));  // exists, but cannot be read as a file
    files.openChoices = {path};
    window->command(102);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "Can't open the frame file.\n" + path.toStdString() + ": Is a directory");
    // Unlike a name that does not exist, which the document takes over, a path that exists but
    // cannot be read leaves the document untitled.
    EXPECT_EQ(window->windowTitle(), "Tarn Frame Editor (untitled.frm)");
}

// A file that is not a frame file (a text, a JSON export) is opened only after a warning
// that names it and its first odd field; refusing it is like cancelling the dialog.
TEST_F(FileCommandsTest, OpenAFileThatIsNotAFrameFileOnlyWhenTheUserSaysSo) {
    startTitled();
    const QString notes = scratch("notes.frm");
    // "hello" and its line end make the 6 bytes that the warning quotes.
    ASSERT_TRUE(writeAll(notes, "hello\n"));
    const RecordedMessage warning{notes.toStdString() +
                                      " does not look like a frame file: size 6 bytes (a frame "
                                      "file holds 24100).\nOpen it anyway?",
                                  "File Open", Icon::Warning, Buttons::YesNo};
    // Copies taken before the command, because a refused file must leave the history bytes, the
    // working document and the COM port exactly as they were.
    const HistoryRecord before = state.history;
    const FrameDocument document = state.docs.working;
    ui.answers = {Answer::No};
    files.openChoices = {notes};
    window->command(102);
    EXPECT_EQ(ui.messages, std::vector<RecordedMessage>{warning});
    EXPECT_EQ(state.history.bytes, before.bytes);
    EXPECT_EQ(state.docs.working, document);
    EXPECT_EQ(state.comPort, 0);
    EXPECT_EQ(window->windowTitle(), "Tarn Frame Editor (" + titledPath + ")");

    ui.answers = {Answer::Yes};
    files.openChoices = {notes};
    window->command(102);
    // Two messages are the two warnings: the document was never changed, so no save prompt comes
    // between them. The channel word read from "he" is 0x6568, or 25960, which is none of the
    // stored words a save produces.
    EXPECT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(state.history.path(), notes.toStdString());
    // Opened as the editor always opened files: "he" is the channel word, COM4.
    EXPECT_EQ(state.comPort, 3);
    EXPECT_EQ(window->windowTitle(), "Tarn Frame Editor (" + notes + ")");
}

TEST_F(FileCommandsTest, AtStartAnOddLastFileIsOpenedOnlyWhenTheUserSaysSo) {
    const QString json = scratch("export.frm");
    // The text is 19 bytes long, the size quoted in the message below.
    ASSERT_TRUE(writeAll(json, "{\n  \"version\": 1\n}\n"));
    writeHistory(json);
    // The answer has to be in place before start(), since the question about the last file is
    // asked during start-up.
    ui.answers = {Answer::No};
    start();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, json.toStdString() +
                                       " does not look like a frame file: size 19 bytes (a frame "
                                       "file holds 24100).\nOpen it anyway?");
    EXPECT_TRUE(isUntitled(state.history));
    EXPECT_EQ(window->windowTitle(), "Tarn Frame Editor (untitled.frm)");
    EXPECT_EQ(state.comPort, 0);
}

TEST_F(FileCommandsTest, AHistoryFileThatCannotBeWrittenAtExitIsSaidAndKeptAsItWas) {
    // 94 bytes is the size of a history file, so only the content, not the length, is odd.
    const QByteArray old(94, 'h');
    ASSERT_TRUE(writeAll(scratch("dezi_his.dat"), old));
    start();
    // Anything start-up said about the name made of h's is dropped, so that the count below covers
    // closing alone.
    ui.messages.clear();
    bool closed;
    {
        // The limit of 10 bytes is below the 94 a history file needs, so the write fails with
        // "File too large". The inner block keeps the limit to the close itself, and the checks
        // run after it has ended.
        FileSizeLimit limit(10);
        closed = window->close();
    }
    // A history file that cannot be written does not hold the window open, whereas a document that
    // cannot be saved does.
    EXPECT_TRUE(closed);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0],
              (RecordedMessage{"Can't save the history file.\n" +
                                   scratch("dezi_his.dat").toStdString() + ": File too large",
                               "File Save Error", Icon::Warning, Buttons::Ok}));
    EXPECT_TRUE(window->historyLost());
    // All 94 old bytes must survive, so a failed write may neither shorten the old file nor leave
    // part of a new one in its place.
    EXPECT_EQ(fileBytes(scratch("dezi_his.dat")), old);
}

TEST_F(FileCommandsTest, SaveUntitledGoesThroughSaveAs) {
    start();
    change();
    window->command(103);  // Save As cancelled
    EXPECT_EQ(files.saveAsCalls, 1);
    EXPECT_EQ(window->windowTitle(), "Tarn Frame Editor (untitled.frm)");

    const QString path = scratch("first.frm");
    files.saveAsChoices = {path};
    window->command(103);
    EXPECT_EQ(files.saveAsCalls, 2);
    EXPECT_EQ(stationIn(path), 17);
    EXPECT_EQ(window->windowTitle(), "Tarn Frame Editor (" + path + ")");
    EXPECT_TRUE(isUnchanged(state.docs));

    // A titled document saves without a dialog.
    form().stationList->setCurrentIndex(20);
    window->command(103);
    // Still 2: both earlier calls came while the document was untitled.
    EXPECT_EQ(files.saveAsCalls, 2);
    EXPECT_EQ(stationIn(path), 20);
}

TEST_F(FileCommandsTest, SaveStoresTheComPortFactor) {
    start();
    state.comPort = 2;
    form().rs422Radio->click();
    const QString path = scratch("com3.frm");
    files.saveAsChoices = {path};
    window->command(104);
    QByteArray b = fileBytes(path);
    ASSERT_EQ(b.size(), static_cast<qsizetype>(kDocumentSize));
    // COM3 is comPort 2 with the factor 20, so 422 is stored as 422 x 20 = 8440. The factor exists
    // only in the file; the saved copy in memory keeps the plain 422.
    EXPECT_EQ(readU16le(reinterpret_cast<const std::uint8_t*>(b.constData())), 8440);
    EXPECT_EQ(state.docs.saved.channel(), 422);
}

TEST_F(FileCommandsTest, SaveAsAFailingPathKeepsTheOldCaption) {
    startTitled();
    files.saveAsChoices = {scratch("missing-dir/y.frm")};
    window->command(104);
    EXPECT_EQ(ui.messages.back().text, "Can't save the frame file.\n" +
                                           scratch("missing-dir/y.frm").toStdString() +
                                           ": No such file or directory");
    EXPECT_EQ(window->windowTitle(), "Tarn Frame Editor (" + titledPath + ")");
    EXPECT_EQ(state.history.path(), titledPath.toStdString());  // the name it had
}

// A Save As that wrote nothing (here refused by the consistency check) leaves the document's
// name as it was: the next Save asks for a name again instead of writing, without a word, to
// the one the caption never showed.
TEST_F(FileCommandsTest, SaveAfterAFailedSaveAsAsksAgain) {
    start();
    // The names are set in the working copy directly, not through the form. The response name must
    // be the name of some frame, and "ACK" belongs to none, so the check before writing refuses
    // the document.
    state.docs.working.record(1).setName("POLL");
    state.docs.working.record(1).setResponseName("ACK");  // no frame has that name
    const QString chosen = scratch("new.frm");
    files.saveAsChoices = {chosen};
    window->command(104);
    ASSERT_EQ(ui.messages.size(), 1u);
    // The caption counts frames from one, so record(1) is reported as 2.
    EXPECT_EQ(ui.messages[0].caption, "Input Error:2th Frame");
    EXPECT_TRUE(isUntitled(state.history));
    EXPECT_EQ(window->windowTitle(), "Tarn Frame Editor (untitled.frm)");

    window->command(103);  // Save: through the Save As dialog again, which is cancelled
    EXPECT_EQ(files.saveAsCalls, 2);
    // The dialog comes before the consistency check, so cancelling it ends the Save without a
    // second error message.
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(chosen));

    // Mended, the frame saves under the name chosen then.
    state.docs.working.record(1).setResponseName("POLL");
    files.saveAsChoices = {chosen};
    // "POLL" is the name of record 1 itself: a frame may name itself as its response.
    window->command(103);
    EXPECT_EQ(files.saveAsCalls, 3);
    EXPECT_TRUE(QFileInfo::exists(chosen));
    EXPECT_EQ(window->windowTitle(), "Tarn Frame Editor (" + chosen + ")");
}

// The same from a titled document: the name stays the old one, and Save writes there.
TEST_F(FileCommandsTest, ATitledDocumentKeepsItsNameAfterAFailedSaveAs) {
    startTitled();
    state.docs.working.record(1).setName("POLL");
    state.docs.working.record(1).setResponseName("ACK");
    files.saveAsChoices = {scratch("other.frm")};
    window->command(104);
    EXPECT_EQ(state.history.path(), titledPath.toStdString());
    // An empty response name passes the check, so the next Save can write.
    state.docs.working.record(1).setResponseName("");
    window->command(103);
    EXPECT_EQ(files.saveAsCalls, 1);  // Save did not ask
    EXPECT_FALSE(QFileInfo::exists(scratch("other.frm")));
    Documents back;
    int comPort = 0;
    // The file is read back into separate documents to show that the Save reached titled.frm and
    // not just the copy in memory.
    ASSERT_TRUE(openFrameFileAt(titledPath, back, comPort, ui));
    EXPECT_EQ(back.saved.record(1).name(), "POLL");
}

TEST_F(FileCommandsTest, APathTooLongForTheRecordIsSavedAndNamed) {
    start();
    // 90 letters and ".frm" make a name of 94 characters, more than the 80 bytes a history record
    // has for the whole path, wherever the scratch directory lies.
    const QString longPath = scratch(QString(90, 'n') + ".frm");
    form().stationList->setCurrentIndex(6);
    files.saveAsChoices = {longPath};
    window->command(104);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(stationIn(longPath), 6);
    EXPECT_EQ(window->windowTitle(), "Tarn Frame Editor (" + longPath + ")");
    EXPECT_FALSE(isUntitled(state.history));
    // In memory the full path is kept, and the commands below work with it. The title is cut to 13
    // characters.
    EXPECT_EQ(state.history.path(), longPath.toStdString());
    EXPECT_EQ(state.history.title(), "nnnnnnnnnnnnn");

    // Open and Save take it as any other name.
    form().stationList->setCurrentIndex(8);
    window->command(103);
    EXPECT_EQ(stationIn(longPath), 8);
    files.openChoices = {longPath};
    window->command(102);
    EXPECT_EQ(files.openStart.back(), longPath);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(form().stationList->currentText(), "08");

    // The history file cannot hold it: its path is empty, so it never names another file.
    window->command(106);
    QFile history(scratch("dezi_his.dat"));
    ASSERT_TRUE(history.open(QIODevice::ReadOnly));
    const QByteArray bytes = history.readAll();
    // 94 bytes are 80 for the path and 14 for the title, the last of them a terminating zero. A
    // zero in the first byte means an empty path, so a start from this file finds no cut-off name
    // to open.
    ASSERT_EQ(bytes.size(), 94);
    EXPECT_EQ(bytes[0], '\0');
    EXPECT_EQ(bytes.mid(80, 14), QByteArray("nnnnnnnnnnnnn\0", 14));
}

TEST_F(FileCommandsTest, ALongFileNameKeepsAShortTitle) {
    start();
    const QString path = scratch("a-rather-long-name.frm");
    files.saveAsChoices = {path};
    window->command(104);
    EXPECT_EQ(state.history.path(), path.toStdString());
    // Of the 22 characters in the file name the title keeps the first 13, while the path stays
    // whole.
    EXPECT_EQ(state.history.title(), "a-rather-long");
    EXPECT_TRUE(QFileInfo::exists(path));
}

}  // namespace
}  // namespace tarn::test

namespace tarn::test {
namespace {

// The file commands over a pane that is no window: each call the commands make of the pane,
// the dialogs and the prompt, in order. The pane's controls hold station 9, which reaches the
// working copy only through readPane.
class LoggingPane : public DocumentPane {
  public:
    // The pane keeps references, so the state and the log must outlive it; the tests below declare
    // both first.
    explicit LoggingPane(ProgramState& state, std::vector<std::string>& log)
        : state_(state), log_(log) {}
    void readPane() override {
        log_.push_back("readPane");
        state_.docs.working.setStation(9);
    }
    void showDocument() override { log_.push_back("showDocument"); }
    void showTitle() override { log_.push_back("showTitle"); }

  private:
    ProgramState& state_;
    std::vector<std::string>& log_;
};

// Gives the same choice at every call, unlike ScriptedFileDialogs, which uses its choices up. An
// empty choice is Cancel.
class LoggingDialogs : public FileDialogs {
  public:
    LoggingDialogs(std::vector<std::string>& log, QString choice) : log_(log), choice_(choice) {}
    QString openPath(const QString&) override {
        log_.push_back("open dialog");
        return choice_;
    }
    QString saveAsPath(const QString&) override {
        log_.push_back("save as dialog");
        return choice_;
    }

  private:
    std::vector<std::string>& log_;
    QString choice_;
};

class LoggingUi : public RecordingUi {
  public:
    explicit LoggingUi(std::vector<std::string>& log) : log_(log) {}
    Answer showMessage(std::string_view text, std::string_view caption, Icon icon,
                       Buttons buttons) override {
        // Logged before the base class records the message and supplies the scripted answer, so
        // that prompts fall into one sequence with the pane and dialog calls.
        log_.push_back("message " + std::string(text));
        return RecordingUi::showMessage(text, caption, icon, buttons);
    }

  private:
    std::vector<std::string>& log_;
};

TEST(FileCommandsPaneTest, ThePaneIsReadFirstAndShownLast) {
    struct Case {
        const char* name;
        // The result matters for closing, where mayClose() must allow it after No. The other
        // commands return true just to share the check.
        std::function<bool(FileCommands&)> run;
        std::vector<std::string> log;
    };
    const std::string prompt = "message Save current file before closing?";
    // New and Open read the pane before the change test and refresh the title and the controls at
    // the end. A save asks for the name first and reads the pane after that, so a cancelled dialog
    // costs nothing, and it ends with the title alone because the controls already show the
    // document.
    const Case cases[] = {
        {"New",
         [](FileCommands& f) {
             f.newDocument();
             return true;
         },
         {"readPane", prompt, "showTitle", "showDocument"}},
        {"Open",
         [](FileCommands& f) {
             f.open();
             return true;
         },
         {"readPane", prompt, "open dialog", "showTitle", "showDocument"}},
        {"Save (untitled)",
         [](FileCommands& f) {
             f.save();
             return true;
         },
         {"save as dialog", "readPane", "showTitle"}},
        {"Save As",
         [](FileCommands& f) {
             f.saveAs();
             return true;
         },
         {"save as dialog", "readPane", "showTitle"}},
        {"closing", [](FileCommands& f) { return f.mayClose(); }, {"readPane", prompt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        std::vector<std::string> log;
        ProgramState state;
        state.filesDir = dir.path();
        LoggingPane pane(state, log);
        // doc.frm does not exist in the fresh directory. Open takes it as a new name without a
        // message, and the saves create it.
        LoggingDialogs files(log, dir.filePath("doc.frm"));
        LoggingUi ui(log);
        ui.answers = {Answer::No};
        FileCommands commands(state, ui, files, pane);
        commands.start();
        // With no history file in the directory, start() touches neither pane nor dialogs. An
        // empty log here means that the comparison below covers the command alone.
        ASSERT_TRUE(log.empty());
        ASSERT_TRUE(isUnchanged(state.docs));
        EXPECT_TRUE(c.run(commands));
        // Only the pane's station makes the document differ from its saved copy, so the
        // prompt shows that the pane was read before the change test.
        EXPECT_EQ(log, c.log);
    }
}

TEST(FileCommandsPaneTest, LeavingReleasesTheLibraryAndWritesTheHistory) {
    QTemporaryDir dir;
    std::vector<std::string> log;
    ProgramState state;
    state.filesDir = dir.path();
    state.library.loaded = true;
    state.library.image = {1, 2, 3};
    // commands.start() is not called in this test, so the name set here is what leave() finds.
    state.history.setPath("/tmp/kept.frm");
    state.history.setTitle("kept.frm");
    LoggingPane pane(state, log);
    LoggingDialogs files(log, {});
    LoggingUi ui(log);
    FileCommands commands(state, ui, files, pane);
    // leave() asks nothing and never touches the pane, as the empty log shows. The question about
    // unsaved changes belongs to mayClose(), which has to come first.
    commands.leave();
    EXPECT_FALSE(state.library.loaded);
    EXPECT_TRUE(state.library.image.empty());
    HistoryRecord written;
    ASSERT_TRUE(readHistoryFile(written, dir.path()));
    EXPECT_EQ(written.path(), "/tmp/kept.frm");
    EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace tarn::test
