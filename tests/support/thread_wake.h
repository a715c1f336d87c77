#pragma once

// Wakes a peer thread out of its poll() when the test stops it, so that a stop costs no poll
// time-out: the thread polls this descriptor beside its line.

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace tarn::test {

class ThreadWake {
  public:
    ThreadWake() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~ThreadWake() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    ThreadWake(const ThreadWake&) = delete;
    ThreadWake& operator=(const ThreadWake&) = delete;

    // For poll(): readable once wake() was called, until clear().
    int fd() const { return fd_; }
    void wake() {
        const std::uint64_t one = 1;
        ssize_t unused = ::write(fd_, &one, sizeof one);
        (void)unused;
    }
    void clear() {
        std::uint64_t count = 0;
        ssize_t unused = ::read(fd_, &count, sizeof count);
        (void)unused;
    }

  private:
    int fd_;
};

}  // namespace tarn::test
