/*
 * Answers questions about processes by reading /proc. To find a device's holders it walks the
 * numeric process directories, compares the link target of each open descriptor with the device
 * path, and adds the name of each process that matches. The lock checks use the same tree: one
 * asks whether a process id exists, another whether it runs a given program. What cannot be read
 * counts as not holding the device.
 */
#include "serial/device_holders.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <string_view>

namespace tarn {

namespace {

// Picks out process and descriptor entries, passing over ".", ".." and names such as "self"; an
// empty string is refused.
bool allDigits(const char* s) {
    if (*s == '\0') {
        return false;
    }
    for (; *s != '\0'; ++s) {
        if (*s < '0' || *s > '9') {
            return false;
        }
    }
    return true;
}

// False also when the directory cannot be opened, as when the process has just ended or belongs to
// another user.
bool holds(const std::string& fdDir, const std::string& devicePath) {
    DIR* dir = ::opendir(fdDir.c_str());
    if (dir == nullptr) {
        return false;
    }
    bool found = false;
    char target[PATH_MAX];
    while (dirent* entry = ::readdir(dir)) {
        if (!allDigits(entry->d_name)) {
            continue;
        }
        const std::string link = fdDir + "/" + entry->d_name;
        // readlink writes no terminating null, so the length it returns bounds the comparison.
        const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
        // Compares text only, so a path that still runs through a symbolic link would match
        // nothing; hence the canonical path.
        if (n > 0 &&
            devicePath.compare(0, std::string::npos, target, static_cast<size_t>(n)) == 0) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

std::string baseName(std::string path) {
    // A program whose file was replaced while it runs (an upgrade) is "NAME (deleted)".
    constexpr std::string_view kDeleted = " (deleted)";
    // "/usr/bin/tool (deleted)" becomes "tool". The suffix goes before the directory is cut off.
    if (path.size() > kDeleted.size() &&
        path.compare(path.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0) {
        path.resize(path.size() - kDeleted.size());
    }
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::vector<DeviceHolder> processesHolding(const std::string& devicePath) {
    std::vector<DeviceHolder> holders;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) {
        return holders;
    }
    while (dirent* entry = ::readdir(proc)) {
        if (!allDigits(entry->d_name)) {
            continue;
        }
        if (holds(std::string("/proc/") + entry->d_name + "/fd", devicePath)) {
            const int pid = std::atoi(entry->d_name);
            holders.push_back({pid, processName(pid)});
        }
    }
    ::closedir(proc);
    // readdir promises no order, so the list is sorted here.
    std::sort(holders.begin(), holders.end(),
              [](const DeviceHolder& a, const DeviceHolder& b) { return a.pid < b.pid; });
    return holders;
}

std::string processName(int pid) {
    // The program's own name from its command line; the kernel's short name cuts it at 15
    // characters.
    const std::string proc = "/proc/" + std::to_string(pid);
    std::ifstream cmdline(proc + "/cmdline");
    std::string first;
    // The arguments in cmdline are separated by null bytes, so this reads just the first.
    std::getline(cmdline, first, '\0');
    // Kernel threads and zombies have an empty command line; their name comes from comm below.
    if (!first.empty()) {
        const std::size_t slash = first.rfind('/');
        return slash == std::string::npos ? first : first.substr(slash + 1);
    }
    std::ifstream comm(proc + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// Tries three sources in turn and stops at the first match. A source that can be read but differs
// only sets anyKnown, so false needs at least one readable name and no match.
bool runsProgram(int pid, const std::string& program) {
    const std::string wanted = baseName(program);
    const std::string proc = "/proc/" + std::to_string(pid);
    bool anyKnown = false;
    char target[PATH_MAX];
    const ssize_t n = ::readlink((proc + "/exe").c_str(), target, sizeof target - 1);
    if (n > 0) {
        anyKnown = true;
        if (baseName(std::string(target, static_cast<std::size_t>(n))) == wanted) {
            return true;
        }
    }
    std::ifstream cmdline(proc + "/cmdline");
    std::string first;
    std::getline(cmdline, first, '\0');
    if (!first.empty()) {
        anyKnown = true;
        if (baseName(first) == wanted) {
            return true;
        }
    }
    std::ifstream comm(proc + "/comm");
    std::string name;
    if (std::getline(comm, name) && !name.empty()) {
        anyKnown = true;
        // The wanted name is cut like the kernel's: "tarn-frame-monitor" is compared as
        // "tarn-frame-moni".
        if (name == wanted.substr(0, 15)) {
            return true;
        }
    }
    return !anyKnown;
}

bool processRunning(int pid) {
    // To kill, 0 or a negative id means a group of processes, so the call could succeed without
    // such a process existing.
    if (pid <= 0) {
        return false;
    }
    // EPERM: it exists but belongs to another user.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

std::string canonicalDevicePath(const std::string& path, int& error) {
    error = 0;
    // With a null buffer realpath allocates the result, which is copied and then freed here.
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
        error = errno;
        return {};
    }
    std::string canonical = resolved;
    std::free(resolved);
    return canonical;
}

}  // namespace tarn
