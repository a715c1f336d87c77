// Opening real devices (pseudo-terminals) through QSerialLinkPort: what each kind of open
// failure says, stale lock files, and one device reached by two names. Permission and
// exclusive-open checks do not apply to root, so as root the opening side runs as another
// program under the unprivileged user nobody (setpriv).

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "serial/link_port.h"
#include "serial/port_lock.h"
#include "serial/qserial_link_port.h"
#include "support/port_stand_ins.h"
#include "support/special_files.h"

namespace tarn {
namespace {

// The same number stands as text in the setpriv arguments in probe, so the two must change
// together; otherwise the device would be given to a different user than the one who opens it.
constexpr uid_t kNobody = 65534;

// A pseudo-terminal; its slave side is the device under test.
struct Pty {
    // A slave can be opened only after grantpt and unlockpt on its master. If a step fails, slave
    // stays empty, which SetUp checks. O_NOCTTY keeps the terminal from becoming this process's
    // controlling terminal, and O_CLOEXEC keeps the programs started by the tests from inheriting
    // the master.
    Pty() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0) {
            // Copied into a string at once, because ptsname returns a static buffer that the next
            // call overwrites.
            slave = ::ptsname(master);
        }
    }
    ~Pty() {
        if (master >= 0) {
            ::close(master);
        }
    }
    // Stays open for the whole life of the object, since the slave goes away with its master. The
    // value -1 means that there is nothing to close.
    int master = -1;
    std::string slave;
};

// Uses the effective user, which decides whether the tests can change owners and whether
// permission checks apply.
bool asRoot() {
    return ::geteuid() == 0;
}

// Lets the unprivileged probe use the device (as root only).
void giveToNobody(const std::string& device) {
    // Without root nothing needs to change: grantpt makes the slave belong to the calling user,
    // and the probe runs as that same user. A failed ASSERT here leaves this helper, not the test
    // that called it.
    if (asRoot()) {
        ASSERT_EQ(::chown(device.c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(::chmod(device.c_str(), 0600), 0);
    }
}

struct ProbeResult {
    // Stays -1 when the probe did not start, ended by a crash or was left running for the caller,
    // so it cannot be mistaken for the 1 that the tests expect from a refused open.
    int exitCode = -1;
    std::string out;
};

// Opens `device` in another program: serial_open_probe, as nobody when this test is root,
// keeping its lock in `lockDir` when one is given.
ProbeResult probe(const std::string& device, int holdMs = -1, QProcess* keep = nullptr,
                  const std::string& lockDir = {}) {
    QProcess local;
    QProcess& proc = keep != nullptr ? *keep : local;
    QStringList args{QString::fromStdString(device)};
    if (holdMs >= 0) {
        args << QString::number(holdMs);
    }
    if (!lockDir.empty()) {
        args = QStringList{"--lock-dir", QString::fromStdString(lockDir)} + args;
    }
    if (asRoot()) {
        args.prepend(TARN_OPEN_PROBE);
        args = QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", "--"} + args;
        proc.start("setpriv", args);
    } else {
        proc.start(TARN_OPEN_PROBE, args);
    }
    ProbeResult r;
    if (!proc.waitForStarted(10000)) {
        r.out = "the probe did not start";
        return r;
    }
    if (keep != nullptr) {
        // The caller waits for "opened".
        proc.waitForReadyRead(10000);
        r.out = proc.readAllStandardOutput().toStdString();
        return r;
    }
    proc.waitForFinished(20000);
    r.out = proc.readAllStandardOutput().toStdString();
    r.exitCode = proc.exitStatus() == QProcess::NormalExit ? proc.exitCode() : -1;
    return r;
}

std::string firstLine(const std::string& text) {
    // Without a newline find returns npos, and substr then gives the whole text.
    return text.substr(0, text.find('\n'));
}

std::string fileText(const std::string& file) {
    // A file that is missing or cannot be read gives an empty string, not an error.
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string& file, const std::string& bytes, mode_t mode = 0644) {
    ::unlink(file.c_str());
    // The old file was unlinked first, so O_EXCL guarantees a new file with this process as its
    // owner. The umask can take bits from mode at creation (0644 under umask 077 becomes 0600),
    // which is why fchmod sets it again after the write.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode);
    ASSERT_GE(fd, 0) << file;
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::fchmod(fd, mode);
    ::close(fd);
}

// Removes a lock file the test made, whatever happened.
struct LockCleanup {
    std::string file;
    // The name is still empty if SetUp stopped before finding the lock path; then there is nothing
    // to remove.
    ~LockCleanup() {
        if (!file.empty()) {
            ::unlink(file.c_str());
        }
    }
};

int lockOwner(const std::string& file) {
    // atoi skips leading blanks and stops at the first character that is not a digit, so it reads
    // both "     4242\n" and "4242\nname\nhost\n" as 4242. Empty text or text without a number
    // gives 0.
    return std::atoi(fileText(file).c_str());
}

class PortOpenTest : public ::testing::Test {
  protected:
    // Each test gets a new pseudo-terminal and the lock path that belongs to it. A fatal failure
    // here keeps the test body from running with empty names.
    void SetUp() override {
        ASSERT_FALSE(pty.slave.empty());
        lock.file = portLockPath(pty.slave);
        ASSERT_FALSE(lock.file.empty());
    }
    // Members are destroyed in reverse order, so the lock file is removed while the terminal still
    // exists. The other way round, the system could already have given the same name to another
    // program, whose lock would then be removed.
    Pty pty;
    LockCleanup lock;
};

TEST_F(PortOpenTest, AMissingDeviceListsTheDevicesPresent) {
    test::FixedDeviceList present(test::sampleDevices());
    test::MemoryPortAssignments saved;
    // Slot 0 is COM1. The saved device is reached because no override is given; it also needs
    // TARN_COM1 to be unset, since the environment comes before saved assignments.
    saved.saved[0] = "/dev/tarn-no-such-device";
    QSerialLinkPort port({}, &saved, &present);
    EXPECT_FALSE(port.open("COM1", kLinkReceiveQueue, kLinkTransmitQueue));
    EXPECT_EQ(port.handle(), -1);
    EXPECT_EQ(port.openFailure(),
              "/dev/tarn-no-such-device: No such file or directory\n"
              "Serial devices present: /dev/ttyS0, /dev/ttyUSB0 (FT232R USB UART).\n"
              "COM1 stands for /dev/tarn-no-such-device (saved).");

    // A link that leads nowhere, as a by-id name of an adapter that was unplugged.
    QTemporaryDir dir;
    const std::string link = dir.filePath("usb-gone").toStdString();
    ASSERT_EQ(::symlink("/dev/tarn-no-such-device", link.c_str()), 0);
    // The port keeps using this list, so emptying it after construction changes the next message.
    // Opening by path also drops the line about the COM name.
    present.devices.clear();
    EXPECT_FALSE(port.open(link, kLinkReceiveQueue, kLinkTransmitQueue));
    EXPECT_EQ(port.openFailure(), link +
                                      ": No such file or directory\n"
                                      "No serial devices are present: is the adapter plugged in?");
}

TEST_F(PortOpenTest, PermissionDeniedNamesTheGroupAndHowToJoinIt) {
    if (asRoot()) {
        const group* dialout = ::getgrnam("dialout");
        if (dialout == nullptr) {
            GTEST_SKIP() << "this system has no group dialout";
        }
        // Owner root and group dialout with 0660 leave the probe neither owner nor member, so it
        // is refused while members would be let in. That is the state the advice to join the group
        // is meant for.
        ASSERT_EQ(::chown(pty.slave.c_str(), 0, dialout->gr_gid), 0);
        ASSERT_EQ(::chmod(pty.slave.c_str(), 0660), 0);
        const ProbeResult r = probe(pty.slave);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, pty.slave +
                             ": Permission denied\n"
                             "The device belongs to the group dialout, whose members may use it; "
                             "you are not one of them. Join the group with\n"
                             "    sudo usermod -aG dialout $USER\n"
                             "then log out and in again.");
    } else {
        // A device of one's own made unreadable.
        ASSERT_EQ(::chmod(pty.slave.c_str(), 0), 0);
        struct stat st {};
        ASSERT_EQ(::stat(pty.slave.c_str(), &st), 0);
        // The group of a pseudo-terminal depends on the system, so its name is read from the
        // device. The mode is printed with four octal digits, here "0000".
        const group* g = ::getgrgid(st.st_gid);
        const ProbeResult r = probe(pty.slave);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(firstLine(r.out), pty.slave + ": Permission denied");
        EXPECT_NE(r.out.find("the group " + std::string(g ? g->gr_name : "") + " (mode 0000)"),
                  std::string::npos)
            << r.out;
    }
    // Nothing is left locked.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(lock.file)));
}

TEST_F(PortOpenTest, ADeviceOpenedExclusivelyIsInUse) {
    // Without this the probe would be refused for lack of permission and would not get as far as
    // the exclusive open.
    giveToNobody(pty.slave);
    const int holder = ::open(pty.slave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    // From here on, opening the terminal fails with EBUSY for unprivileged processes. The probe
    // has to run before holder is closed.
    ASSERT_EQ(::ioctl(holder, TIOCEXCL), 0);
    const ProbeResult r = probe(pty.slave);
    ::close(holder);
    EXPECT_EQ(r.exitCode, 1) << r.out;
    if (asRoot()) {
        // The unprivileged probe cannot see which root process holds it.
        EXPECT_EQ(firstLine(r.out), pty.slave + ": in use by another program");
    } else {
        // Here the probe runs as the same user and can find the holder, which is this test
        // process, although no lock file was made by the plain open above.
        EXPECT_EQ(firstLine(r.out), pty.slave + ": in use by another program (process " +
                                        std::to_string(::getpid()) + ", " +
                                        QCoreApplication::applicationName().toStdString() + ")");
    }
    EXPECT_NE(r.out.find("Close that program"), std::string::npos) << r.out;
}

TEST_F(PortOpenTest, OneDeviceByTwoNamesIsOneDevice) {
    QTemporaryDir dir;
    const std::string link = dir.filePath("com1").toStdString();
    ASSERT_EQ(::symlink(pty.slave.c_str(), link.c_str()), 0);

    // The link is given as the override for COM1, so opening "COM1" goes through two names before
    // it reaches the device.
    QSerialLinkPort first(PortOverrides{link, "", "", ""});
    ASSERT_TRUE(first.open("COM1", kLinkReceiveQueue, kLinkTransmitQueue)) << first.openFailure();
    // The path is the link's target. Locking by that path makes both names share one lock.
    EXPECT_EQ(first.devicePath(), pty.slave);
    // The lock is the device's, where QSerialPort keeps it, naming this process.
    EXPECT_EQ(lockOwner(lock.file), ::getpid());

    const std::string holder = "in use by another program (process " + std::to_string(::getpid()) +
                               ", " + QCoreApplication::applicationName().toStdString() + ")";
    // Opened by the device's own name while first still holds it. The message takes the holder
    // from the lock file, and that is this very process.
    QSerialLinkPort second;
    EXPECT_FALSE(second.open(pty.slave, kLinkReceiveQueue, kLinkTransmitQueue));
    EXPECT_EQ(second.openFailure(),
              pty.slave + ": " + holder + "\nIts lock file " + lock.file +
                  " names that process. Close that program, or wait until it lets the device "
                  "go, and try again.");
    QSerialLinkPort third;
    EXPECT_FALSE(third.open(link, kLinkReceiveQueue, kLinkTransmitQueue));
    // Opened through the link, the message names the link and then the device in parentheses,
    // followed by the same holder.
    EXPECT_EQ(firstLine(third.openFailure()), link + " (" + pty.slave + "): " + holder);

    // Another program on the other name.
    giveToNobody(pty.slave);
    const ProbeResult r = probe(pty.slave);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(firstLine(r.out), pty.slave + ": " + holder);

    // Closing removes the lock file, after which second can open the device: a refused open leaves
    // the object fit for another try.
    first.close();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(lock.file)));
    EXPECT_TRUE(second.open(pty.slave, kLinkReceiveQueue, kLinkTransmitQueue));
}

// The lock files of the tests below live in a directory of the test's own: no real lock is
// touched. The port makes its lock there as QSerialPort makes its own in the system's.
class PrivateLockTest : public PortOpenTest {
  protected:
    void SetUp() override {
        PortOpenTest::SetUp();
        ASSERT_TRUE(home.isValid());
        // The unprivileged probe (as root) reaches it; the sticky bit as /var/lock has it.
        ASSERT_EQ(::chmod(QFile::encodeName(home.path()).constData(), 0755), 0);
        lockDir = home.filePath("locks").toStdString();
        ASSERT_EQ(::mkdir(lockDir.c_str(), 01777), 0);
        ASSERT_EQ(::chmod(lockDir.c_str(), 01777), 0);
        lockFile = portLockPath(pty.slave, lockDir);
        ASSERT_EQ(lockFile.rfind(lockDir + "/LCK..", 0), 0u) << lockFile;
    }
    std::unique_ptr<QSerialLinkPort> port() {
        auto p = std::make_unique<QSerialLinkPort>();
        p->useLockDirectory(lockDir);
        return p;
    }
    // A process that ended: its number names nobody.
    static qint64 endedPid() {
        QProcess ended;
        ended.start("true");
        ended.waitForStarted();
        const qint64 pid = ended.processId();
        ended.waitForFinished();
        return pid;
    }
    QTemporaryDir home;
    std::string lockDir;
    std::string lockFile;
};

TEST_F(PrivateLockTest, StaleLockFilesAreTakenOver) {
    const qint64 ended = endedPid();
    const std::string host = QSysInfo::machineHostName().toStdString();
    // A process that runs, but runs another program than the lock names: its number was
    // given again after the lock's owner ended.
    QProcess other;
    other.start("sleep", {"30"});
    ASSERT_TRUE(other.waitForStarted());
    const std::string reused = std::to_string(other.processId());

    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty, as a program that died while making it leaves it", ""},
        {"a process that ended, in QSerialPort's form",
         std::to_string(ended) + "\ntarn-frame\n" + host + "\n"},
        {"a process that ended, in the UUCP form", "     " + std::to_string(ended) + "\n"},
        {"no process number", "locked\n"},
        {"a number given again to another program", reused + "\ntarn-frame\n" + host + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(lockFile, c.bytes);
        auto p = port();
        ASSERT_TRUE(p->open(pty.slave, kLinkReceiveQueue, kLinkTransmitQueue)) << p->openFailure();
        EXPECT_EQ(lockOwner(lockFile), ::getpid());
        p->close();
        EXPECT_FALSE(QFile::exists(QString::fromStdString(lockFile)));
    }
    other.kill();
    other.waitForFinished();
}

TEST_F(PrivateLockTest, ALiveOwnerKeepsItsLockAndIsNamedAsItRuns) {
    QProcess owner;
    owner.start("sleep", {"30"});
    ASSERT_TRUE(owner.waitForStarted());
    const std::string pid = std::to_string(owner.processId());
    const std::string host = QSysInfo::machineHostName().toStdString();
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        // A UUCP-style lock names no program: a running process holds it.
        {"the UUCP form", "      " + pid + "\n"},
        {"QSerialPort's form naming the program that runs", pid + "\nsleep\n" + host + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(lockFile, c.bytes);
        auto p = port();
        EXPECT_FALSE(p->open(pty.slave, kLinkReceiveQueue, kLinkTransmitQueue));
        EXPECT_EQ(p->openFailure(), pty.slave + ": in use by another program (process " + pid +
                                        ", sleep)\nIts lock file " + lockFile +
                                        " names that process. Close that program, or wait until "
                                        "it lets the device go, and try again.");
        EXPECT_EQ(fileText(lockFile), c.bytes);
    }
    owner.kill();
    owner.waitForFinished();
    auto p = port();
    EXPECT_TRUE(p->open(pty.slave, kLinkReceiveQueue, kLinkTransmitQueue)) << p->openFailure();
}

// Whatever sits at a lock's place that is not a regular file is not a lock: it is neither
// followed nor opened nor removed, and the open says what it is.
TEST_F(PrivateLockTest, SomethingThatIsNoLockFileIsLeftAloneAndNamed) {
    // Targets that record being opened: inotify sees every open, even of a FIFO or a device.
    const QString targets = home.filePath("targets");
    ASSERT_TRUE(QDir().mkdir(targets));
    QProcess owner;
    owner.start("sleep", {"30"});
    ASSERT_TRUE(owner.waitForStarted());
    const std::string lockText = std::to_string(owner.processId()) + "\nsleep\n";
    writeFile((targets + "/lock").toStdString(), lockText);
    test::FifoWithoutWriter fifo(targets + "/fifo");
    ASSERT_TRUE(fifo.made());
    const bool device = test::makeZeroDevice(targets + "/zero");
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(targets).constData(), IN_OPEN), 0);

    struct Case {
        const char* what;
        std::function<bool()> make;
        std::string is;
    };
    const std::string t = targets.toStdString();
    std::vector<Case> cases = {
        {"a link to a lock of a running program",
         [&] { return ::symlink((t + "/lock").c_str(), lockFile.c_str()) == 0; },
         "a symbolic link to " + t + "/lock"},
        {"a link to a FIFO",
         [&] { return ::symlink((t + "/fifo").c_str(), lockFile.c_str()) == 0; },
         "a symbolic link to " + t + "/fifo"},
        {"a link to nothing",
         [&] { return ::symlink((t + "/none").c_str(), lockFile.c_str()) == 0; },
         "a symbolic link to " + t + "/none"},
        {"a FIFO", [&] { return ::mkfifo(lockFile.c_str(), 0600) == 0; }, "a FIFO"},
        {"a directory", [&] { return ::mkdir(lockFile.c_str(), 0700) == 0; }, "a directory"},
    };
    if (device) {
        cases.push_back({"a link to a device",
                         [&] { return ::symlink((t + "/zero").c_str(), lockFile.c_str()) == 0; },
                         "a symbolic link to " + t + "/zero"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.make());
        struct stat before {};
        ASSERT_EQ(::lstat(lockFile.c_str(), &before), 0);
        auto p = port();
        EXPECT_FALSE(p->open(pty.slave, kLinkReceiveQueue, kLinkTransmitQueue));
        EXPECT_EQ(p->openFailure(), pty.slave + ": cannot be locked: " + lockFile + " is " + c.is +
                                        ", not a lock file; it was left alone\nRemove it (sudo "
                                        "rm " +
                                        lockFile + ") and try again.");
        struct stat after {};
        ASSERT_EQ(::lstat(lockFile.c_str(), &after), 0) << "it was removed";
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        // Nothing it leads to was opened.
        char events[4096];
        EXPECT_LE(::read(watch, events, sizeof events), 0) << "a target was opened";
        // The device was not opened by this port either.
        EXPECT_FALSE(p->isOpen());
        ::rmdir(lockFile.c_str());
        ::unlink(lockFile.c_str());
    }
    ::close(watch);
    owner.kill();
    owner.waitForFinished();
}

TEST_F(PrivateLockTest, AStaleLockThatCannotBeRemovedNamesTheFile) {
    if (!asRoot()) {
        GTEST_SKIP() << "needs a lock file of another user, which only root can make";
    }
    giveToNobody(pty.slave);
    struct Case {
        const char* what;
        mode_t mode;
        std::string reason;
    };
    const Case cases[] = {
        {"empty", 0644, "it is empty"},
        {"unreadable", 0600, "it cannot be read: Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(lockFile, "", c.mode);
        const ProbeResult r = probe(pty.slave, -1, nullptr, lockDir);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, pty.slave + ": locked by " + lockFile + ", which is stale (" + c.reason +
                             ") but cannot be removed: Operation not permitted\n"
                             "Remove that file (sudo rm " +
                             lockFile + ") and try again.");
        EXPECT_TRUE(QFile::exists(QString::fromStdString(lockFile)));
    }
}

// Another program taking over the same stale lock this very moment: this one waits for it
// and names it as the holder, and never says to remove the lock it now holds.
TEST_F(PrivateLockTest, TheLoserOfATakeOverNamesTheWinner) {
    writeFile(lockFile, std::to_string(endedPid()) + "\ntarn-frame\n");
    QProcess winner;
    winner.start("sleep", {"30"});
    ASSERT_TRUE(winner.waitForStarted());
    const std::string pid = std::to_string(winner.processId());
    // The winner holds the guard of a take-over while it replaces the lock with its own.
    QLockFile guard(QString::fromStdString(lockFile + ".rmlock"));
    ASSERT_TRUE(guard.tryLock(0));
    std::thread replace([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ::unlink(lockFile.c_str());
        writeFile(lockFile, pid + "\nsleep\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        guard.unlock();
    });
    auto p = port();
    const bool opened = p->open(pty.slave, kLinkReceiveQueue, kLinkTransmitQueue);
    replace.join();
    EXPECT_FALSE(opened);
    EXPECT_EQ(p->openFailure(), pty.slave + ": in use by another program (process " + pid +
                                    ", sleep)\nIts lock file " + lockFile +
                                    " names that process. Close that program, or wait until it "
                                    "lets the device go, and try again.");
    EXPECT_EQ(fileText(lockFile), pid + "\nsleep\n");
    winner.kill();
    winner.waitForFinished();
}

// Several programs race for one stale lock, as after a crash two scripts start at once: one
// gets the device, every other names it, and none is told to remove its lock.
TEST_F(PrivateLockTest, ProgramsRacingForAStaleLockLeaveOneOwner) {
    giveToNobody(pty.slave);
    ASSERT_EQ(::chmod(pty.slave.c_str(), asRoot() ? 0600 : 0666), 0);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        writeFile(lockFile, std::to_string(endedPid()) + "\nserial_open_probe\n", 0666);
        if (asRoot()) {
            // The racers' own: as /var/lock's sticky bit has it, only its owner may remove it.
            ASSERT_EQ(::chown(lockFile.c_str(), kNobody, kNobody), 0);
        }
        std::vector<std::unique_ptr<QProcess>> racers;
        for (int i = 0; i < 6; ++i) {
            racers.push_back(std::make_unique<QProcess>());
            // The winner holds the device until its input is closed, once every loser has ended.
            QStringList args{"--lock-dir", QString::fromStdString(lockDir),
                             QString::fromStdString(pty.slave), "input"};
            if (asRoot()) {
                args = QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", "--",
                                   TARN_OPEN_PROBE} +
                       args;
                racers.back()->start("setpriv", args);
            } else {
                racers.back()->start(TARN_OPEN_PROBE, args);
            }
        }
        qint64 winner = 0;
        QProcess* holder = nullptr;
        std::vector<std::string> losers;
        for (auto& r : racers) {
            ASSERT_TRUE(r->waitForStarted(10000));
            const qint64 pid = r->processId();  // 0 once it has ended
            // A loser ends with its message; the winner says "opened" and goes on holding.
            std::string out;
            for (int i = 0; i < 200 && out != "opened\n" && r->state() != QProcess::NotRunning;
                 ++i) {
                r->waitForReadyRead(50);
                out += r->readAllStandardOutput().toStdString();
            }
            if (out == "opened\n") {
                EXPECT_EQ(winner, 0) << "two programs have the device";
                winner = pid;
                holder = r.get();
                continue;
            }
            if (r->state() != QProcess::NotRunning) {
                ASSERT_TRUE(r->waitForFinished(10000));
            }
            losers.push_back(out + r->readAllStandardOutput().toStdString());
        }
        if (holder != nullptr) {
            holder->closeWriteChannel();
            ASSERT_TRUE(holder->waitForFinished(10000));
            EXPECT_EQ(holder->exitCode(), 0);
        }
        ASSERT_NE(winner, 0) << "nobody got the device: " << ::testing::PrintToString(losers);
        for (const std::string& out : losers) {
            EXPECT_EQ(firstLine(out), pty.slave + ": in use by another program (process " +
                                          std::to_string(winner) + ", serial_open_probe)");
            EXPECT_EQ(out.find("Remove"), std::string::npos) << out;
        }
        EXPECT_FALSE(QFile::exists(QString::fromStdString(lockFile)));
    }
}

}  // namespace
}  // namespace tarn
