/*
 * Runs the master side of a pseudo-terminal on a background thread that cuts the incoming bytes
 * into STX..ETX frames, stores each one and writes back what the callback returns. The frame list
 * is shared with the test's thread under a mutex, while an atomic flag and a wake descriptor end
 * the loop. A start() must be matched by a stop() before the next start(), since assigning to a
 * joinable std::thread terminates the program.
 */
#include "support/pty_peer.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "support/held_slave.h"

namespace tarn::test {

PtyPeer::PtyPeer() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        if (master_ >= 0) {
            ::close(master_);
        }
        master_ = -1;
        return;
    }
    const char* name = ::ptsname(master_);
    path_ = name != nullptr ? name : "";
    held_ = openHeldSlave(path_);
}

PtyPeer::~PtyPeer() {
    stop();
    if (master_ >= 0) {
        ::close(master_);
    }
    if (held_ >= 0) {
        ::close(held_);
    }
}

void PtyPeer::start(Answer answer) {
    answer_ = std::move(answer);
    // An earlier stop() leaves the flag and the wake descriptor set; the new thread would end at
    // once if the flag stayed so.
    stop_ = false;
    wake_.clear();
    thread_ = std::thread([this] { run(); });
}

void PtyPeer::stop() {
    stop_ = true;
    wake_.wake();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void PtyPeer::hangUp() {
    // The thread is joined first, so run() can't poll or read a closed descriptor.
    stop();
    if (master_ >= 0) {
        ::close(master_);
        master_ = -1;
    }
}

void PtyPeer::send(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                continue;
            }
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

std::vector<std::string> PtyPeer::frames() {
    std::lock_guard lock(mutex_);
    return frames_;
}

void PtyPeer::run() {
    std::string frame;
    char buffer[512];
    while (!stop_) {
        pollfd pfd[2] = {{master_, POLLIN, 0}, {wake_.fd(), POLLIN, 0}};
        if (::poll(pfd, 2, 20) <= 0 || !(pfd[0].revents & (POLLIN | POLLERR | POLLHUP))) {
            continue;
        }
        ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0) {
            // A failed read: try again shortly.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] == 0x02) {
                // STX drops whatever came before it: 'A' 02 '1' 03 is stored as 02 '1' 03.
                frame.clear();
            }
            frame.push_back(buffer[i]);
            if (buffer[i] == 0x03) {
                {
                    // The lock ends before the callback runs, so the callback may call frames()
                    // without deadlock.
                    std::lock_guard lock(mutex_);
                    frames_.push_back(frame);
                }
                std::string reply = answer_ ? answer_(frame) : std::string();
                if (!reply.empty()) {
                    send(reply);
                }
                frame.clear();
            }
        }
    }
}

}  // namespace tarn::test
