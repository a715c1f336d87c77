/*
 * Checks saving and reading of whole files against a real file system. writeWholeFile is tried on
 * regular files, links, FIFOs and devices, on targets that must fail, and from two threads at
 * once; readLeadingBytes and readInputFile are tried on the same kinds of file. The fixture gives
 * each test a fresh scratch folder and a string for the failure reason. Many tests end by listing
 * that folder, since a temporary file left behind would show up there as an extra entry.
 */
#include "document/whole_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <thread>

#include "support/file_faults.h"
#include "support/special_files.h"

namespace tarn {
namespace {

using test::readAll;
using test::writeAll;

// The span only borrows the array's bytes. A temporary, as in bytesOf("new"), lives until the end
// of the full expression, so it may be passed straight into a call but not kept in a variable.
std::span<const std::uint8_t> bytesOf(const QByteArray& a) {
    return {reinterpret_cast<const std::uint8_t*>(a.constData()),
            static_cast<std::size_t>(a.size())};
}

// With follow false a link itself is described, not its target. The structure starts zeroed, and a
// zero mode matches none of the S_IS tests.
struct stat statOf(const QString& path, bool follow = true) {
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    (follow ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st));
    return st;
}

// Every entry of the folder, hidden ones too.
QStringList entries(const QTemporaryDir& dir) {
    // On Unix QDir::System is what makes FIFOs and device files appear. Sorting by name lets
    // callers compare with a fixed list.
    return QDir(dir.path())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                   QDir::Name);
}

class WholeFile : public ::testing::Test {
  protected:
    QString file(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
    std::string why;
};

TEST_F(WholeFile, ARegularFileIsReplacedByACompleteNewOneKeepingItsMode) {
    ASSERT_TRUE(writeAll(file("a.frm"), "old"));
    ASSERT_EQ(::chmod(QFile::encodeName(file("a.frm")).constData(), 0640), 0);
    // The inode number tells a replaced file from a rewritten one: writing into the existing file
    // would keep it.
    const ino_t before = statOf(file("a.frm")).st_ino;
    ASSERT_TRUE(writeWholeFile(file("a.frm"), bytesOf("new content"), why)) << why;
    EXPECT_EQ(readAll(file("a.frm")), "new content");
    // A new file took the old one's place (renamed over it), not the old one rewritten.
    EXPECT_NE(statOf(file("a.frm")).st_ino, before);
    // The mask 07777 drops the file type bits from st_mode and keeps the permission bits, so 0640
    // can be compared directly.
    EXPECT_EQ(statOf(file("a.frm")).st_mode & 07777, 0640u);
    EXPECT_EQ(entries(dir), QStringList{"a.frm"});
}

TEST_F(WholeFile, AFifoIsWrittenIntoAndStaysAFifo) {
    const QByteArray fifo = QFile::encodeName(file("pipe"));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    QByteArray received;
    // Opening a FIFO for writing normally waits for a reader, so the reader needs its own thread.
    // Its readAll ends when the writing side is closed.
    std::thread reader([&] {
        QFile f(file("pipe"));
        if (f.open(QIODevice::ReadOnly)) {
            received = f.readAll();
        }
    });
    const QByteArray text(5000, 'j');
    const bool ok = writeWholeFile(file("pipe"), bytesOf(text), why);
    // Join before looking at received: the thread writes it without a lock.
    reader.join();
    EXPECT_TRUE(ok) << why;
    EXPECT_EQ(received, text);
    EXPECT_TRUE(S_ISFIFO(statOf(file("pipe")).st_mode));
    EXPECT_EQ(entries(dir), QStringList{"pipe"});
}

TEST_F(WholeFile, ADeviceIsWrittenIntoAndItsErrorsReported) {
    ASSERT_TRUE(writeWholeFile("/dev/null", bytesOf("gone"), why)) << why;
    EXPECT_TRUE(S_ISCHR(statOf("/dev/null").st_mode));
    // /dev/full can be opened, but writing to it fails for lack of space, so this reaches the
    // error path after a successful open.
    EXPECT_FALSE(writeWholeFile("/dev/full", bytesOf("no room"), why));
    EXPECT_EQ(why, "/dev/full: No space left on device");
    EXPECT_TRUE(S_ISCHR(statOf("/dev/full").st_mode));
}

TEST_F(WholeFile, ALinkKeepsPointingAtTheFileItNames) {
    ASSERT_TRUE(QDir().mkdir(file("real")));
    ASSERT_TRUE(writeAll(file("real/a.frm"), "old"));
    ASSERT_TRUE(QFile::link(file("real/a.frm"), file("link.frm")));
    ASSERT_TRUE(writeWholeFile(file("link.frm"), bytesOf("new"), why)) << why;
    // Needs lstat: following the link would describe real/a.frm, a regular file, even if the link
    // were intact.
    EXPECT_TRUE(S_ISLNK(statOf(file("link.frm"), false).st_mode));
    EXPECT_EQ(readAll(file("real/a.frm")), "new");
    EXPECT_EQ(QDir(file("real")).entryList(QDir::Files | QDir::Hidden), QStringList{"a.frm"});
}

TEST_F(WholeFile, TheLeftoverOfASaveThatDiedIsTakenOverByTheNextSave) {
    ASSERT_TRUE(writeAll(file("a.frm"), "old"));
    // What a save killed half-way leaves: its temporary file, partly written.
    const QString leftover = saveTemporaryPath(file("a.frm"));
    EXPECT_EQ(QFileInfo(leftover).path(), dir.path());
    ASSERT_TRUE(writeAll(leftover, "half a new fi"));
    ASSERT_EQ(entries(dir).size(), 2);
    ASSERT_TRUE(writeWholeFile(file("a.frm"), bytesOf("new"), why)) << why;
    EXPECT_EQ(readAll(file("a.frm")), "new");
    EXPECT_EQ(entries(dir), QStringList{"a.frm"});
}

TEST_F(WholeFile, FailuresNameTheFileAndTheReasonAndChangeNothing) {
    ASSERT_TRUE(writeAll(file("plain"), "x"));
    // A regular file stands where a folder is needed, which gives a different reason from the
    // missing folder further down.
    EXPECT_FALSE(writeWholeFile(file("plain/a.frm"), bytesOf("new"), why));
    EXPECT_EQ(why, file("plain/a.frm").toStdString() + ": Not a directory");
    EXPECT_FALSE(writeWholeFile(dir.path(), bytesOf("new"), why));
    EXPECT_EQ(why, dir.path().toStdString() + ": Is a directory");
    EXPECT_FALSE(writeWholeFile(file("none/a.frm"), bytesOf("new"), why));
    EXPECT_EQ(why, file("none/a.frm").toStdString() + ": No such file or directory");

    ASSERT_TRUE(writeAll(file("a.frm"), "old"));
    bool ok;
    {
        // The limit applies only inside this block, so the checks after it run without it. 100
        // bytes against a limit of 10 make the write fail part-way, after the old file has been
        // found writable.
        test::FileSizeLimit limit(10);
        ok = writeWholeFile(file("a.frm"), bytesOf(QByteArray(100, 'n')), why);
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(why, file("a.frm").toStdString() + ": File too large");
    EXPECT_EQ(readAll(file("a.frm")), "old");
    EXPECT_EQ(entries(dir), (QStringList{"a.frm", "plain"}));
}

TEST_F(WholeFile, AFileThatMayNotBeWrittenIsNotReplaced) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root may write any file";
    }
    ASSERT_TRUE(writeAll(file("a.frm"), "old"));
    // Only the file is read-only; its folder still allows a rename over it. The refusal therefore
    // has to come from the file's own mode.
    ASSERT_EQ(::chmod(QFile::encodeName(file("a.frm")).constData(), 0444), 0);
    EXPECT_FALSE(writeWholeFile(file("a.frm"), bytesOf("new"), why));
    EXPECT_EQ(why, file("a.frm").toStdString() + ": Permission denied");
    EXPECT_EQ(readAll(file("a.frm")), "old");
}

TEST_F(WholeFile, TwoSavesOfOneFileAtOnceNeverMixTheirBytes) {
    // Different letters and lengths make a mixture visible: a result must be exactly 30000 times
    // 'a' or 20000 times 'b'.
    const QByteArray a(30000, 'a');
    const QByteArray b(20000, 'b');
    // Each thread reports through its own flag and string, because the fixture's why would be
    // shared by both. The parameter of that name hides it here.
    auto saver = [&](const QByteArray& content, bool& allOk, std::string& why) {
        std::string reason;
        allOk = true;
        for (int i = 0; i < 200; ++i) {
            if (!writeWholeFile(file("a.frm"), bytesOf(content), reason)) {
                allOk = false;
                why = reason;
            }
        }
    };
    bool okA = false;
    bool okB = false;
    std::string whyA;
    std::string whyB;
    // std::thread copies its arguments unless they are wrapped, so std::ref is needed for the
    // results to reach these locals. They may be read only after both joins.
    std::thread first(saver, std::cref(a), std::ref(okA), std::ref(whyA));
    std::thread second(saver, std::cref(b), std::ref(okB), std::ref(whyB));
    first.join();
    second.join();
    EXPECT_TRUE(okA && okB) << whyA << " / " << whyB;
    const QByteArray result = readAll(file("a.frm"));
    EXPECT_TRUE(result == a || result == b) << "size " << result.size();
    EXPECT_EQ(entries(dir), QStringList{"a.frm"});
}

TEST_F(WholeFile, ReadingNamesTheFileAndTheReason) {
    std::array<std::uint8_t, 8> into{};
    EXPECT_EQ(readLeadingBytes(file("none"), into, why), -1);
    EXPECT_EQ(why, file("none").toStdString() + ": No such file or directory");
    EXPECT_EQ(readLeadingBytes(dir.path(), into, why), -1);
    EXPECT_EQ(why, dir.path().toStdString() + ": Is a directory");
    ASSERT_TRUE(writeAll(file("short"), "abc"));
    // A file shorter than the buffer is no error: the count returned, 3 of 8, says how much of the
    // buffer is filled.
    EXPECT_EQ(readLeadingBytes(file("short"), into, why), 3);
    EXPECT_EQ(into[2], 'c');
}

// Reading what is not a regular file takes no time: nothing is opened that would wait.
TEST_F(WholeFile, OnlyRegularFilesAreReadAndNothingWaitsForAWriter) {
    test::FifoWithoutWriter fifo(file("pipe"));
    ASSERT_TRUE(fifo.made());
    ASSERT_TRUE(writeAll(file("real"), "abc"));
    ASSERT_TRUE(QFile::link(file("real"), file("link")));
    ASSERT_TRUE(QFile::link(file("pipe"), file("link-to-pipe")));
    // Creating a device node usually needs privileges, so its case is added only where that
    // worked.
    const bool device = test::makeZeroDevice(file("zero"));

    struct Case {
        QString name;
        std::string reason;  // empty: read
    };
    std::vector<Case> cases = {
        {"pipe", "a FIFO, not a regular file"},
        {"link-to-pipe", "a FIFO, not a regular file"},
        {"link", ""},
    };
    if (device) {
        cases.push_back({"zero", "a device, not a regular file"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const auto start = std::chrono::steady_clock::now();
        std::array<std::uint8_t, 8> into{};
        const long long n = readLeadingBytes(file(c.name), into, why);
        const InputText text = readInputFile(file(c.name), 1024);
        // One time limit covers both readers, since either could wait on the FIFO.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        if (c.reason.empty()) {
            EXPECT_EQ(n, 3);
            EXPECT_EQ(text.outcome, InputRead::Read);
            EXPECT_EQ(text.bytes, "abc");
            continue;
        }
        EXPECT_EQ(n, -1);
        // readLeadingBytes puts the path in front of the reason; readInputFile gives the reason
        // alone.
        EXPECT_EQ(why, file(c.name).toStdString() + ": " + c.reason);
        EXPECT_EQ(text.outcome, InputRead::NotRegular);
        EXPECT_EQ(text.reason, c.reason);
        EXPECT_TRUE(text.bytes.empty());
    }
}

TEST_F(WholeFile, AWholeReadStopsAtItsLimit) {
    ASSERT_TRUE(writeAll(file("exact"), QByteArray(100, 'x')));
    // The limit is inclusive: 100 bytes pass a limit of 100 and are refused at 99.
    InputText text = readInputFile(file("exact"), 100);
    EXPECT_EQ(text.outcome, InputRead::Read);
    EXPECT_EQ(text.bytes, std::string(100, 'x'));
    EXPECT_EQ(readInputFile(file("exact"), 99).outcome, InputRead::TooLarge);

    // Refused on its size, before a byte is read: a sparse file of 3 GB costs nothing.
    ASSERT_TRUE(test::makeSparseFile(file("huge"), 3LL * 1024 * 1024 * 1024));
    text = readInputFile(file("huge"), 1024 * 1024);
    EXPECT_EQ(text.outcome, InputRead::TooLarge);
    EXPECT_EQ(text.reason, "larger than 1048576 bytes");
    EXPECT_TRUE(text.bytes.empty());

    text = readInputFile(file("none"), 100);
    EXPECT_EQ(text.outcome, InputRead::Failed);
    EXPECT_EQ(text.reason, "No such file or directory");
    text = readInputFile(dir.path(), 100);
    // A folder counts as Failed with the system's own reason, unlike FIFOs and devices, which give
    // NotRegular.
    EXPECT_EQ(text.outcome, InputRead::Failed);
    EXPECT_EQ(text.reason, "Is a directory");
}

}  // namespace
}  // namespace tarn
