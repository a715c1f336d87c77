// A frame file whose path is longer than the history record holds: the next start opens it
// from the path kept in the user's settings, and a path the record holds makes the settings
// forget it.

#include <QFile>
#include <QFileInfo>

#include "document/frame_file.h"
#include "document/history_file.h"
#include "document/long_path_memory.h"
#include "editor_fixture.h"

namespace tarn::test {
namespace {

class LongPathStartTest : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        state.longPaths = &memory;
    }
    // Exit without saving, then the next run over the same files and settings.
    void restart() {
        ui.answers = {Answer::No};
        window->command(cmd::kExit);
        destroy();
        const QString filesDir = state.filesDir;
        state = ProgramState{};
        state.filesDir = filesDir;
        state.longPaths = &memory;
        ui.messages.clear();
        start();
    }
    QByteArray historyBytes() {
        QFile f(scratch("dezi_his.dat"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    SettingsLongPathMemory memory{dir.filePath("settings.conf")};
    const QString longPath = scratch(QString(90, 'l') + ".frm");
    const QString shortPath = scratch("short.frm");
};

TEST_F(LongPathStartTest, SavedUnderALongPathAndOpenedAtTheNextStart) {
    ASSERT_GT(longPath.toLocal8Bit().size(), 79);
    start();
    form().stationList->setCurrentIndex(14);
    files.saveAsChoices = {longPath};
    window->command(cmd::kSaveAs);
    ASSERT_TRUE(ui.messages.empty());

    restart();
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(window->windowTitle(), "Tarn Frame Editor (" + longPath + ")");
    EXPECT_EQ(form().stationList->currentText(), "14");
    EXPECT_EQ(state.history.path(), longPath.toStdString());
    // The history file itself names no file, only the title.
    const QByteArray bytes = historyBytes();
    ASSERT_EQ(bytes.size(), 94);
    EXPECT_EQ(bytes[0], '\0');
    EXPECT_EQ(bytes.mid(80, 14), QByteArray("lllllllllllll\0", 14));
    // And once more: the run that opened it keeps it for the next one too.
    restart();
    EXPECT_EQ(form().stationList->currentText(), "14");
}

TEST_F(LongPathStartTest, APathTheRecordHoldsMakesTheSettingsForgetTheLongOne) {
    Documents source;
    resetDocument(source);
    source.saved.setStation(9);
    writeFrameFile(longPath, source.saved, 2320);  // saved with COM2
    start();
    files.openChoices = {longPath};
    window->command(cmd::kOpen);
    ASSERT_TRUE(ui.messages.empty());
    restart();
    EXPECT_EQ(form().stationList->currentText(), "09");
    EXPECT_EQ(state.comPort, 1);
    ASSERT_TRUE(memory.load().has_value());

    files.saveAsChoices = {shortPath};
    window->command(cmd::kSaveAs);
    restart();
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(window->windowTitle(), "Tarn Frame Editor (" + shortPath + ")");
    EXPECT_EQ(memory.load(), std::nullopt);
    HistoryRecord h;
    ASSERT_TRUE(readHistoryFile(h, state.filesDir));
    EXPECT_EQ(h.path(), shortPath.toStdString());
}

TEST_F(LongPathStartTest, AKeptPathWhoseFileIsGoneOpensNothingElse) {
    start();
    files.saveAsChoices = {longPath};
    window->command(cmd::kSaveAs);
    ASSERT_TRUE(QFile::remove(longPath));
    // A file with the same title beside it must not be taken instead.
    writeFrameFile(scratch("lllllllllllll"), FrameDocument{}, 232);
    restart();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], (RecordedMessage{"Can't open the frame file.\n" +
                                                   longPath.toStdString() +
                                                   ": No such file or directory",
                                               "File Open Error", Icon::Warning, Buttons::Ok}));
    EXPECT_EQ(window->windowTitle(), "Tarn Frame Editor (untitled.frm)");
    EXPECT_TRUE(isUntitled(state.history));
}

}  // namespace
}  // namespace tarn::test
