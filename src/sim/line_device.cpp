/*
 * Opens and closes the line the simulated module talks over, either a new pseudo-terminal or an
 * existing serial device. Both openers share one raw-mode setup and fill `line` only after their
 * checked steps have succeeded, so a failed open closes its own descriptors and leaves `line` as
 * it was. After success the descriptors stay open until closeLine.
 */
#include "sim/line_device.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tarn::sim {

namespace {

bool makeRaw(int fd, std::string& error) {
    termios t{};
    if (tcgetattr(fd, &t) != 0) {
        error = std::string("tcgetattr: ") + std::strerror(errno);
        return false;
    }
    cfmakeraw(&t);
    // CLOCAL makes the terminal ignore carrier detect, so a cable without that signal does not
    // count as a hang-up.
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | PARENB);
    cfsetispeed(&t, B38400);
    cfsetospeed(&t, B38400);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSANOW, &t) != 0) {
        error = std::string("tcsetattr: ") + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

bool openPseudoTerminal(LineDevice& line, std::string& error) {
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0) {
        error = std::string("posix_openpt: ") + std::strerror(errno);
        return false;
    }
    const char* name = nullptr;
    if (grantpt(master) != 0 || unlockpt(master) != 0 || (name = ptsname(master)) == nullptr) {
        error = std::string("pseudo-terminal: ") + std::strerror(errno);
        ::close(master);
        return false;
    }
    // Copied at once, because ptsname may return a static buffer that its next call overwrites.
    std::string path = name;
    int hold = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (hold < 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        ::close(master);
        return false;
    }
    // The settings belong to the terminal, not to this descriptor, so a program opening `path`
    // later finds it raw already.
    if (!makeRaw(hold, error)) {
        ::close(hold);
        ::close(master);
        return false;
    }
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    line.fd = master;
    line.holdFd = hold;
    line.path = path;
    return true;
}

bool openSerialDevice(const std::string& path, LineDevice& line, std::string& error) {
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    if (!makeRaw(fd, error)) {
        ::close(fd);
        return false;
    }
    // Drops bytes queued before the new settings took effect.
    tcflush(fd, TCIOFLUSH);
    line.fd = fd;
    line.holdFd = -1;
    line.path = path;
    return true;
}

// Resetting both descriptors to -1 makes a second call harmless; `path` is kept.
void closeLine(LineDevice& line) {
    if (line.fd >= 0) {
        ::close(line.fd);
    }
    if (line.holdFd >= 0) {
        ::close(line.holdFd);
    }
    line.fd = -1;
    line.holdFd = -1;
    line.bridge.reset();
}

}  // namespace tarn::sim
