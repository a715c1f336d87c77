#pragma once

// The lock file a serial device is reserved with while a program has it open: LCK..NAME in
// the first usable lock directory (/var/lock on Debian), holding the owner's process id, as
// QSerialPort writes and honours it. A lock that is empty, cannot be read, names no process
// or a process that no longer runs is stale: it blocks nobody and may be taken over.

#include <string>

namespace tarn {

struct PortLock {
    enum class State { None, Held, Stale };
    State state = State::None;
    std::string file;     // where the lock is or would be; empty when no lock directory is usable
    int pid = 0;          // the owner named in the file (Held, or Stale: no longer running)
    std::string program;  // the owner's program name as the file gives it
    std::string host;     // the owner's host when the file names another one
    std::string staleReason;  // why a stale lock is stale: "it is empty", ...
};

// The lock file for `devicePath` (a canonical path), where QSerialPort looks for it.
std::string portLockPath(const std::string& devicePath);

PortLock inspectPortLock(const std::string& devicePath);

// Removes a stale lock so the device can be opened; false with `why` (the system's reason)
// when the file stays.
bool removeStaleLock(const PortLock& lock, std::string& why);

}  // namespace tarn
