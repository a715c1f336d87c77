#pragma once

// What a warm-start client and its server say to each other over their Unix socket. The client
// sends one request: a header, then its working directory, its arguments (the executable's
// path first) and its environment, each ending in a NUL; its standard input, output and error
// travel with the header. The server answers with the process id of the copy it forked (or
// closes the socket without an answer when it cannot run the case: the client then runs the
// executable itself), and, when that copy has ended, its wait status.

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

namespace tarn::test {

struct WarmRequestHeader {
    std::uint32_t bytes = 0;  // what follows the header
    std::uint32_t args = 0;
    std::uint32_t environment = 0;
};

// A request larger than this is refused (a test's environment is a few kilobytes).
inline constexpr std::uint32_t kWarmRequestLimit = 1u << 20;

// Reads exactly `size` bytes; false at the end of the stream or an error.
inline bool readFully(int fd, void* data, std::size_t size) {
    auto* at = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = ::read(fd, at, size);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        at += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

// Sends all of `size` bytes on a socket (no SIGPIPE when the other side has gone).
inline bool writeFully(int fd, const void* data, std::size_t size) {
    const auto* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t put = ::send(fd, at, size, MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return false;
        }
        at += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

// Whether the other end of a connected Unix socket runs as this process's user. An abstract
// socket has no file permissions: anyone may connect to one, or bind its name first.
inline bool peerIsThisUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
           peer.uid == ::geteuid();
}

}  // namespace tarn::test
