#pragma once

// Files that are not what a reader expects, made in a test's own folder: a FIFO with no
// writer, a private device node (root only) and a large sparse file. No test touches a
// system device node: a node made here has the numbers of /dev/zero but is the test's own.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <atomic>
#include <chrono>
#include <thread>

namespace tarn::test {

// A FIFO nobody writes to. A reader that opens it would wait for a writer for good; after
// `patienceMs` a writer comes and goes, so such a reader ends (its test then fails on the
// time it took) instead of hanging the suite.
class FifoWithoutWriter {
  public:
    explicit FifoWithoutWriter(const QString& path, int patienceMs = 3000)
        : path_(QFile::encodeName(path)) {
        made_ = ::mkfifo(path_.constData(), 0600) == 0;
        if (made_) {
            watchdog_ = std::thread([this, patienceMs] {
                const auto until =
                    std::chrono::steady_clock::now() + std::chrono::milliseconds(patienceMs);
                while (!done_ && std::chrono::steady_clock::now() < until) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                // Fails at once unless a reader has it open (or is opening it).
                const int fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    ::close(fd);
                }
            });
        }
    }
    ~FifoWithoutWriter() {
        done_ = true;
        if (watchdog_.joinable()) {
            watchdog_.join();
        }
    }
    FifoWithoutWriter(const FifoWithoutWriter&) = delete;
    FifoWithoutWriter& operator=(const FifoWithoutWriter&) = delete;

    bool made() const { return made_; }

  private:
    QByteArray path_;
    bool made_ = false;
    std::atomic<bool> done_{false};
    std::thread watchdog_;
};

// A character device node with the numbers of /dev/zero (endless zeros when read), at a
// path of the test's own; false when this process may not make one (not root).
inline bool makeZeroDevice(const QString& path) {
    return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0600, makedev(1, 5)) == 0;
}

// A file of `size` bytes that takes no room on the disk (zeros).
inline bool makeSparseFile(const QString& path, off_t size) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    const bool ok = ::ftruncate(fd, size) == 0;
    ::close(fd);
    return ok;
}

}  // namespace tarn::test
