#pragma once

// The slave side of a pseudo-terminal held open by the test's far end, raw so nothing is
// echoed or translated before the port sets its own line.
//
// Held until the far end goes: closing the master alone still hangs the line up (a hang-up
// reaches every slave descriptor), and meanwhile the device's number cannot be handed to
// another test process before the port has closed and removed its lock file. The port
// closes the device first and removes the lock after; without the hold, a hang-up freed the
// number in between and a test beside it found its new device locked by a live process.

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <string>

namespace tarn::test {

// The descriptor, or -1.
inline int openHeldSlave(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
    if (fd >= 0) {
        termios t{};
        ::tcgetattr(fd, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(fd, TCSANOW, &t);
    }
    return fd;
}

}  // namespace tarn::test
