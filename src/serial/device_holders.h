#pragma once

// Which processes have a device open, as far as this process may look (/proc/PID/fd of
// processes it can see: all of them as root, its user's own otherwise).

#include <string>
#include <vector>

namespace tarn {

struct DeviceHolder {
    int pid = 0;
    std::string name;  // the process's command name, empty when it cannot be read
};

// The processes with `devicePath` (a canonical path) open, lowest process id first.
std::vector<DeviceHolder> processesHolding(const std::string& devicePath);

// The program name of a process, empty when it cannot be read.
std::string processName(int pid);

// Whether process `pid` exists (also one of another user).
bool processRunning(int pid);

// Whether process `pid` runs `program` (a lock file's program name): the name of its
// executable, the name it was started by, or its kernel name (which is cut at 15 characters).
// True when none of them can be read: a lock is not taken away on a guess.
bool runsProgram(int pid, const std::string& program);

// The path with every symbolic link resolved; empty when it does not lead to a file
// (`error` then holds errno).
std::string canonicalDevicePath(const std::string& path, int& error);

}  // namespace tarn
