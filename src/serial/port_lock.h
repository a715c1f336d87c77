#pragma once

// The lock file a serial device is reserved with while a program has it open: LCK..NAME in
// the first usable lock directory (/var/lock on Debian), holding the owner's process id, as
// QSerialPort writes and honours it. A lock that is empty, cannot be read, names no process,
// a process that no longer runs, or a process that now runs another program (its number was
// given again) is stale: it blocks nobody and may be taken over. Anything at the lock's place
// that is not a regular file (a symbolic link, a FIFO, a device) is not a lock: it is looked
// at, never opened or followed, and never taken for one.

#include <string>

namespace tarn {

struct PortLock {
    enum class State { None, Held, Stale, NotALock };
    State state = State::None;
    std::string file;     // where the lock is or would be; empty when no lock directory is usable
    int pid = 0;          // the owner named in the file (Held, or Stale: no longer running)
    std::string program;  // Held: the running owner's name as the system gives it (else the
                          // file's); Stale: the program the file names
    std::string host;     // the owner's host when the file names another one
    std::string staleReason;  // Stale: why ("it is empty", ...); NotALock: what is there
                              // ("a symbolic link to /dev/sda")
};

// The lock file for `devicePath` (a canonical path), where QSerialPort looks for it, or in
// `lockDirectory` when one is given (tests keep their locks in a directory of their own).
std::string portLockPath(const std::string& devicePath, const std::string& lockDirectory = {});

PortLock inspectPortLock(const std::string& devicePath, const std::string& lockDirectory = {});

enum class TakeOver { Removed, HeldNow, Failed };

struct TakeOverResult {
    TakeOver outcome = TakeOver::Failed;
    // HeldNow: the lock as it stands now (or the program still busy replacing it), naming
    // its running owner.
    PortLock holder;
    std::string why;  // Failed: the system's reason the stale file stays
};

// Removes a stale lock so the device can be opened. Another program may be taking it over at
// the same moment: then this waits a little and looks again, and gives HeldNow once the lock
// names that program (never Failed, so nobody is told to remove a lock a running program
// holds). Failed only when the stale file itself cannot be removed.
TakeOverResult takeOverStaleLock(const PortLock& lock);

}  // namespace tarn
