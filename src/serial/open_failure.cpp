/*
 * Turns the facts about a failed open into a message for the user: a first line with the device
 * and the problem, then advice, then what the COM name stands for if one was used.
 * describeOpenFailure() picks the wording by the kind of problem and works only from the facts
 * passed in. permissionFacts() is the part that asks the system; it gathers a device's mode,
 * owner, group and the user's membership in the form that permissionAdvice() reads.
 */
#include "serial/open_failure.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace tarn {

namespace {

// rfind with position 0 is a prefix test on the text alone. A link to an adapter under some other
// name does not match, so callers pass the device it leads to.
bool isUsbAdapter(const std::string& device) {
    return device.rfind("/dev/ttyUSB", 0) == 0 || device.rfind("/dev/ttyACM", 0) == 0;
}

bool isSerialDevice(const std::string& device) {
    return isUsbAdapter(device) || device.rfind("/dev/ttyS", 0) == 0 ||
           device.rfind("/dev/ttyAMA", 0) == 0;
}

std::string octal(unsigned mode) {
    char text[8];
    // The mask drops the file type bits, leaving at most four digits: 020660 gives "0660".
    std::snprintf(text, sizeof text, "%04o", mode & 07777u);
    return text;
}

std::string joinGroupLines(const std::string& group) {
    return "Join the group with\n    sudo usermod -aG " + group +
           " $USER\nthen log out and in again.";
}

std::string permissionAdvice(const OpenFacts& f) {
    const PermissionFacts& p = f.permission;
    const std::string group = p.group.empty() ? std::string("of the device") : p.group;
    // Joining the group helps only if its members may both read and write, so mode 0660 is handled
    // here and 0640 falls through to the general text. The name must be known too, since the
    // advice puts it into a command.
    if (p.groupMayUse && !p.group.empty()) {
        if (p.inGroupNow) {
            return "The device belongs to the group " + p.group +
                   ", which this program has; something else denies the access.";
        }
        // A process gets its groups at login, so a membership added later is listed in the group
        // database but not yet held by this program.
        if (p.inGroupListed) {
            return "The device belongs to the group " + p.group +
                   ". You joined it after this session started: log out and in again.";
        }
        return "The device belongs to the group " + p.group +
               ", whose members may use it; you are not one of them. " + joinGroupLines(p.group);
    }
    std::string text = "The device belongs to " + (p.owner.empty() ? "another user" : p.owner) +
                       " and the group " + group + " (mode " + octal(p.mode) +
                       "), which does not let you read and write it.";
    if (isSerialDevice(f.device)) {
        text +=
            " On Debian serial devices belong to the group dialout. " + joinGroupLines("dialout");
    }
    return text;
}

std::string holderText(const OpenFacts& f) {
    // No positive process number means that the holder is unknown. With process 812 and name
    // "logger" the text ends in "(process 812, logger)".
    if (f.holderPid <= 0) {
        return "in use by another program";
    }
    std::string text = "in use by another program (process " + std::to_string(f.holderPid);
    if (!f.holderName.empty()) {
        text += ", " + f.holderName;
    }
    return text + ")";
}

std::string busyAdvice(const OpenFacts& f) {
    std::string text;
    if (!f.lockFile.empty()) {
        text = "Its lock file " + f.lockFile + " names that process. ";
    }
    // With ModemManager known to be the holder, the advice is definite and returns here; below it
    // is only a guess offered for USB adapters.
    if (f.holderName == "ModemManager") {
        return text +
               "ModemManager takes new USB serial adapters to look for a modem; stop it "
               "(sudo systemctl stop ModemManager) or wait until it lets the device go.";
    }
    text += "Close that program, or wait until it lets the device go, and try again.";
    if (isUsbAdapter(f.device)) {
        text +=
            " A usual suspect for a USB adapter is ModemManager, which probes new adapters "
            "for a while after they are plugged in (sudo systemctl stop ModemManager).";
    }
    return text;
}

}  // namespace

std::string devicesPresentSentence(const std::vector<SerialDevice>& devices) {
    if (devices.empty()) {
        return "No serial devices are present: is the adapter plugged in?";
    }
    std::string text = "Serial devices present: ";
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const SerialDevice& d = devices[i];
        text += (i == 0 ? "" : ", ") + d.path;
        if (!d.description.empty()) {
            text += " (" + d.description + ")";
        }
    }
    return text + ".";
}

std::string describeOpenFailure(const OpenFacts& f) {
    const std::string device = f.device.empty() ? f.path : f.device;
    // The first line: the device as the user named it, and what is wrong.
    std::string named = f.path;
    // The second name is added only when it tells more: "/dev/modem" leading to ttyUSB0 gives
    // "/dev/modem (/dev/ttyUSB0)".
    if (!f.device.empty() && f.device != f.path) {
        named += " (" + f.device + ")";
    }
    std::string text;
    // There is no default, so a new OpenProblem needs its own case; without one the message would
    // lack its first line.
    switch (f.problem) {
        case OpenProblem::Missing:
            text = named + ": " + (f.reason.empty() ? "No such file or directory" : f.reason) +
                   "\n" + devicesPresentSentence(f.present);
            break;
        case OpenProblem::NoHardware:
            text = named + ": " + f.reason + "\nNo serial port answers at " + device +
                   " (this machine may not have that port).\n" + devicesPresentSentence(f.present);
            break;
        case OpenProblem::Permission:
            text = named + ": " + (f.reason.empty() ? "Permission denied" : f.reason) + "\n" +
                   permissionAdvice(f);
            break;
        case OpenProblem::Busy:
            text = named + ": " + holderText(f) + "\n" + busyAdvice(f);
            break;
        case OpenProblem::LockBlocked:
            text = named + ": locked by " + f.lockFile + ", which is stale (" + f.staleReason +
                   ") but cannot be removed: " + f.removeFailure + "\nRemove that file (sudo rm " +
                   f.lockFile + ") and try again.";
            break;
        // staleReason has a second use here: it says what the file is, not why a lock is stale.
        case OpenProblem::NotALock:
            text = named + ": cannot be locked: " + f.lockFile + " is " + f.staleReason +
                   ", not a lock file; it was left alone\nRemove it (sudo rm " + f.lockFile +
                   ") and try again.";
            break;
        case OpenProblem::Other:
            text = named + ": " + f.reason;
            break;
    }
    if (!f.comName.empty()) {
        text += "\n" + comStandsFor(f.comName, {f.path, f.source});
    }
    return text;
}

PermissionFacts permissionFacts(const std::string& device) {
    PermissionFacts p;
    struct stat st {};
    // If the device cannot be examined, the group name stays empty, which leads permissionAdvice()
    // to its general text.
    if (::stat(device.c_str(), &st) != 0) {
        return p;
    }
    p.mode = st.st_mode & 07777u;
    p.groupMayUse = (st.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
    // The result points to storage that a later lookup may overwrite, so the name is copied at
    // once. A group id without an entry gives null and leaves the name empty.
    if (const group* g = ::getgrgid(st.st_gid)) {
        p.group = g->gr_name;
    }
    if (const passwd* u = ::getpwuid(st.st_uid)) {
        p.owner = u->pw_name;
    }
    // The effective group is compared separately because getgroups() need not include it.
    if (::getegid() == st.st_gid) {
        p.inGroupNow = true;
    } else {
        // A size of 0 asks only for the count; the second call then fills a list of that size.
        const int n = ::getgroups(0, nullptr);
        std::vector<gid_t> groups(static_cast<std::size_t>(std::max(n, 0)));
        if (n > 0 && ::getgroups(n, groups.data()) == n) {
            p.inGroupNow = std::find(groups.begin(), groups.end(), st.st_gid) != groups.end();
        }
    }
    if (!p.inGroupNow) {
        if (const passwd* me = ::getpwuid(::geteuid())) {
            int count = 64;
            std::vector<gid_t> listed(static_cast<std::size_t>(count));
            // If 64 entries are too few, the call fails and sets count to the number needed, and
            // the second call uses a list of that size.
            if (::getgrouplist(me->pw_name, me->pw_gid, listed.data(), &count) < 0) {
                listed.resize(static_cast<std::size_t>(count));
                ::getgrouplist(me->pw_name, me->pw_gid, listed.data(), &count);
            }
            // Cuts off the unused entries. They are zero, which is root's group id, so a device of
            // group 0 would otherwise seem to be listed for every user.
            listed.resize(static_cast<std::size_t>(std::max(count, 0)));
            p.inGroupListed = std::find(listed.begin(), listed.end(), st.st_gid) != listed.end();
        }
    }
    return p;
}

}  // namespace tarn
