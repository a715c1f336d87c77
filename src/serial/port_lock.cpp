#include "serial/port_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <thread>
#include <vector>

#include "serial/device_holders.h"
#include "settings/file_kind.h"

namespace tarn {

namespace {

// How long a program waits for another that is taking over the same stale lock, and how
// often it looks meanwhile.
constexpr std::chrono::milliseconds kTakeOverPatience{1000};
constexpr std::chrono::milliseconds kTakeOverPause{20};

// The lock directories in the order QSerialPort tries them.
std::vector<std::string> lockDirectories() {
    std::vector<std::string> dirs = {"/var/lock",         "/etc/locks", "/var/spool/locks",
                                     "/var/spool/uucp",   "/tmp",       "/var/tmp",
                                     "/var/lock/lockdev", "/run/lock"};
    dirs.push_back(QStandardPaths::writableLocation(QStandardPaths::TempLocation).toStdString());
    return dirs;
}

// Drops a leading "/dev/" and flattens the remaining slashes, so "/dev/pts/3" gives "LCK..pts_3".
std::string lockName(const std::string& devicePath) {
    std::string name = devicePath.rfind("/dev/", 0) == 0 ? devicePath.substr(5) : devicePath;
    for (char& c : name) {
        if (c == '/') {
            c = '_';
        }
    }
    return "LCK.." + name;
}

struct LockText {
    bool read = false;
    int error = 0;
    std::string bytes;
    std::string notALock;  // what is there instead of a lock file
};

// What is at `file` when it is not a regular file, for the user; empty for a regular file.
std::string notALockText(const std::string& file, const struct stat& st) {
    if (S_ISREG(st.st_mode)) {
        return {};
    }
    std::string text = fileKindName(st.st_mode);
    char target[PATH_MAX];
    if (const ssize_t n =
            S_ISLNK(st.st_mode) ? ::readlink(file.c_str(), target, sizeof target - 1) : -1;
        n > 0) {
        text += " to " + std::string(target, static_cast<std::size_t>(n));
    }
    return text;
}

LockText readLock(const std::string& file) {
    LockText text;
    // Never through a link, never blocking on a FIFO, never a device's controlling terminal;
    // and what was opened is read only when it is a regular file.
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) {
        text.error = errno;
        struct stat st {};
        if (text.error == ELOOP && ::lstat(file.c_str(), &st) == 0) {
            text.notALock = notALockText(file, st);
        }
        return text;
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
        text.notALock = notALockText(file, st);
        ::close(fd);
        return text;
    }
    char buffer[512];
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
        text.error = errno;
    } else {
        text.read = true;
        text.bytes.assign(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

// Returns at least one element even for empty input, which lets lockPid() call front() unchecked.
// A final newline adds an empty element: "12\n" gives "12" and "".
std::vector<std::string> lines(const std::string& bytes) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) {
            end = bytes.size();
        }
        out.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

std::string trimmed(const std::string& s) {
    const std::size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return {};
    }
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// The process id of the first line (decimal, as QSerialPort and the UUCP tools write it),
// or of a four-byte binary lock; 0 when the text names none.
int lockPid(const std::string& bytes) {
    // Four bytes with anything but digits, spaces and newlines are a binary pid in this machine's
    // byte order. "123\n" is four bytes long too, but goes on to be read as text.
    if (bytes.size() == 4 && bytes.find_first_not_of("0123456789 \n") != std::string::npos) {
        std::int32_t pid = 0;
        std::memcpy(&pid, bytes.data(), sizeof pid);
        return pid > 0 ? pid : 0;
    }
    const std::vector<std::string> all = lines(bytes);
    const std::string first = trimmed(all.front());
    // The UUCP form adds the program and user after the number on the same line.
    const std::size_t digits = first.find_first_not_of("0123456789");
    if (digits == 0 || first.empty()) {
        return 0;
    }
    // `digits` is npos when the line is nothing but a number. "1234 cu" passes and gives 1234,
    // while "12ab" gives 0.
    if (digits != std::string::npos && first[digits] != ' ' && first[digits] != '\t') {
        return 0;
    }
    const std::string number = first.substr(0, digits);
    // Nine digits, at most 999999999, fit an int, so stoi() cannot throw for range.
    if (number.size() > 9) {
        return 0;
    }
    return std::stoi(number);
}

// An empty result on failure makes judge() take whatever host a lock names for another machine,
// which leaves that lock Held.
std::string thisHost() {
    char name[256] = {};
    // The last byte is held back and stays zero, since a truncated name may come without a
    // terminator.
    if (::gethostname(name, sizeof name - 1) != 0) {
        return {};
    }
    return name;
}

PortLock judge(const std::string& file, const LockText& text) {
    PortLock lock;
    lock.file = file;
    if (!text.notALock.empty()) {
        lock.state = PortLock::State::NotALock;
        lock.staleReason = text.notALock;
        return lock;
    }
    if (!text.read) {
        lock.state = PortLock::State::Stale;
        lock.staleReason = std::string("it cannot be read: ") + std::strerror(text.error);
        return lock;
    }
    if (text.bytes.empty()) {
        lock.state = PortLock::State::Stale;
        lock.staleReason = "it is empty";
        return lock;
    }
    lock.pid = lockPid(text.bytes);
    if (lock.pid <= 0) {
        lock.state = PortLock::State::Stale;
        lock.staleReason = "it names no process";
        return lock;
    }
    const std::vector<std::string> all = lines(text.bytes);
    if (all.size() > 1) {
        lock.program = trimmed(all[1]);
    }
    // A lock of another machine (a shared lock directory) cannot be judged from here.
    if (all.size() > 2 && !trimmed(all[2]).empty() && trimmed(all[2]) != thisHost()) {
        lock.host = trimmed(all[2]);
        lock.state = PortLock::State::Held;
        return lock;
    }
    if (!processRunning(lock.pid)) {
        lock.state = PortLock::State::Stale;
        lock.staleReason = "process " + std::to_string(lock.pid) + " no longer runs";
        return lock;
    }
    // The number may have been given to another program since: the lock is its owner's only
    // while that process still runs the program the lock names.
    const std::string running = processName(lock.pid);
    if (!lock.program.empty() && !runsProgram(lock.pid, lock.program)) {
        lock.state = PortLock::State::Stale;
        lock.staleReason = "process " + std::to_string(lock.pid) + " is " +
                           (running.empty() ? "another program" : running) + " now, not " +
                           lock.program;
        return lock;
    }
    lock.state = PortLock::State::Held;
    if (!running.empty()) {
        lock.program = running;
    }
    return lock;
}

PortLock inspectLockFile(const std::string& file) {
    struct stat st {};
    if (file.empty() || ::lstat(file.c_str(), &st) != 0) {
        PortLock none;
        none.file = file;
        return none;
    }
    if (!S_ISREG(st.st_mode)) {
        LockText odd;
        odd.notALock = notALockText(file, st);
        return judge(file, odd);
    }
    LockText text = readLock(file);
    if (text.read && text.bytes.empty()) {
        // Another program may be writing its lock this very moment.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        text = readLock(file);
        if (!text.read && text.error == ENOENT) {
            PortLock none;
            none.file = file;
            return none;
        }
    }
    return judge(file, text);
}

}  // namespace

std::string portLockPath(const std::string& devicePath, const std::string& lockDirectory) {
    const std::string name = lockName(devicePath);
    if (!lockDirectory.empty()) {
        return lockDirectory + "/" + name;
    }
    for (const std::string& dir : lockDirectories()) {
        if (dir.empty() || ::access(dir.c_str(), R_OK) != 0) {
            continue;
        }
        const std::string file = dir + "/" + name;
        if (::access(file.c_str(), F_OK) == 0 || ::access(dir.c_str(), W_OK) == 0) {
            return file;
        }
    }
    return {};
}

PortLock inspectPortLock(const std::string& devicePath, const std::string& lockDirectory) {
    return inspectLockFile(portLockPath(devicePath, lockDirectory));
}

TakeOverResult takeOverStaleLock(const PortLock& lock) {
    TakeOverResult result;
    const auto giveUp = std::chrono::steady_clock::now() + kTakeOverPatience;
    for (;;) {
        // The same guard QLockFile takes, so two programs never remove a lock one of them has
        // just made afresh.
        QLockFile guard(QString::fromStdString(lock.file + ".rmlock"));
        if (guard.tryLock(0)) {
            // Judged again under the guard: the owner may have ended and another program
            // locked it.
            const PortLock again = inspectLockFile(lock.file);
            if (again.state == PortLock::State::Held) {
                result.outcome = TakeOver::HeldNow;
                result.holder = again;
                return result;
            }
            if (again.state == PortLock::State::None) {
                result.outcome = TakeOver::Removed;
                return result;
            }
            if (again.state == PortLock::State::NotALock) {
                // Replaced by something else meanwhile: nothing to remove as a lock.
                result.outcome = TakeOver::HeldNow;
                result.holder = again;
                return result;
            }
            if (::unlink(lock.file.c_str()) != 0 && errno != ENOENT) {
                result.why = std::strerror(errno);
                return result;
            }
            result.outcome = TakeOver::Removed;
            return result;
        }
        // Another program is taking the lock over this moment: it will hold it in a moment.
        std::this_thread::sleep_for(kTakeOverPause);
        const PortLock now = inspectLockFile(lock.file);
        if (now.state == PortLock::State::Held || now.state == PortLock::State::NotALock) {
            result.outcome = TakeOver::HeldNow;
            result.holder = now;
            return result;
        }
        if (std::chrono::steady_clock::now() >= giveUp) {
            // Still being replaced: the program doing it is the one in the way.
            result.outcome = TakeOver::HeldNow;
            result.holder = now;
            result.holder.state = PortLock::State::Held;
            qint64 pid = 0;
            QString host;
            QString program;
            if (guard.getLockInfo(&pid, &host, &program)) {
                result.holder.pid = static_cast<int>(pid);
                result.holder.program = processName(result.holder.pid);
                if (result.holder.program.empty()) {
                    result.holder.program = program.toStdString();
                }
            }
            return result;
        }
    }
}

}  // namespace tarn
