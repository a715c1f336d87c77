// Command line, the place of the history file, and a start without memory.

#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <new>

#include "app/command_line.h"
#include "app/files_directory.h"
#include "app/program_start.h"
#include "support/port_stand_ins.h"
#include "support/recording_ui.h"
#include "version/version.h"

namespace tarn::test {
namespace {

// The parser prints nothing and ends nothing itself: it gives back the text, the exit code and
// whether to leave, which lets a test run it in its own process.
TEST(CommandLineTest, ComPathsHelpAndVersion) {
    EditorOptions o = parseEditorCommandLine(
        {"tarn-frame-editor", "--com1", "/dev/pts/4", "--com3=/dev/ttyUSB1"});
    EXPECT_FALSE(o.exitNow);
    // The paths are indexed from 0, so --com1 fills entry 0 and --com3 entry 2. One is given as
    // two words and the other with an equals sign, and both forms must be taken.
    EXPECT_EQ(o.comPaths[0], "/dev/pts/4");
    EXPECT_EQ(o.comPaths[1], "");
    EXPECT_EQ(o.comPaths[2], "/dev/ttyUSB1");

    EXPECT_EQ(o.file, "");

    EditorOptions help = parseEditorCommandLine({"tarn-frame-editor", "--help"});
    EXPECT_TRUE(help.exitNow);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.output.startsWith("Usage: tarn-frame-editor [options] [FILE]"))
        << help.output.toStdString();
    EXPECT_TRUE(help.output.contains("--com4 <PATH>"));

    EditorOptions version = parseEditorCommandLine({"tarn-frame-editor", "--version"});
    EXPECT_TRUE(version.exitNow);
    EXPECT_EQ(version.output, QString("tarn-frame-editor %1\n").arg(kVersion));

    // Three ways to be wrong: an option without its value, an unknown option, and a second file
    // where one is allowed. Each ends with status 2 and a message that starts with the program's
    // name.
    for (QStringList bad :
         {QStringList{"tarn-frame-editor", "--com2"}, QStringList{"tarn-frame-editor", "--bogus"},
          QStringList{"tarn-frame-editor", "a.frm", "b.frm"}}) {
        EditorOptions e = parseEditorCommandLine(bad);
        EXPECT_TRUE(e.exitNow);
        EXPECT_EQ(e.exitCode, 2);
        EXPECT_TRUE(e.error.startsWith("tarn-frame-editor: ")) << e.error.toStdString();
    }
}

TEST(CommandLineTest, AFrameFileToOpen) {
    EditorOptions o =
        parseEditorCommandLine({"tarn-frame-editor", "--com1", "/dev/pts/4", "x.frm"});
    EXPECT_FALSE(o.exitNow);
    EXPECT_EQ(o.file, "x.frm");
    EXPECT_EQ(o.comPaths[0], "/dev/pts/4");
    // A file manager may hand over a name that looks like an option after "--".
    EditorOptions dashed = parseEditorCommandLine({"tarn-frame-editor", "--", "-odd.frm"});
    EXPECT_FALSE(dashed.exitNow);
    EXPECT_EQ(dashed.file, "-odd.frm");
}

// Each port is settled by a different source. COM1 has an option, a variable and a saved path, and
// the option wins; COM2 has a variable and a saved path, and the variable wins; COM4 has only its
// saved path; COM3 falls through to the default.
TEST(CommandLineTest, DevicesFromOptionEnvironmentSavedOrDefault) {
    qputenv("TARN_COM2", "/dev/pts/9");
    // Variables set on the machine that runs the tests would otherwise decide COM3 and COM4.
    qunsetenv("TARN_COM3");
    qunsetenv("TARN_COM4");
    qputenv("TARN_COM1", "/dev/from-env");
    test::MemoryPortAssignments saved;
    saved.saved = {"/dev/saved-1", "/dev/saved-2", "", "/dev/saved-4"};
    EditorOptions o = parseEditorCommandLine({"tarn-frame-editor", "--com1", "/dev/from-option"});
    // The setup holds the address of saved, which therefore has to stay alive while ports is
    // asked.
    PortSetup ports{o.comPaths, &saved};
    EXPECT_EQ(ports.resolve(0), (ResolvedPort{"/dev/from-option", PortSource::Option}));
    EXPECT_EQ(ports.resolve(1), (ResolvedPort{"/dev/pts/9", PortSource::Environment}));
    EXPECT_EQ(ports.resolve(2), (ResolvedPort{"/dev/ttyS2", PortSource::Default}));
    EXPECT_EQ(ports.resolve(3), (ResolvedPort{"/dev/saved-4", PortSource::Saved}));
    // The environment is shared by the whole process, so the two variables set above are removed
    // again for the tests that follow.
    qunsetenv("TARN_COM1");
    qunsetenv("TARN_COM2");
}

TEST(FilesDirectoryTest, CurrentDirectoryUnlessItCannotBeWritten) {
    QTemporaryDir home;
    // The check for write access is passed in, so the outcome depends neither on the rights of the
    // user running the test nor on whether /somewhere exists.
    auto writable = [](const QString&) { return true; };
    auto readOnly = [](const QString&) { return false; };
    // A plain QString() is the answer that means the current directory is kept.
    EXPECT_EQ(chooseFilesDirectory("/somewhere", "", home.path(), writable), QString());

    const QString fallback = chooseFilesDirectory("/somewhere", "", home.path(), readOnly);
    EXPECT_EQ(fallback, home.path() + "/.local/state/tarn-frame-editor");
    // Choosing the fallback also creates it, with its parent folders; the temporary home keeps
    // that away from the real one.
    EXPECT_TRUE(QFileInfo(fallback).isDir());

    QTemporaryDir state;
    // With an absolute state directory the program's folder goes straight below it and the home
    // directory plays no part.
    EXPECT_EQ(chooseFilesDirectory("/somewhere", state.path(), home.path(), readOnly),
              state.path() + "/tarn-frame-editor");
    // A relative XDG_STATE_HOME is ignored, as the base directory rules say.
    EXPECT_EQ(userStateDirectory("relative/dir", "/home/u"),
              "/home/u/.local/state/tarn-frame-editor");
}

TEST(ProgramStartTest, NoMemoryForTheDocumentsIsReportedAndEndsTheStart) {
    RecordingUi ui;
    // The factory throws in place of a real shortage of memory. createProgramState has to catch
    // it, report through the ui and give a null pointer.
    auto state =
        createProgramState(ui, []() -> std::unique_ptr<ProgramState> { throw std::bad_alloc(); });
    EXPECT_EQ(state, nullptr);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Not enough memory for the frame documents.");
    EXPECT_EQ(ui.messages[0].icon, Icon::Warning);

    // The counterpart with the default factory: a start that succeeds says nothing.
    RecordingUi quiet;
    EXPECT_NE(createProgramState(quiet), nullptr);
    EXPECT_TRUE(quiet.messages.empty());
}

}  // namespace
}  // namespace tarn::test
