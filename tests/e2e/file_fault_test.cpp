// Every command that writes a file, run as the real program against every way a disk can
// refuse it: a device that is full, a file-size limit, a folder that cannot be written and a
// parent that is a regular file. Each must say what failed (its message, then the file and
// the system's reason), end with a non-zero status and leave the old file (or the device)
// as it was, with no temporary file beside it.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <string>

#include "e2e/sim_process.h"
#include "e2e/sim_test.h"
#include "e2e/tool_fixture.h"
#include "process/stop_signals.h"
#include "support/file_faults.h"

namespace tarn::e2e {
namespace {

enum class Fault { DeviceFull, SizeLimit, ReadOnlyFolder, ParentIsAFile };

const char* faultName(Fault f) {
    switch (f) {
        case Fault::DeviceFull:
            return "DeviceFull";
        case Fault::SizeLimit:
            return "SizeLimit";
        case Fault::ReadOnlyFolder:
            return "ReadOnlyFolder";
        case Fault::ParentIsAFile:
            return "ParentIsAFile";
    }
    return "?";
}

std::string reasonOf(Fault f) {
    switch (f) {
        case Fault::DeviceFull:
            return "No space left on device";
        case Fault::SizeLimit:
            return "File too large";
        case Fault::ReadOnlyFolder:
            return "Permission denied";
        case Fault::ParentIsAFile:
            return "Not a directory";
    }
    return "";
}

// A file-size limit this small stops every file the programs write; with a port to open it
// leaves room for the port's lock file (about 90 bytes), still less than a download image.
constexpr rlim_t kSizeLimit = 50;
constexpr rlim_t kSizeLimitWithPort = 200;
constexpr uid_t kNobody = 65534;

struct Outcome {
    int exitCode = -1;
    std::string err;
};

// Runs `program` as the user would meet the fault: under the size limit, or (for root, who
// may write anywhere) as the user nobody in front of a folder that cannot be written. The
// program's own handling of SIGXFSZ is what counts, so the child starts with the default.
Outcome runUnder(Fault fault, const QString& program, const QStringList& args,
                 const QString& workDir, rlim_t sizeLimit = kSizeLimit) {
    QProcess p;
    p.setWorkingDirectory(workDir);
    p.setStandardInputFile(QProcess::nullDevice());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    const bool dropRoot = fault == Fault::ReadOnlyFolder && ::geteuid() == 0;
    p.setChildProcessModifier([fault, dropRoot, sizeLimit] {
        std::signal(SIGXFSZ, SIG_DFL);
        if (fault == Fault::SizeLimit) {
            rlimit limit{sizeLimit, sizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (dropRoot && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
            ::_exit(125);
        }
    });
    p.start(program, args);
    Outcome o;
    if (!p.waitForStarted(10000) || !p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished(5000);
        o.err = "did not finish";
        return o;
    }
    o.err = p.readAllStandardError().toStdString();
    o.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return o;
}

// How a writer names its file: any path, or a fixed name in a folder it is given.
enum class Target { AnyPath, NameInFolder };

struct Writer {
    const char* name;
    std::string firstLine;  // "Caption: text" of its failure message
    Target target;
    const char* fixedName;  // for NameInFolder
    bool needsModule;
    // Runs the writer against `where`: the file, or the folder of the fixed name.
    std::function<Outcome(class FileFaultTest&, Fault, const QString& where)> run;
    QStringList simArgs = {};  // how the module is started, when it is needed
    // The second line gives the reason first, then the file ("Insufficient Hard Disk." blames
    // the disk whatever the cause); otherwise the file first.
    bool reasonFirst = false;
};

class FileFaultTest : public SimTest, public ::testing::WithParamInterface<std::tuple<int, Fault>> {
  public:
    Outcome tool(Fault f, QStringList args) { return runUnder(f, toolPath(), args, dir.path()); }
    Outcome online(Fault f, QStringList args) {
        args << "--device" << sim->device() << "--yes";
        return runUnder(f, toolPath(), args, dir.path(), kSizeLimitWithPort);
    }
    Outcome editor(Fault f, QStringList args) {
        return runUnder(f, QStringLiteral(TARN_EDITOR_DRIVER_PATH), args, dir.path());
    }
    QString file(const QString& name) const { return dir.filePath(name); }
    QString folderPath() const { return dir.path(); }
};

const std::vector<Writer>& writers() {
    static const std::vector<Writer> all = {
        {"new", "File Save Error: Can't save the frame file.", Target::AnyPath, nullptr, false,
         [](FileFaultTest& t, Fault f, const QString& where) {
             return t.tool(f, {"new", where, "--sample", "--force"});
         }},
        {"import", "File Save Error: Can't save the frame file.", Target::AnyPath, nullptr, false,
         [](FileFaultTest& t, Fault f, const QString& where) {
             return t.tool(f, {"import", t.file("in.json"), "-o", where, "--force"});
         }},
        {"read", "File Save Error: Can't save the frame file.", Target::AnyPath, nullptr, true,
         [](FileFaultTest& t, Fault f, const QString& where) {
             return t.online(f, {"read", where, "--slot", "0", "--side", "232", "--what", "all"});
         }},
        {"export", "", Target::AnyPath, nullptr, false,
         [](FileFaultTest& t, Fault f, const QString& where) {
             return t.tool(f, {"export", t.file("in.frm"), "-o", where});
         }},
        {"compile",
         "System Error: Insufficient Hard Disk.",
         Target::AnyPath,
         nullptr,
         false,
         [](FileFaultTest& t, Fault f, const QString& where) {
             return t.tool(f, {"compile", t.file("in.frm"), "-o", where});
         },
         {},
         true},
        {"write",
         "System Error: Insufficient Hard Disk.",
         Target::NameInFolder,
         "frame.dwn",
         true,
         [](FileFaultTest& t, Fault f, const QString& where) {
             return t.online(f, {"write", t.file("in.frm"), "--slot", "0", "--what", "frames",
                                 "--image-dir", where});
         },
         {},
         true},
        {"editorSave", "File Save Error: Can't save the frame file.", Target::AnyPath, nullptr,
         false,
         [](FileFaultTest& t, Fault f, const QString& where) {
             return t.editor(f, {t.folderPath(), "save", where, "7"});
         }},
        {"historyFile", "File Save Error: Can't save the history file.", Target::NameInFolder,
         "dezi_his.dat", false,
         [](FileFaultTest& t, Fault f, const QString& where) {
             return t.editor(f, {where, "open", t.file("in.frm")});
         }},
        // A capture of a stream the module sends, more bytes than any limit lets through.
        {"captureExport",
         "Save Capture: Can't save the capture.",
         Target::AnyPath,
         nullptr,
         true,
         [](FileFaultTest& t, Fault f, const QString& where) {
             return t.online(f, {"monitor", "send", "--bytes", "2000", "--seconds", "60", "-o",
                                 where});
         },
         {"--stream=2"}},
    };
    return all;
}

std::string exportLine(const QString& target) {
    return "Export Error: Can't write " + target.toStdString() + ".";
}

bool isCharDevice(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISCHR(st.st_mode);
}

QByteArray contentOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_P(FileFaultTest, SaysWhatFailedAndKeepsTheOldFile) {
    const Writer& w = writers()[static_cast<std::size_t>(std::get<0>(GetParam()))];
    const Fault fault = std::get<1>(GetParam());
    ASSERT_TRUE(dir.isValid());
    // Readable (and the folder enterable) for the user nobody too.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    ASSERT_EQ(runTool({"new", file("in.frm"), "--sample", "--force"}, dir.path()).exitCode, 0);
    ASSERT_EQ(runTool({"export", file("in.frm"), "-o", file("in.json")}, dir.path()).exitCode, 0);
    if (w.needsModule) {
        startSim(w.simArgs);
        ASSERT_EQ(::chmod(QFile::encodeName(sim->device()).constData(), 0666), 0);
    }

    const QByteArray old("the old content, longer than the size limit allows to write");
    QString where;   // what the writer is given
    QString target;  // the file it writes
    QString folder;  // where no temporary file may be left
    const QString base = w.target == Target::AnyPath ? QString("target.out") : QString(w.fixedName);
    switch (fault) {
        case Fault::DeviceFull: {
            // A device node of the test's own where it may make one (root), so that a save
            // that replaced devices would spoil nothing but it; else /dev/full, which a user
            // cannot replace.
            QString device = "/dev/full";
            const QString devices = file("dev");
            ASSERT_TRUE(QDir().mkdir(devices));
            if (::geteuid() == 0 && ::mknod(QFile::encodeName(devices + "/full").constData(),
                                            S_IFCHR | 0666, makedev(1, 7)) == 0) {
                device = devices + "/full";
            }
            if (w.target == Target::AnyPath) {
                where = target = device;
                if (device != "/dev/full") {
                    folder = devices;
                }
            } else {
                // The fixed name is a link to the device.
                folder = where = file("full");
                ASSERT_TRUE(QDir().mkdir(folder));
                target = folder + "/" + base;
                ASSERT_TRUE(QFile::link(device, target));
            }
            break;
        }
        case Fault::ParentIsAFile:
            ASSERT_TRUE(test::writeAll(file("plain"), "a file, not a folder"));
            target = file("plain") + "/" + base;
            where = w.target == Target::AnyPath ? target : file("plain");
            break;
        case Fault::ReadOnlyFolder:
        case Fault::SizeLimit:
            folder = file("folder");
            ASSERT_TRUE(QDir().mkdir(folder));
            target = folder + "/" + base;
            ASSERT_TRUE(test::writeAll(target, old));
            where = w.target == Target::AnyPath ? target : folder;
            if (fault == Fault::ReadOnlyFolder) {
                ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
            }
            break;
    }

    const Outcome o = w.run(*this, fault, where);
    if (fault == Fault::ReadOnlyFolder) {
        ::chmod(QFile::encodeName(folder).constData(), 0755);
    }
    SCOPED_TRACE(o.err);
    EXPECT_NE(o.exitCode, 0);
    EXPECT_NE(o.exitCode, -1) << "the program was killed";
    const std::string firstLine = w.firstLine.empty() ? exportLine(target) : w.firstLine;
    const std::string secondLine = w.reasonFirst ? reasonOf(fault) + ": " + target.toStdString()
                                                 : target.toStdString() + ": " + reasonOf(fault);
    EXPECT_TRUE(hasLine(o.err, firstLine + "\n" + secondLine)) << "expected: " << firstLine << "\n"
                                                               << secondLine;

    switch (fault) {
        case Fault::DeviceFull:
            EXPECT_TRUE(isCharDevice(target)) << "the device is no longer a device";
            if (w.target == Target::NameInFolder) {
                EXPECT_TRUE(QFileInfo(target).isSymLink());
            }
            break;
        case Fault::ParentIsAFile:
            EXPECT_EQ(contentOf(file("plain")), QByteArray("a file, not a folder"));
            break;
        case Fault::ReadOnlyFolder:
        case Fault::SizeLimit:
            EXPECT_EQ(contentOf(target), old) << "the old file changed";
            break;
    }
    if (!folder.isEmpty()) {
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  QStringList{QFileInfo(target).fileName()})
            << "something was left beside the file";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, FileFaultTest,
    ::testing::Combine(::testing::Range(0, static_cast<int>(writers().size())),
                       ::testing::Values(Fault::DeviceFull, Fault::SizeLimit, Fault::ReadOnlyFolder,
                                         Fault::ParentIsAFile)),
    [](const auto& info) {
        return std::string(writers()[static_cast<std::size_t>(std::get<0>(info.param))].name) +
               "_" + faultName(std::get<1>(info.param));
    });

// The editor ignores SIGXFSZ as well: a write past a file-size limit fails with EFBIG and is
// reported instead of ending the program. (tarn-frame and tarn-sim show it in the table
// above and below; the editor's window needs a person, so its signal mask is read.)
TEST(ProgramSignals, TheEditorIgnoresTheFileSizeSignal) {
    QTemporaryDir home;
    QProcess p;
    p.setWorkingDirectory(home.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.setChildProcessModifier([] { std::signal(SIGXFSZ, SIG_DFL); });
    p.start(QStringLiteral(TARN_EDITOR_PATH), {});
    ASSERT_TRUE(p.waitForStarted(10000));
    // The disposition is set first thing in main; give the program a moment to get there.
    bool ignored = false;
    for (int i = 0; i < 100 && !ignored; ++i) {
        QFile status(QString("/proc/%1/status").arg(p.processId()));
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : status.readAll().split('\n')) {
                if (line.startsWith("SigIgn:")) {
                    const unsigned long long mask = line.mid(7).trimmed().toULongLong(nullptr, 16);
                    ignored = (mask >> (SIGXFSZ - 1)) & 1u;
                }
            }
        }
        if (!ignored) {
            ::usleep(20000);
        }
    }
    p.kill();
    p.waitForFinished(5000);
    EXPECT_TRUE(ignored);
}

// The mask of a /proc/PID/status line ("SigCgt:", "SigIgn:"), 0 when it cannot be read.
unsigned long long signalMask(qint64 pid, const QByteArray& field) {
    QFile status(QString("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith(field)) {
                return line.mid(field.size()).trimmed().toULongLong(nullptr, 16);
            }
        }
    }
    return 0;
}

class EditorStopSignal : public ::testing::TestWithParam<int> {};

// SIGTERM or SIGHUP to the editor closes it as a window close would, asking nothing: the
// history file is written as at any close, no copy is made of a document that did not
// change, and the status is 128 + the signal.
TEST_P(EditorStopSignal, ClosesTheEditorAsAWindowCloseWould) {
    const int signal = GetParam();
    QTemporaryDir home;
    ASSERT_EQ(QProcess::execute(QStringLiteral(TARN_FRAME_PATH),
                                {"new", home.filePath("a.frm"), "--sample"}),
              0);
    QProcess p;
    p.setWorkingDirectory(home.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", home.path());
    env.remove("XDG_STATE_HOME");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TARN_EDITOR_PATH), {"a.frm"});
    ASSERT_TRUE(p.waitForStarted(10000));
    // The editor catches the signal once its window is up; until then it would end by it.
    bool caught = false;
    for (int i = 0; i < 500 && !caught; ++i) {
        caught = (signalMask(p.processId(), "SigCgt:") >> (signal - 1)) & 1u;
        if (!caught) {
            ::usleep(20000);
        }
    }
    ASSERT_TRUE(caught) << "the editor never caught " << signalName(signal);
    ASSERT_EQ(::kill(static_cast<pid_t>(p.processId()), signal), 0);
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 128 + signal) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(QFileInfo::exists(home.filePath("dezi_his.dat"))) << "the close did not end";
    EXPECT_EQ(QDir(home.path()).entryList({"*-unsaved*"}, QDir::Files), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Signals, EditorStopSignal, ::testing::Values(SIGTERM, SIGHUP),
                         [](const auto& info) { return signalName(info.param); });

class SimStateTest : public ToolTest {};

TEST_F(SimStateTest, TheSimulatorReportsAStateFileItCannotSave) {
    startSim();
    const QString state = statePath();
    ASSERT_TRUE(sim->stop() == 0);
    ASSERT_TRUE(QFileInfo::exists(state));
    const QByteArray saved = contentOf(state);
    // Under a size limit smaller than the state, the save fails and is said, with status 1.
    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.setChildProcessModifier([] {
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit limit{kSizeLimit, kSizeLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    p.start(simPath(), {"--state", state});
    ASSERT_TRUE(p.waitForStarted(10000));
    ASSERT_TRUE(p.waitForReadyRead(10000));  // its device path: it runs
    p.terminate();
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << "killed by the file-size signal";
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_NE(p.readAllStandardError().indexOf("tarn-sim: "), -1);
    EXPECT_EQ(contentOf(state), saved);
}

}  // namespace
}  // namespace tarn::e2e
