#pragma once

// What a user is told when a serial device will not open: the device and the system's
// reason on the first line, then what to do about it. The facts are gathered from the
// system (describeOpenFailure takes them as a value so every text can be checked).

#include <string>
#include <vector>

#include "serial/port_resolver.h"
#include "serial/serial_devices.h"

namespace tarn {

enum class OpenProblem {
    Missing,      // no such device (or a link that leads nowhere)
    NoHardware,   // the device node exists but nothing answers behind it
    Permission,   // this user may not read and write it
    Busy,         // another program has it
    LockBlocked,  // a stale lock file that cannot be removed
    NotALock,     // something that is not a lock file (a symbolic link, ...) where it belongs
    Other,
};

// Why this user may not open a device.
struct PermissionFacts {
    std::string group;  // the device's group, empty when it has no name
    std::string owner;
    unsigned mode = 0;           // permission bits
    bool groupMayUse = false;    // the group may read and write it
    bool inGroupNow = false;     // this process has that group
    bool inGroupListed = false;  // the user is listed in it (joined after logging in)
};

struct OpenFacts {
    std::string path;     // the device as resolved
    std::string device;   // its canonical path, empty when it does not exist
    std::string comName;  // "COM1".."COM4" when opened by that name, else empty
    PortSource source = PortSource::Default;
    OpenProblem problem = OpenProblem::Other;
    std::string reason;  // the system's reason, e.g. "Permission denied"
    PermissionFacts permission;
    // Busy: the holder as far as known (0: not known), and the lock file that names it.
    int holderPid = 0;
    std::string holderName;
    std::string lockFile;
    // LockBlocked: why the lock is stale and why it stays. NotALock: what is there instead.
    std::string staleReason;
    std::string removeFailure;
    std::vector<SerialDevice> present;  // the serial devices present
};

std::string describeOpenFailure(const OpenFacts& facts);

// The permission facts of `device` for this process.
PermissionFacts permissionFacts(const std::string& device);

// The devices present as one sentence: "Serial devices present: /dev/ttyS0, ...".
std::string devicesPresentSentence(const std::vector<SerialDevice>& devices);

}  // namespace tarn
