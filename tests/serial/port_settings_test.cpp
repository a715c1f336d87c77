/*
 * Checks SettingsPortAssignments against real INI files in temporary directories: what assign
 * stores, what load accepts and what failure reports after a refused or failed assignment. Values
 * pass through the file, so a second object or a separate QSettings on the same path has to see
 * them. The last test points XDG_CONFIG_HOME at its own directory so that the user's real settings
 * stay untouched.
 */
#include "serial/port_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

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
