#include "document/whole_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <functional>
#include <system_error>

#include "settings/file_kind.h"

namespace tarn {

namespace {

constexpr std::string_view kTemporarySuffix = ".tarn-save";
constexpr std::size_t kNameMax = 255;

std::string localName(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

WriteFailure failure(const std::string& path, int err) {
    return {path, std::generic_category().message(err)};
}

bool writeAll(int fd, std::span<const std::uint8_t> bytes, int& err) {
    const std::uint8_t* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            err = errno;
            return false;
        }
        if (n == 0) {
            err = EIO;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// A device node or a FIFO: written in place, every write and the close checked.
bool writeInto(const std::string& path, std::span<const std::uint8_t> bytes, WriteFailure& why) {
    int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        why = failure(path, errno);
        return false;
    }
    int err = 0;
    bool ok = writeAll(fd, bytes, err);
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        why = failure(path, err);
    }
    return ok;
}

std::string temporaryName(const std::string& path) {
    std::size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (base.size() + kTemporarySuffix.size() + 1 > kNameMax) {
        // Still one fixed name per file, so a later save finds a leftover.
        base = base.substr(0, 200) + "~" + std::to_string(std::hash<std::string>{}(base));
    }
    return dir + "." + base + std::string(kTemporarySuffix);
}

// How often a save may find the temporary file renamed under it before it gives up. Each time
// is a whole save of another writer, and one that saves again at once usually locks the next
// temporary file first: 100 were lost in a row to another thread's 200 saves on a quiet machine.
constexpr int kLockRounds = 100000;

// Opens the temporary file for this save, holding its lock. A leftover of a save that died
// is taken over; a second save of the same file waits until the first has renamed its file.
int lockedTemporary(const std::string& temporary, WriteFailure& why, const std::string& target) {
    for (int attempt = 0; attempt < kLockRounds; ++attempt) {
        int fd =
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0666);
        if (fd < 0) {
            why = failure(target, errno);
            return -1;
        }
        int locked;
        do {
            locked = ::flock(fd, LOCK_EX);
        } while (locked != 0 && errno == EINTR);
        // Without locks on this file system the save goes on unguarded.
        struct stat held {};
        struct stat named {};
        if (::fstat(fd, &held) == 0 && ::lstat(temporary.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            if (!S_ISREG(held.st_mode)) {
                ::close(fd);
                why = failure(temporary, EEXIST);
                return -1;
            }
            return fd;
        }
        // The file was renamed (or replaced) while this save waited for it: start over.
        ::close(fd);
    }
    why = failure(temporary, EBUSY);
    return -1;
}

// A regular file or a new one: a complete temporary file beside it, renamed over it.
bool replaceAtomically(const std::string& target, const struct stat* existing,
                       std::span<const std::uint8_t> bytes, WriteFailure& why) {
    if (existing != nullptr && ::access(target.c_str(), W_OK) != 0) {
        why = failure(target, errno);
        return false;
    }
    const std::string temporary = temporaryName(target);
    int fd = lockedTemporary(temporary, why, target);
    if (fd < 0) {
        return false;
    }
    // Removes the temporary file (still ours: the lock is held) and says why.
    auto fail = [&](int err) {
        ::unlink(temporary.c_str());
        ::close(fd);
        why = failure(target, err);
        return false;
    };
    if (::ftruncate(fd, 0) != 0) {
        return fail(errno);
    }
    if (existing != nullptr) {
        ::fchmod(fd, existing->st_mode & 07777);
    }
    int err = 0;
    if (!writeAll(fd, bytes, err)) {
        return fail(err);
    }
    if (::fsync(fd) != 0) {
        return fail(errno);
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        return fail(errno);
    }
    ::close(fd);  // only now: the lock keeps a second save off the file until the rename
    return true;
}

// Opens `name` for reading when it is a regular file, after its links; -1 otherwise, with the
// outcome and the reason. Anything else is looked at, never opened: opening a FIFO waits for
// a writer, opening a device can act on it. The open itself never waits either, and what was
// opened is checked again (the name may have been replaced in between).
int openInput(const std::string& name, InputRead& outcome, std::size_t& size, std::string& reason) {
    outcome = InputRead::Failed;
    if (name.empty()) {
        reason = "no file name";
        return -1;
    }
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0) {
        reason = std::generic_category().message(errno);
        return -1;
    }
    auto notRegular = [&](mode_t mode) {
        if (S_ISDIR(mode)) {
            reason = std::generic_category().message(EISDIR);
        } else {
            outcome = InputRead::NotRegular;
            reason = std::string(fileKindName(mode)) + ", not a regular file";
        }
        return -1;
    };
    if (!S_ISREG(st.st_mode)) {
        return notRegular(st.st_mode);
    }
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        reason = std::generic_category().message(errno);
        return -1;
    }
    if (::fstat(fd, &st) != 0) {
        reason = std::generic_category().message(errno);
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return notRegular(st.st_mode);
    }
    size = static_cast<std::size_t>(st.st_size);
    outcome = InputRead::Read;
    return fd;
}

// Reads up to `into.size()` bytes; the count, or -1 with the reason.
long long readInto(int fd, std::span<std::uint8_t> into, std::string& reason) {
    std::size_t total = 0;
    while (total < into.size()) {
        const ssize_t n = ::read(fd, into.data() + total, into.size() - total);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            reason = std::generic_category().message(errno);
            return -1;
        }
        if (n == 0) {
            break;
        }
        total += static_cast<std::size_t>(n);
    }
    return static_cast<long long>(total);
}

InputText& tooLarge(InputText& text, std::size_t maxBytes) {
    text.outcome = InputRead::TooLarge;
    text.reason = "larger than " + std::to_string(maxBytes) + " bytes";
    return text;
}

}  // namespace

bool writeWholeFile(const QString& path, std::span<const std::uint8_t> bytes, WriteFailure& why) {
    std::string target = localName(path);
    if (target.empty()) {
        why = {"", "no file name"};
        return false;
    }
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            why = failure(target, errno);
            return false;
        }
        return replaceAtomically(target, nullptr, bytes, why);
    }
    if (S_ISDIR(st.st_mode)) {
        why = failure(target, EISDIR);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        return writeInto(target, bytes, why);
    }
    // A symbolic link keeps pointing at the file: the file it names is replaced.
    struct stat link {};
    if (::lstat(target.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        if (char* real = ::realpath(target.c_str(), nullptr)) {
            std::string resolved = real;
            std::free(real);
            return replaceAtomically(resolved, &st, bytes, why);
        }
    }
    return replaceAtomically(target, &st, bytes, why);
}

bool writeWholeFile(const QString& path, std::span<const std::uint8_t> bytes, std::string& why) {
    WriteFailure failed;
    if (writeWholeFile(path, bytes, failed)) {
        return true;
    }
    why = failed.text();
    return false;
}

bool writeWholeFile(const QString& path, std::span<const std::uint8_t> bytes) {
    WriteFailure why;
    return writeWholeFile(path, bytes, why);
}

std::string WriteFailure::text() const {
    return path.empty() ? reason : path + ": " + reason;
}

std::optional<WriteFailure> unwritable(const QString& path) {
    const std::string target = localName(path);
    if (target.empty()) {
        return WriteFailure{"", "no file name"};
    }
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            return failure(target, EISDIR);
        }
        if (::access(target.c_str(), W_OK) != 0) {
            return failure(target, errno);
        }
        if (!S_ISREG(st.st_mode)) {
            return std::nullopt;  // a device or a FIFO is written in place
        }
    } else if (errno != ENOENT) {
        return failure(target, errno);
    }
    // A new file, or the temporary file a regular one is replaced through, is made in the
    // folder the name (after its links) is in.
    std::string folder = target;
    if (char* real = ::realpath(target.c_str(), nullptr)) {
        folder = real;
        std::free(real);
    }
    const std::size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
    struct stat dir {};
    if (::stat(folder.c_str(), &dir) != 0) {
        return failure(target, errno);
    }
    if (!S_ISDIR(dir.st_mode)) {
        return failure(target, ENOTDIR);
    }
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        return failure(target, errno);
    }
    return std::nullopt;
}

QString saveTemporaryPath(const QString& path) {
    return QFile::decodeName(QByteArray::fromStdString(temporaryName(localName(path))));
}

long long readLeadingBytes(const QString& path, std::span<std::uint8_t> into, std::string& why) {
    const std::string name = localName(path);
    std::string reason;
    InputRead outcome = InputRead::Failed;
    std::size_t size = 0;
    const int fd = openInput(name, outcome, size, reason);
    if (fd < 0) {
        why = name.empty() ? reason : name + ": " + reason;
        return -1;
    }
    const long long total = readInto(fd, into, reason);
    ::close(fd);
    if (total < 0) {
        why = name + ": " + reason;
    }
    return total;
}

long long readLeadingBytes(const QString& path, std::span<std::uint8_t> into) {
    std::string why;
    return readLeadingBytes(path, into, why);
}

InputText readInputFile(const QString& path, std::size_t maxBytes) {
    InputText text;
    std::size_t size = 0;
    const int fd = openInput(localName(path), text.outcome, size, text.reason);
    if (fd < 0) {
        return text;
    }
    if (size > maxBytes) {
        ::close(fd);
        return tooLarge(text, maxBytes);
    }
    // Read to the end, which may lie past the size seen at the start, but never past the limit.
    std::string bytes;
    bytes.reserve(size + 1);
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            text.reason = std::generic_category().message(errno);
            text.outcome = InputRead::Failed;
            ::close(fd);
            return text;
        }
        if (n == 0) {
            break;
        }
        if (bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
            ::close(fd);
            return tooLarge(text, maxBytes);
        }
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    text.bytes = std::move(bytes);
    text.outcome = InputRead::Read;
    return text;
}

}  // namespace tarn
