/*
 * Exchanges raw bytes with a pseudo-terminal over one non-blocking descriptor, which the
 * constructor opens and the destructor closes. The reading methods wait in poll before they read,
 * for no longer than is left until a deadline on the steady clock, so a silent far end costs the
 * caller its timeout and not a hang. What ends a read differs: an EOT, the end of the time window,
 * or the loss of the line.
 */
#include "e2e/pty_client.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>

namespace tarn::e2e {

namespace {

long long msLeft(std::chrono::steady_clock::time_point end) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(end -
                                                                 std::chrono::steady_clock::now())
        .count();
}

}  // namespace

PtyClient::PtyClient(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        return;
    }
    termios t{};
    tcgetattr(fd_, &t);
    // In a terminal's usual mode an incoming EOT is the end-of-file character and input is held
    // back until a line is complete, so answer() would never see its terminator. Raw mode passes
    // each byte through and echoes nothing.
    cfmakeraw(&t);
    tcsetattr(fd_, TCSANOW, &t);
}

PtyClient::~PtyClient() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

// A short write counts as a failure; the rest is not sent again.
bool PtyClient::send(const std::string& bytes) {
    return ::write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

std::string PtyClient::answer(int ms) {
    std::string got;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (got.empty() || got.back() != '\x04') {
        long long left = msLeft(end);
        if (left <= 0) {
            break;
        }
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) {
            break;
        }
        char c;
        // One character at a time: what follows the EOT belongs to the next answer.
        ssize_t n = ::read(fd_, &c, 1);
        if (n <= 0) {
            break;
        }
        got += c;
    }
    return got;
}

std::string PtyClient::drain(int ms) {
    std::string got;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // The deadline is fixed before the loop, so a steady stream cannot prolong it: drain(300) ends
    // after about 300 ms however much arrives.
    for (long long left = ms; left > 0; left = msLeft(end)) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) {
            break;
        }
        char buf[512];
        ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n <= 0) {
            break;
        }
        got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
}

bool PtyClient::hungUp(int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (long long left = ms; left > 0; left = msLeft(end)) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) < 0) {
            return true;
        }
        if (p.revents & (POLLHUP | POLLERR)) {
            return true;
        }
        // Input is read only to be thrown away; left waiting, it would make each poll return at
        // once and the loop spin.
        if (p.revents & POLLIN) {
            char c;
            if (::read(fd_, &c, 1) <= 0) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace tarn::e2e
