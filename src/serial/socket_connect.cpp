/*
 * Connects to a TCP host and port, and supplies the deadline helpers this needs. connectTcp()
 * fixes one steady-clock deadline, resolves the host and tries its addresses in turn; each attempt
 * waits only for what the earlier steps left. The result carries either an open, non-blocking
 * descriptor or a failure text for the user.
 */
#include "serial/socket_connect.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace tarn {

namespace {

// One address: 0 when connected, else the errno (ETIMEDOUT when the time ran out).
int tryAddress(const addrinfo& ai, SteadyTime deadline, int& fd) {
    // Non-blocking, so connect() returns at once with EINPROGRESS and the wait can be bounded by
    // the deadline.
    fd = ::socket(ai.ai_family, ai.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai.ai_protocol);
    if (fd < 0) {
        return errno;
    }
    int error = 0;
    if (::connect(fd, ai.ai_addr, ai.ai_addrlen) != 0) {
        error = errno;
        if (error == EINPROGRESS) {
            // Writable only means the attempt has ended. SO_ERROR then replaces EINPROGRESS in
            // error with the outcome, 0 when connected.
            const int r = waitFor(fd, POLLOUT, msLeft(deadline));
            socklen_t len = sizeof error;
            if (r == 0) {
                error = ETIMEDOUT;
            } else if (r < 0) {
                error = errno;
            } else if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0) {
                error = errno;
            }
        }
    }
    if (error != 0) {
        ::close(fd);
        // connectTcp() tells success by fd >= 0, so a closed descriptor must not stay here.
        fd = -1;
    }
    return error;
}

}  // namespace

std::string durationText(int ms) {
    // 3000 gives "3 s", 1500 gives "1500 ms".
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

SteadyTime after(int ms) {
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
}

int msLeft(SteadyTime deadline) {
    // Rounded up: with 0.4 ms left this gives 1, not a poll that returns at once before the
    // deadline.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
            .count();
    return left > 0 ? static_cast<int>(left) : 0;
}

int waitFor(int fd, short events, int ms) {
    pollfd pfd{fd, events, 0};
    const SteadyTime deadline = after(ms);
    for (;;) {
        const int r = ::poll(&pfd, 1, ms);
        if (r >= 0 || errno != EINTR) {
            return r;
        }
        // After a signal only the remainder is waited: 500 ms interrupted after 200 goes on with
        // about 300.
        ms = msLeft(deadline);
    }
}

TcpConnection connectTcp(const PortAddress& address, int limitMs) {
    TcpConnection c;
    const SteadyTime deadline = after(limitMs);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(address.port);
    if (const int r = ::getaddrinfo(address.host.c_str(), service.c_str(), &hints, &found);
        r != 0) {
        // For EAI_SYSTEM the cause is in errno; the other codes have their own texts.
        const std::string why = r == EAI_SYSTEM ? std::strerror(errno) : ::gai_strerror(r);
        c.failure = "the host name " + address.host + " does not resolve (" + why + ")";
        return c;
    }
    int error = 0;
    for (const addrinfo* ai = found; ai != nullptr; ai = ai->ai_next) {
        error = tryAddress(*ai, deadline, c.fd);
        // A timeout ends the search because the addresses share the deadline; other errors move on
        // to the next address, so the last one tried decides the message.
        if (error == 0 || error == ETIMEDOUT) {
            break;
        }
    }
    ::freeaddrinfo(found);
    const std::string far = hostAndPort(address);
    if (c.fd >= 0) {
        // Small writes go out at once instead of being held back to be merged.
        const int on = 1;
        ::setsockopt(c.fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        return c;
    }
    switch (error) {
        case ETIMEDOUT:
            c.failure = "no answer from " + far + " within " + durationText(limitMs) +
                        " (is the host up, and no firewall in between?)";
            break;
        case ECONNREFUSED:
            c.failure = far + " refused the connection (" + std::strerror(error) +
                        ")\nIs the device server running there, and does it serve the line "
                        "on port " +
                        std::to_string(address.port) + "?";
            break;
        default:
            c.failure = "cannot connect to " + far + " (" + std::strerror(error) + ")";
            break;
    }
    return c;
}

}  // namespace tarn
