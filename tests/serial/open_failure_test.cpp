/*
 * Checks the complete wording that describeOpenFailure gives for a failed port open, one table row
 * per situation. Each row fills an OpenFacts by hand instead of taking it from a real open.
 * factsFor sets the names and the kind of problem, the test adds the facts that situation needs,
 * and one loop at the end compares the texts. Two rows start as copies of an earlier one, so the
 * order in which they are built matters.
 */
#include "serial/open_failure.h"

#include <gtest/gtest.h>

#include "support/port_stand_ins.h"

namespace tarn {
namespace {

// Gives path and device the same name, the plain case in which the message shows it once. Where
// they differ, as in the by-id row below, the device follows the path in brackets.
OpenFacts factsFor(OpenProblem problem, std::string path = "/dev/ttyUSB0") {
    OpenFacts f;
    f.path = path;
    f.device = path;
    f.problem = problem;
    return f;
}

TEST(OpenFailureText, EachProblemSaysWhatToDo) {
    struct Case {
        const char* what;
        OpenFacts facts;
        std::string text;
    };
    std::vector<Case> cases;

    OpenFacts missing = factsFor(OpenProblem::Missing);
    missing.device.clear();
    missing.reason = "No such file or directory";
    missing.present = test::sampleDevices();
    cases.push_back({"missing, devices present", missing,
                     "/dev/ttyUSB0: No such file or directory\n"
                     "Serial devices present: /dev/ttyS0, /dev/ttyUSB0 (FT232R USB UART)."});

    // The copy keeps the reason. Emptying the list swaps the devices for the question about the
    // adapter, and the COM name adds a last line with the source in brackets.
    OpenFacts none = missing;
    none.present.clear();
    none.comName = "COM1";
    none.source = PortSource::Saved;
    cases.push_back({"missing, nothing present, by its COM name", none,
                     "/dev/ttyUSB0: No such file or directory\n"
                     "No serial devices are present: is the adapter plugged in?\n"
                     "COM1 stands for /dev/ttyUSB0 (saved)."});

    // The source is left at its initial value, which the last line shows as "default".
    OpenFacts noUart = factsFor(OpenProblem::NoHardware, "/dev/ttyS1");
    noUart.reason = "Input/output error";
    noUart.comName = "COM2";
    cases.push_back({"no hardware behind the node", noUart,
                     "/dev/ttyS1: Input/output error\n"
                     "No serial port answers at /dev/ttyS1 (this machine may not have that port).\n"
                     "No serial devices are present: is the adapter plugged in?\n"
                     "COM2 stands for /dev/ttyS1 (default)."});

    OpenFacts join = factsFor(OpenProblem::Permission);
    join.path = "/dev/serial/by-id/usb-FTDI-if00-port0";
    join.reason = "Permission denied";
    // The order is group, owner, mode, then three flags. The first flag goes with group bits that
    // grant both read and write: true for 0660, false for the 0600 and 0620 rows below. When it is
    // true, the message names only the group and leaves out owner and mode.
    join.permission = {"dialout", "root", 0660, true, false, false};
    cases.push_back({"not in the device's group", join,
                     "/dev/serial/by-id/usb-FTDI-if00-port0 (/dev/ttyUSB0): Permission denied\n"
                     "The device belongs to the group dialout, whose members may use it; you are "
                     "not one of them. Join the group with\n"
                     "    sudo usermod -aG dialout $USER\n"
                     "then log out and in again."});

    OpenFacts relog = join;
    relog.path = "/dev/ttyUSB0";
    // Turns the advice from usermod to a new login: a running session keeps the groups it started
    // with, so joining again would change nothing.
    relog.permission.inGroupListed = true;
    cases.push_back({"joined after logging in", relog,
                     "/dev/ttyUSB0: Permission denied\n"
                     "The device belongs to the group dialout. You joined it after this session "
                     "started: log out and in again."});

    OpenFacts closed = factsFor(OpenProblem::Permission, "/dev/ttyS0");
    closed.reason = "Permission denied";
    // With 0600 the group has no access, so joining root would not help; the text shows owner and
    // mode and points to dialout instead.
    closed.permission = {"root", "root", 0600, false, false, false};
    cases.push_back({"a device its group may not use", closed,
                     "/dev/ttyS0: Permission denied\n"
                     "The device belongs to root and the group root (mode 0600), which does not "
                     "let you read and write it. On Debian serial devices belong to the group "
                     "dialout. Join the group with\n"
                     "    sudo usermod -aG dialout $USER\n"
                     "then log out and in again."});

    OpenFacts pty = factsFor(OpenProblem::Permission, "/dev/pts/3");
    pty.reason = "Permission denied";
    // 0620 lets the group write but not read, so membership of tty would not be enough either. The
    // text ends without usermod advice.
    pty.permission = {"tty", "alice", 0620, false, false, false};
    cases.push_back({"another user's pseudo-terminal", pty,
                     "/dev/pts/3: Permission denied\n"
                     "The device belongs to alice and the group tty (mode 0620), which does not "
                     "let you read and write it."});

    // No reason is set: a busy device has its own first line, and the process in brackets comes
    // from the holder fields.
    OpenFacts locked = factsFor(OpenProblem::Busy);
    locked.holderPid = 4242;
    locked.holderName = "minicom";
    locked.lockFile = "/var/lock/LCK..ttyUSB0";
    cases.push_back({"held, named by its lock file", locked,
                     "/dev/ttyUSB0: in use by another program (process 4242, minicom)\n"
                     "Its lock file /var/lock/LCK..ttyUSB0 names that process. Close that "
                     "program, or wait until it lets the device go, and try again. A usual "
                     "suspect for a USB adapter is ModemManager, which probes new adapters for a "
                     "while after they are plugged in (sudo systemctl stop ModemManager)."});

    OpenFacts modem = factsFor(OpenProblem::Busy, "/dev/ttyACM0");
    modem.holderPid = 733;
    // This holder's name replaces the general "close that program" advice with advice of its own.
    modem.holderName = "ModemManager";
    cases.push_back({"held by ModemManager", modem,
                     "/dev/ttyACM0: in use by another program (process 733, ModemManager)\n"
                     "ModemManager takes new USB serial adapters to look for a modem; stop it "
                     "(sudo systemctl stop ModemManager) or wait until it lets the device go."});

    // Without a holder or a lock file, both the brackets and the lock sentence drop out; the hint
    // about USB adapters is absent for this device too.
    OpenFacts unknown = factsFor(OpenProblem::Busy, "/dev/pts/4");
    cases.push_back({"held exclusively by someone not visible", unknown,
                     "/dev/pts/4: in use by another program\n"
                     "Close that program, or wait until it lets the device go, and try again."});

    OpenFacts blocked = factsFor(OpenProblem::LockBlocked);
    blocked.lockFile = "/var/lock/LCK..ttyUSB0";
    // Two separate causes go into one line: why the lock counts as stale, and why it is still
    // there.
    blocked.staleReason = "it is empty";
    blocked.removeFailure = "Operation not permitted";
    cases.push_back({"a stale lock that stays", blocked,
                     "/dev/ttyUSB0: locked by /var/lock/LCK..ttyUSB0, which is stale (it is "
                     "empty) but cannot be removed: Operation not permitted\n"
                     "Remove that file (sudo rm /var/lock/LCK..ttyUSB0) and try again."});

    OpenFacts notALock = factsFor(OpenProblem::NotALock);
    notALock.lockFile = "/var/lock/LCK..ttyUSB0";
    // Here the same field tells what sits at the lock's place, and the text puts it after "is".
    notALock.staleReason = "a symbolic link to /dev/sda";
    cases.push_back({"something at the lock's place that is no lock file", notALock,
                     "/dev/ttyUSB0: cannot be locked: /var/lock/LCK..ttyUSB0 is a symbolic link "
                     "to /dev/sda, not a lock file; it was left alone\n"
                     "Remove it (sudo rm /var/lock/LCK..ttyUSB0) and try again."});

    OpenFacts other = factsFor(OpenProblem::Other, "/tmp/plain-file");
    other.reason = "Inappropriate ioctl for device";
    cases.push_back({"anything else", other, "/tmp/plain-file: Inappropriate ioctl for device"});

    for (const Case& c : cases) {
        // Names the row in a failure; EXPECT_EQ lets the loop go on, so one run reports every row
        // that differs.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(describeOpenFailure(c.facts), c.text);
    }
}

}  // namespace
}  // namespace tarn
