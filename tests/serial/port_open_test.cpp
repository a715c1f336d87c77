// Opening real devices (pseudo-terminals) through QSerialLinkPort: what each kind of open
// failure says, stale lock files, and one device reached by two names. Permission and
// exclusive-open checks do not apply to root, so as root the opening side runs as another
// program under the unprivileged user nobody (setpriv).

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "serial/link_port.h"
#include "serial/port_lock.h"
#include "serial/qserial_link_port.h"
#include "support/port_stand_ins.h"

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

// Opens `device` in another program: serial_open_probe, as nobody when this test is root.
ProbeResult probe(const std::string& device, int holdMs = -1, QProcess* keep = nullptr) {
    QProcess local;
    // A QProcess kills its program when destroyed, so a probe that must go on holding the device
    // has to live in the caller's object.
    QProcess& proc = keep != nullptr ? *keep : local;
    QStringList args{QString::fromStdString(device)};
    // A negative time means that no second argument is passed; 0 is passed on.
    if (holdMs >= 0) {
        args << QString::number(holdMs);
    }
    if (asRoot()) {
        args.prepend(TARN_OPEN_PROBE);
        // The final order is setpriv, its options, "--", the probe, then the device and an
        // optional time. The "--" ends setpriv's own options. Clearing the groups matters because
        // the supplementary groups of root would otherwise stay with the probe and could give it
        // access.
        args = QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", "--"} + args;
        proc.start("setpriv", args);
    } else {
        proc.start(TARN_OPEN_PROBE, args);
    }
    ProbeResult r;
    if (!proc.waitForStarted(10000)) {
        // The explanation goes into out, where the comparisons in the tests will print it.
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
    // After a crash exitCode() has no useful value, so -1 is put in its place.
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

TEST_F(PortOpenTest, StaleLockFilesAreTakenOver) {
    QProcess ended;
    ended.start("true");
    ASSERT_TRUE(ended.waitForStarted());
    // The number must be taken while the process is known to QProcess, since processId() gives 0
    // once it has finished. Waiting for the end also reaps the process, so the number no longer
    // belongs to a running one.
    const qint64 endedPid = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    // The lock must name this machine, because a process number from another host says nothing
    // about whether its owner still runs here.
    const std::string host = QSysInfo::machineHostName().toStdString();

    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty, as a program that died while making it leaves it", ""},
        {"a process that ended, in QSerialPort's form",
         std::to_string(endedPid) + "\ntarn-frame\n" + host + "\n"},
        {"a process that ended, in the UUCP form", "     " + std::to_string(endedPid) + "\n"},
        {"no process number", "locked\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(lock.file, c.bytes);
        QSerialLinkPort port;
        ASSERT_TRUE(port.open(pty.slave, kLinkReceiveQueue, kLinkTransmitQueue))
            << port.openFailure();
        // The file now holds this process's number, so the stale one was replaced and not merely
        // ignored. Closing then removes it, and the next case starts without a lock.
        EXPECT_EQ(lockOwner(lock.file), ::getpid());
        port.close();
        EXPECT_FALSE(QFile::exists(QString::fromStdString(lock.file)));
    }
}

TEST_F(PortOpenTest, ALiveOwnerKeepsItsLock) {
    // A UUCP-style lock of a running program that names no program: it still holds.
    QProcess owner;
    // Thirty seconds is far longer than the open attempt needs; the process is killed below and
    // does not run out its time.
    owner.start("sleep", {"30"});
    ASSERT_TRUE(owner.waitForStarted());
    // Blanks, number and newline, with no program name and no host. The name "sleep" in the
    // expected message therefore has to come from the running process.
    const std::string bytes = "      " + std::to_string(owner.processId()) + "\n";
    writeFile(lock.file, bytes);

    QSerialLinkPort port;
    EXPECT_FALSE(port.open(pty.slave, kLinkReceiveQueue, kLinkTransmitQueue));
    EXPECT_EQ(firstLine(port.openFailure()), pty.slave + ": in use by another program (process " +
                                                 std::to_string(owner.processId()) + ", sleep)");
    // A refused open must leave another program's lock byte for byte as it was.
    EXPECT_EQ(fileText(lock.file), bytes);

    owner.kill();
    // A killed process keeps its number until it is reaped. After this wait the lock is stale, and
    // the same port can take it over.
    owner.waitForFinished();
    EXPECT_TRUE(port.open(pty.slave, kLinkReceiveQueue, kLinkTransmitQueue)) << port.openFailure();
}

TEST_F(PortOpenTest, AStaleLockThatCannotBeRemovedNamesTheFile) {
    if (!asRoot()) {
        GTEST_SKIP() << "needs a lock file of another user, which only root can make";
    }
    struct stat dir {};
    // Everything before the last slash, which is the directory that holds the lock.
    const std::string lockDir = lock.file.substr(0, lock.file.rfind('/'));
    ASSERT_EQ(::stat(lockDir.c_str(), &dir), 0);
    // In a directory with the sticky bit a file can be removed by its owner, the directory's owner
    // or root. That is what makes the removal by nobody fail with "Operation not permitted";
    // without the bit there would be nothing to test.
    if ((dir.st_mode & S_ISVTX) == 0) {
        GTEST_SKIP() << lockDir << " lets everyone remove any lock file";
    }
    // The device itself must be open to the probe, so that the lock is the one thing in its way.
    giveToNobody(pty.slave);
    struct Case {
        const char* what;
        mode_t mode;
        std::string reason;
    };
    // Both files are empty and belong to root. With 0644 nobody can read the file and sees that it
    // is empty; with 0600 it cannot be read, so the reason given is the read error.
    const Case cases[] = {
        {"empty", 0644, "it is empty"},
        {"unreadable", 0600, "it cannot be read: Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(lock.file, "", c.mode);
        const ProbeResult r = probe(pty.slave);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, pty.slave + ": locked by " + lock.file + ", which is stale (" + c.reason +
                             ") but cannot be removed: Operation not permitted\n"
                             "Remove that file (sudo rm " +
                             lock.file + ") and try again.");
        // The file stays after the failed removal. writeFile, running as root, replaces it for the
        // next case.
        EXPECT_TRUE(QFile::exists(QString::fromStdString(lock.file)));
    }
}

}  // namespace
}  // namespace tarn
