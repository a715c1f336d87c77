#pragma once

// Opening a TCP connection to a device server without waiting past a time limit: the name
// is resolved, each of its addresses tried in turn, and a failure says what went wrong in
// words with the system's reason.

#include <chrono>
#include <string>

#include "serial/port_address.h"

namespace tarn {

struct TcpConnection {
    int fd = -1;          // connected, non-blocking, close-on-exec; -1 on failure
    std::string failure;  // why not, e.g. "127.0.0.1 port 4000 refused the connection (...)"
};

// Connects to address.host, address.port within `limitMs`. The socket has TCP_NODELAY: a
// serial line has no reason to hold back a short write.
TcpConnection connectTcp(const PortAddress& address, int limitMs);

using SteadyTime = std::chrono::steady_clock::time_point;

// The time `ms` milliseconds from now, and the milliseconds left until a time, rounded up
// so that a wait never ends before its time.
SteadyTime after(int ms);
int msLeft(SteadyTime deadline);

// "3 s", or "250 ms" for a time that is not whole seconds.
std::string durationText(int ms);

// Waits up to `ms` for `events` on `fd`; the poll() result (0 when the time is up).
int waitFor(int fd, short events, int ms);

}  // namespace tarn
