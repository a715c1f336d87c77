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

// The path with every symbolic link resolved; empty when it does not lead to a file
// (`error` then holds errno).
std::string canonicalDevicePath(const std::string& path, int& error);

}  // namespace tarn
