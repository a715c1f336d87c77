// Frame file paths longer than the history record holds: the record, the history file and
// the path kept in the user's settings for the next start.

#include "document/long_path_memory.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <chrono>

#include "document/frame_file.h"
#include "document/history_file.h"
#include "support/file_faults.h"
#include "support/special_files.h"

namespace tarn {
namespace {

using test::readAll;

// The path field has 80 bytes and one is needed for the closing zero: 1 + 74 + 4 = 79 characters
// still fit.
const std::string k79 = "/" + std::string(74, 'a') + ".frm";  // 79 bytes: the most that fits
// One character more, which would fill the field and leave no room for the zero.
const std::string k80 = "/" + std::string(75, 'a') + ".frm";

TEST(LongHistoryPath, TheRecordHoldsAtMost79Bytes) {
    ASSERT_EQ(k79.size(), 79u);
    HistoryRecord h;
    h.setPath(k79);
    EXPECT_TRUE(h.holdsPath());
    EXPECT_EQ(h.path(), k79);
    EXPECT_EQ(readText(h.pathBytes()), k79);

    // A path that does not fit is kept whole outside the record's bytes, while the field in the
    // bytes is emptied. path() gives the full text either way, and holdsPath() tells which case
    // applies.
    h.setPath(k80);
    EXPECT_FALSE(h.holdsPath());
    EXPECT_EQ(h.path(), k80);
    // Never a cut path that would name another file.
    EXPECT_EQ(h.pathBytes()[0], 0);
    EXPECT_EQ(readText(h.pathBytes()), "");

    // A short path has to replace the long one kept outside the bytes, or path() would go on
    // returning the old one.
    h.setPath("/short.frm");
    EXPECT_TRUE(h.holdsPath());
    EXPECT_EQ(h.path(), "/short.frm");

    h.setPath(k80);
    // Clearing must drop the long path too, although it is not among the record's bytes.
    h.clear();
    EXPECT_EQ(h.path(), "");
    EXPECT_TRUE(isUntitled(h));
}

TEST(LongHistoryPath, ALongPathIsTitledAndNamedInTheCaption) {
    HistoryRecord h;
    h.setPath(k80);
    EXPECT_FALSE(isUntitled(h));  // even before a title is set
    h.setTitle("aaaaaaaaaaaaaaaaaa.frm");
    EXPECT_EQ(titleCaption("Tarn Frame Editor", h), "Tarn Frame Editor (" + k80 + ")");
    // Callers that open or save through the history get the full path while the program runs; only
    // the bytes lack it.
    EXPECT_EQ(historyPath(h), QString::fromStdString(k80));
}

TEST(LongHistoryPath, TheHistoryFileGetsAnEmptyPathBesideTheTitle) {
    QTemporaryDir dir;
    HistoryRecord h;
    // Fills the path field first, so the empty path in the file shows that the long one removed
    // the earlier text and did not just leave the field alone.
    h.setPath("/an/earlier/file.frm");
    h.setPath(k80);
    h.setTitle("aaaaaaaaaaaaa");
    ASSERT_TRUE(writeHistoryFile(h, dir.path()));
    const QByteArray bytes = readAll(dir.filePath("dezi_his.dat"));
    // 80 bytes of path and 14 of title. The title here has 13 characters, the most that fit with a
    // closing zero.
    ASSERT_EQ(bytes.size(), 94);
    EXPECT_EQ(bytes[0], '\0');
    EXPECT_EQ(bytes.mid(80, 14), QByteArray("aaaaaaaaaaaaa\0", 14));

    HistoryRecord back;
    ASSERT_TRUE(readHistoryFile(back, dir.path()));
    EXPECT_EQ(back.path(), "");  // opening it fails instead of opening another file
    EXPECT_EQ(back.title(), "aaaaaaaaaaaaa");
}

// A memory that keeps what it is given.
class KeptInMemory : public LongPathMemory {
  public:
    std::optional<KeptPath> load() const override { return kept; }
    // Storing an empty optional means forgetting. There is one place only, so a new entry replaces
    // whatever was kept before.
    void store(const std::optional<KeptPath>& k) override {
        kept = k;
        ++stores;
    }
    std::optional<KeptPath> kept;
    int stores = 0;
};

class LongPathMemoryTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString historyFile() const { return QDir(dir.path()).filePath("dezi_his.dat"); }
    // The file name alone has 94 characters, so the path is too long for the record wherever the
    // temporary directory lies. A different letter gives a different path.
    QString longPath(char c = 'p') const { return dir.filePath(QString(90, QChar(c)) + ".frm"); }
    // The title is taken from the file name, as recalling later compares the two.
    static HistoryRecord recordFor(const QString& path) {
        HistoryRecord h;
        h.setPath(path.toStdString());
        h.setTitle(QFileInfo(path).fileName().toStdString());
        return h;
    }
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    KeptInMemory memory;
};

// The kept path is tied to the history file it was written beside. A long path takes the single
// place from anyone, while a short path clears it only if the entry belongs to the same history
// file.
TEST_F(LongPathMemoryTest, KeepingAfterTheHistoryFileWasWritten) {
    struct Case {
        const char* name;
        std::optional<KeptPath> before;
        bool longRecord;  // else a record that holds its path
        std::optional<KeptPath> after;
    };
    const KeptPath ours{historyFile(), longPath('o')};
    // Same file name in another directory, so only the full path of the history file tells the two
    // apart.
    const KeptPath theirs{QDir(elsewhere.path()).filePath("dezi_his.dat"), longPath('t')};
    const KeptPath current{historyFile(), longPath()};
    const Case cases[] = {
        {"long path, nothing kept", std::nullopt, true, current},
        {"long path replaces ours", ours, true, current},
        {"long path replaces another history file's", theirs, true, current},
        {"short path forgets ours", ours, false, std::nullopt},
        {"short path leaves another history file's", theirs, false, theirs},
        {"short path, nothing kept", std::nullopt, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case, so no case depends on what the one before left behind.
        memory.kept = c.before;
        HistoryRecord h = c.longRecord ? recordFor(longPath()) : recordFor("/short.frm");
        keepLongPath(h, dir.path(), memory);
        EXPECT_EQ(memory.kept, c.after);
    }
    // An untitled document forgets ours as a short path does.
    memory.kept = ours;
    keepLongPath(HistoryRecord{}, dir.path(), memory);
    EXPECT_EQ(memory.kept, std::nullopt);
}

// A path is recalled only when the history file matches, the record's own path is empty and its
// title belongs to the kept path. If one of these fails, the record stays as it was read.
TEST_F(LongPathMemoryTest, RecallingAfterTheHistoryFileWasRead) {
    const QString path = longPath();
    const HistoryRecord written = recordFor(path);  // its bytes: empty path, the title
    struct Case {
        const char* name;
        HistoryRecord record;
        std::optional<KeptPath> kept;
        std::string path;  // afterwards
    };
    HistoryRecord shortRecord = recordFor("/short.frm");
    HistoryRecord untitled;
    HistoryRecord otherTitle;
    otherTitle.setTitle("other.frm");
    HistoryRecord bare;  // the bytes of the written record, as the file gives them back
    // Copying only the bytes leaves the long path behind, as writing and reading the file does.
    // The 94-character name cannot fit the 14-byte title field, so recalling has to accept a title
    // that was cut.
    bare.bytes = written.bytes;
    const std::string none;
    const Case cases[] = {
        {"ours with its title", bare, KeptPath{historyFile(), path}, path.toStdString()},
        {"nothing kept", bare, std::nullopt, none},
        {"kept for another history file", bare,
         KeptPath{QDir(elsewhere.path()).filePath("dezi_his.dat"), path}, none},
        {"another file's title", otherTitle, KeptPath{historyFile(), path}, none},
        {"a record with its own path", shortRecord, KeptPath{historyFile(), path}, "/short.frm"},
        {"an untitled record", untitled, KeptPath{historyFile(), path}, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        memory.kept = c.kept;
        HistoryRecord h = c.record;
        recallLongPath(h, dir.path(), memory);
        EXPECT_EQ(h.path(), c.path);
        EXPECT_EQ(h.title(), c.record.title());
    }
}

// An empty directory name must be turned into the full path before it is stored. Kept as a
// relative name, it would match any directory the program is later started from.
TEST_F(LongPathMemoryTest, ARelativeFilesDirectoryIsTheCurrentOne) {
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    keepLongPath(recordFor(longPath()), QString(), memory);
    // Restored before the next ASSERT, which would leave the test at once on failure and let later
    // tests run in a directory that is about to be removed.
    QDir::setCurrent(before);
    ASSERT_TRUE(memory.kept.has_value());
    EXPECT_EQ(memory.kept->historyFile,
              QFileInfo(dir.path()).canonicalFilePath() + "/dezi_his.dat");
}

TEST_F(LongPathMemoryTest, TheUsersSettingsKeepItUnderHistory) {
    const QString file = dir.filePath("settings.conf");
    SettingsLongPathMemory settings(file);
    EXPECT_EQ(settings.load(), std::nullopt);
    const KeptPath kept{historyFile(), longPath()};
    settings.store(kept);
    // A later run reads it back; the file is the user's settings file format.
    EXPECT_EQ(SettingsLongPathMemory(file).load(), kept);
    // Reads the file with plain QSettings, which fixes the key names as well: an installation's
    // existing settings depend on them.
    QSettings raw(file, QSettings::IniFormat);
    EXPECT_EQ(raw.value("history/path").toString(), longPath());
    EXPECT_EQ(raw.value("history/historyFile").toString(), historyFile());

    // Forgetting leaves the other settings alone.
    raw.setValue("ports/COM1", "/dev/ttyUSB0");
    // setValue changes only memory at first; sync puts the port entry into the file before the
    // memory rewrites it.
    raw.sync();
    settings.store(std::nullopt);
    EXPECT_EQ(SettingsLongPathMemory(file).load(), std::nullopt);
    QSettings after(file, QSettings::IniFormat);
    EXPECT_EQ(after.value("ports/COM1").toString(), "/dev/ttyUSB0");
    EXPECT_FALSE(after.contains("history/path"));
}

// The Port dialog's assignments and this memory share one file and its rules: one that
// cannot be read whole or that is no regular file is never rewritten or waited on.
TEST_F(LongPathMemoryTest, ASettingsFileThatMayNotBeWrittenIsLeftAsItIs) {
    const QString damaged = dir.filePath("damaged.conf");
    // The last line has no equals sign, so the file cannot be read whole. Comparing every byte
    // afterwards also catches a rewrite that loses nothing but the comment.
    const QByteArray text = "# mine\n[ports]\nCOM1=/dev/ttyUSB0\nnot a setting\n";
    ASSERT_TRUE(test::writeAll(damaged, text));
    SettingsLongPathMemory(damaged).store(KeptPath{historyFile(), longPath()});
    EXPECT_EQ(readAll(damaged), text);

    test::FifoWithoutWriter fifo(dir.filePath("fifo.conf"));
    ASSERT_TRUE(fifo.made());
    // One limit covers loading and storing, since opening the FIFO in either direction could wait
    // for the other end.
    const auto start = std::chrono::steady_clock::now();
    SettingsLongPathMemory memoryInAFifo(dir.filePath("fifo.conf"));
    EXPECT_EQ(memoryInAFifo.load(), std::nullopt);
    memoryInAFifo.store(KeptPath{historyFile(), longPath()});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_TRUE(QFileInfo(dir.filePath("fifo.conf")).exists());
    // Replacing the FIFO with a new file under the same name would pass the check for existence,
    // so its kind is checked too.
    EXPECT_FALSE(QFileInfo(dir.filePath("fifo.conf")).isFile());
}

}  // namespace
}  // namespace tarn
