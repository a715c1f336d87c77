#include "serial/port_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <chrono>

#include "support/special_files.h"

namespace tarn {
namespace {

TEST(PortSettings, AssignmentsSurviveAndCanBeRemoved) {
    QTemporaryDir dir;
    const QString file = dir.filePath("ports.conf");
    {
        // The inner scope ends this object before the file is read again, so the values below must
        // come from the file.
        SettingsPortAssignments store(file);
        // A file that does not exist yet loads as four empty entries and is no error.
        EXPECT_EQ(store.load(), SavedPorts{});
        EXPECT_TRUE(store.assign(0, "/dev/ttyUSB0"));
        EXPECT_TRUE(store.assign(3, "/dev/serial/by-id/usb-x"));
    }
    SettingsPortAssignments again(file);
    EXPECT_EQ(again.load(), (SavedPorts{"/dev/ttyUSB0", "", "", "/dev/serial/by-id/usb-x"}));
    // An empty device removes the entry for COM1 and must leave COM4 as it was.
    EXPECT_TRUE(again.assign(0, ""));
    EXPECT_EQ(again.load(), (SavedPorts{"", "", "", "/dev/serial/by-id/usb-x"}));
    EXPECT_EQ(again.location(), file.toStdString());

    // What another program wrote meanwhile is seen at the next load.
    QSettings other(file, QSettings::IniFormat);
    other.setValue("ports/COM2", "/dev/pts/5");
    // QSettings delays its writes; sync puts the value into the file now, before the next load.
    other.sync();
    EXPECT_EQ(again.load()[1], "/dev/pts/5");
    // The file keeps one group with a key per port.
    QFile text(file);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QByteArray bytes = text.readAll();
    // Looks at the raw text, because the group and key names are what other programs and hand
    // edits rely on.
    EXPECT_TRUE(bytes.contains("[ports]")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("COM4=/dev/serial/by-id/usb-x")) << bytes.toStdString();
}

TEST(PortSettings, AHandEditedEntryThatIsNoPathIsNotUsed) {
    QTemporaryDir dir;
    const QString file = dir.filePath("ports.conf");
    {
        // Leaving this scope destroys the QSettings, which writes the entries before the store
        // reads them.
        QSettings s(file, QSettings::IniFormat);
        s.setValue("ports/COM1", "ttyUSB0");
        s.setValue("ports/COM2", "  /dev/ttyUSB1  ");
    }
    SettingsPortAssignments store(file);
    // The relative name loads as empty, while the padded path is trimmed and kept.
    EXPECT_EQ(store.load(), (SavedPorts{"", "/dev/ttyUSB1", "", ""}));
    EXPECT_FALSE(store.assign(0, "ttyUSB0"));
    EXPECT_EQ(store.failure(), "'ttyUSB0' is not a device path");
    // The path is valid, but index 4 is past the last slot, COM4 at index 3.
    EXPECT_FALSE(store.assign(4, "/dev/ttyUSB0"));
}

TEST(PortSettings, AFileThatCannotBeWrittenIsReported) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "as root every file can be written";
    }
    QTemporaryDir dir;
    // Mode 0500 lets the directory be entered and listed, but no file can be created in it. The
    // mode is put back at the end so that QTemporaryDir can remove the directory.
    ASSERT_EQ(::chmod(dir.path().toLocal8Bit().constData(), 0500), 0);
    SettingsPortAssignments store(dir.filePath("ports.conf"));
    EXPECT_FALSE(store.assign(0, "/dev/ttyUSB0"));
    EXPECT_EQ(store.failure(), dir.filePath("ports.conf").toStdString() + ": cannot be written");
    ::chmod(dir.path().toLocal8Bit().constData(), 0700);
}

TEST(PortSettings, AParentThatIsAFileIsReported) {
    // Works as root too: no one can create a file below a regular file.
    QTemporaryDir dir;
    QFile blocker(dir.filePath("notadir"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Uses the regular file as if it were a directory, so neither the settings file nor its parent
    // can be created.
    const QString file = dir.filePath("notadir/ports.conf");
    SettingsPortAssignments store(file);
    EXPECT_FALSE(store.assign(1, "/dev/ttyUSB0"));
    EXPECT_EQ(store.failure(), file.toStdString() + ": cannot be written");
    // A value that could not be written must not show up in a later load.
    EXPECT_EQ(store.load(), SavedPorts{});
}

QByteArray contentOf(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct stat linkStat(const QString& path) {
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

// A settings path that leads to anything but a regular file is neither read nor written: a
// device node stays a device node, a FIFO is never waited on, a link to nothing makes nothing.
TEST(PortSettings, APathThatLeadsToNoRegularFileIsLeftAlone) {
    QTemporaryDir dir;
    test::FifoWithoutWriter fifo(dir.filePath("fifo"));
    ASSERT_TRUE(fifo.made());
    ASSERT_TRUE(QFile::link(dir.filePath("fifo"), dir.filePath("to-fifo.conf")));
    ASSERT_TRUE(QFile::link(dir.filePath("none"), dir.filePath("to-nothing.conf")));
    ASSERT_TRUE(QDir().mkdir(dir.filePath("folder.conf")));
    struct Case {
        QString path;
        std::string problem;
    };
    const std::string at = dir.path().toStdString() + "/";
    std::vector<Case> cases = {
        {dir.filePath("fifo"), at + "fifo: a FIFO, not a regular file"},
        {dir.filePath("to-fifo.conf"),
         at + "to-fifo.conf: a link to " + at + "fifo, a FIFO, not a regular file"},
        {dir.filePath("to-nothing.conf"),
         at + "to-nothing.conf: a link to " + at + "none, which does not exist"},
        {dir.filePath("folder.conf"), at + "folder.conf: a directory, not a regular file"},
    };
    // A device node of the test's own (root only), reached through a link as ~/.config's
    // file could be.
    if (test::makeZeroDevice(dir.filePath("zero"))) {
        ASSERT_TRUE(QFile::link(dir.filePath("zero"), dir.filePath("to-device.conf")));
        cases.push_back({dir.filePath("to-device.conf"), at + "to-device.conf: a link to " + at +
                                                             "zero, a device, not a regular file"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const struct stat before = linkStat(c.path);
        const auto start = std::chrono::steady_clock::now();
        SettingsPortAssignments store(c.path);
        EXPECT_EQ(store.load(), SavedPorts{});
        EXPECT_EQ(store.readProblem(), c.problem);
        EXPECT_FALSE(store.assign(0, "/dev/ttyUSB0"));
        EXPECT_EQ(store.failure(), c.problem);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        const struct stat after = linkStat(c.path);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("none")));
    struct stat device {};
    if (::stat(QFile::encodeName(dir.filePath("zero")).constData(), &device) == 0) {
        EXPECT_TRUE(S_ISCHR(device.st_mode)) << "the device node was replaced";
    }
}

// A link to a regular file is how a settings file often lives (a dotfiles repository): the
// file it names is written and the link stays a link.
TEST(PortSettings, ALinkToARegularFileWritesThatFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkdir(dir.filePath("dotfiles")));
    const QString real = dir.filePath("dotfiles/tarn.conf");
    {
        QFile f(real);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[ports]\nCOM2=/dev/ttyUSB1\n");
    }
    const QString link = dir.filePath("tarn-frame-editor.conf");
    ASSERT_TRUE(QFile::link(real, link));
    SettingsPortAssignments store(link);
    EXPECT_EQ(store.readProblem(), "");
    ASSERT_TRUE(store.assign(0, "/dev/ttyUSB0")) << store.failure();
    EXPECT_TRUE(S_ISLNK(linkStat(link).st_mode));
    EXPECT_EQ(store.load(), (SavedPorts{"/dev/ttyUSB0", "/dev/ttyUSB1", "", ""}));
    EXPECT_TRUE(contentOf(real).contains("COM1=/dev/ttyUSB0"));
}

// QSettings drops a line it cannot read (and every comment) when it writes the file: such a
// file is read for what it holds, never written, and the failure says so.
TEST(PortSettings, ADamagedFileIsReadButNeverRewritten) {
    QTemporaryDir dir;
    const QString file = dir.filePath("ports.conf");
    const QByteArray text =
        "# kept by hand: the bench adapter\n[ports]\nCOM1=/dev/ttyUSB0\nthis line is damaged\n";
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    const std::string problem = file.toStdString() +
                                ": line 4 is not a setting (NAME=VALUE); the file is left as it is "
                                "until that line is mended or removed";
    SettingsPortAssignments store(file);
    EXPECT_EQ(store.load()[0], "/dev/ttyUSB0");
    EXPECT_EQ(store.readProblem(), problem);
    EXPECT_FALSE(store.assign(1, "/dev/ttyUSB1"));
    EXPECT_EQ(store.failure(), problem);
    EXPECT_EQ(contentOf(file), text);

    // A group that is never closed: QSettings itself says it cannot read the file.
    const QByteArray unclosed = "[ports\nCOM1=/dev/ttyUSB0\n";
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(unclosed);
    }
    EXPECT_FALSE(store.assign(1, "/dev/ttyUSB1"));
    EXPECT_EQ(store.failure(), file.toStdString() +
                                   ": line 1 is not a setting (NAME=VALUE); the file is left as it "
                                   "is until that line is mended or removed");
    EXPECT_EQ(contentOf(file), unclosed);

    // Far too large to be a settings file: not even read.
    ASSERT_TRUE(test::makeSparseFile(file, 3LL << 30));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(store.load(), SavedPorts{});
    EXPECT_FALSE(store.assign(1, "/dev/ttyUSB1"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(store.failure(),
              file.toStdString() + ": larger than 1048576 bytes, which no settings file is");
    EXPECT_EQ(QFileInfo(file).size(), 3LL << 30);
}

// Comments and the layout of a file that reads whole are QSettings' to keep or not; the
// settings themselves survive every write.
TEST(PortSettings, AFileThatReadsWholeIsWrittenWithEverySetting) {
    QTemporaryDir dir;
    const QString file = dir.filePath("ports.conf");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("; a comment\n\n[history]\npath=/srv/x.frm\n[ports]\nCOM1 = /dev/ttyUSB0\n");
    }
    SettingsPortAssignments store(file);
    EXPECT_EQ(store.readProblem(), "");
    ASSERT_TRUE(store.assign(1, "/dev/ttyUSB1")) << store.failure();
    EXPECT_EQ(store.load(), (SavedPorts{"/dev/ttyUSB0", "/dev/ttyUSB1", "", ""}));
    EXPECT_TRUE(contentOf(file).contains("path=/srv/x.frm")) << contentOf(file).toStdString();
}

// The user's settings: $XDG_CONFIG_HOME/tarn-frame-editor/tarn-frame-editor.conf. Qt reads
// the variable once, so this test sets it before anything else uses the settings.
TEST(PortSettings, TheUsersFileFollowsXdgConfigHome) {
    QTemporaryDir home;
    // Has to come before the store is constructed, because the default location is worked out from
    // it.
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    SettingsPortAssignments store;
    EXPECT_EQ(store.location(),
              (home.path() + "/tarn-frame-editor/tarn-frame-editor.conf").toStdString());
    EXPECT_TRUE(store.assign(2, "/dev/ttyACM0"));
    EXPECT_TRUE(QFile::exists(home.path() + "/tarn-frame-editor/tarn-frame-editor.conf"));
    // A new object reads the value back from the file; slot 2 is COM3.
    EXPECT_EQ(SettingsPortAssignments().load()[2], "/dev/ttyACM0");
}

}  // namespace
}  // namespace tarn
