// tarn_test_client EXECUTABLE ARGS...: runs one test case through a warm-start server of
// EXECUTABLE (support/warm_start.h), starting the server when there is none, and exits as the
// case did. Without a server that can serve (or with TARN_WARM_START=0, or to list the tests)
// it runs EXECUTABLE ARGS itself.

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/warm_protocol.h"
#include "support/warm_start.h"

extern char** environ;

namespace {

// Where the server takes its listening socket (above what a test opens itself).
constexpr int kServerSocketFd = 100;

[[noreturn]] void runItself(char** args) {
    ::execv(args[0], args);
    std::fprintf(stderr, "tarn_test_client: cannot run %s: %s\n", args[0], std::strerror(errno));
    std::_Exit(127);
}

std::uint64_t fnv1a(const std::string& text) {
    std::uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : text) {
        hash = (hash ^ c) * 1099511628211ull;
    }
    return hash;
}

// An abstract socket named for this build of the executable and the platform its application
// object was made for: a rebuilt executable never meets the server of the old one.
sockaddr_un socketAddress(const char* executable, const struct stat& st, socklen_t& length) {
    char real[PATH_MAX] = {};
    if (::realpath(executable, real) == nullptr) {
        std::strncpy(real, executable, sizeof real - 1);
    }
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const std::string identity =
        std::string(real) + '\n' + std::to_string(st.st_dev) + ':' + std::to_string(st.st_ino) +
        ':' + std::to_string(st.st_size) + ':' + std::to_string(st.st_mtim.tv_sec) + '.' +
        std::to_string(st.st_mtim.tv_nsec) + '\n' + (platform != nullptr ? platform : "") + '\n' +
        std::to_string(::getuid());
    char name[64];
    const int n = std::snprintf(name, sizeof name, "tarn-warm-%016llx",
                                static_cast<unsigned long long>(fnv1a(identity)));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, name, static_cast<std::size_t>(n));  // abstract: leading NUL
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
    return address;
}

int connectTo(const sockaddr_un& address, socklen_t length) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        ::close(fd);
        return -1;
    }
    // A server of another user gets neither the streams nor the environment.
    if (!tarn::test::peerIsThisUser(fd)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Binds the name and starts a server on it, detached from this process and its streams; or,
// when another client has just bound it, waits for that one's server.
int startServer(const sockaddr_un& address, socklen_t length, const char* executable) {
    const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listening < 0) {
        return -1;
    }
    if (::bind(listening, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        ::close(listening);
        for (int tries = 0; tries < 500; ++tries) {
            if (const int fd = connectTo(address, length); fd >= 0) {
                return fd;
            }
            ::usleep(1000);
        }
        return -1;
    }
    if (::listen(listening, 128) != 0) {
        ::close(listening);
        return -1;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        if (::fork() == 0) {
            ::dup2(listening, kServerSocketFd);
            const int null = ::open("/dev/null", O_RDWR);
            for (int fd = 0; fd < 3; ++fd) {
                ::dup2(null, fd);
            }
            ::close_range(3, kServerSocketFd - 1, 0);
            ::close_range(kServerSocketFd + 1, ~0u, 0);
            ::setenv(tarn::test::kWarmServeFdVariable, std::to_string(kServerSocketFd).c_str(), 1);
            char* args[] = {const_cast<char*>(executable), nullptr};
            ::execv(executable, args);
        }
        std::_Exit(0);
    }
    if (child > 0) {
        ::waitpid(child, nullptr, 0);
    }
    ::close(listening);
    return child > 0 ? connectTo(address, length) : -1;
}

bool sendRequest(int fd, int argc, char** args) {
    std::string text;
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd) == nullptr) {
        return false;
    }
    text.append(cwd).push_back('\0');
    for (int i = 0; i < argc; ++i) {
        text.append(args[i]).push_back('\0');
    }
    std::uint32_t variables = 0;
    for (char** e = environ; *e != nullptr; ++e, ++variables) {
        text.append(*e).push_back('\0');
    }
    tarn::test::WarmRequestHeader header{static_cast<std::uint32_t>(text.size()),
                                         static_cast<std::uint32_t>(argc), variables};
    if (header.bytes > tarn::test::kWarmRequestLimit) {
        return false;
    }
    iovec iov{&header, sizeof header};
    alignas(cmsghdr) char control[CMSG_SPACE(3 * sizeof(int))] = {};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    cmsghdr* c = CMSG_FIRSTHDR(&msg);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(3 * sizeof(int));
    const int streams[3] = {0, 1, 2};
    std::memcpy(CMSG_DATA(c), streams, sizeof streams);
    if (::sendmsg(fd, &msg, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof header)) {
        return false;
    }
    return tarn::test::writeFully(fd, text.data(), text.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: tarn_test_client EXECUTABLE [ARGS...]\n");
        return 2;
    }
    char** args = argv + 1;
    const int count = argc - 1;
    const char* choice = std::getenv("TARN_WARM_START");
    if (choice != nullptr && std::strcmp(choice, "0") == 0) {
        runItself(args);
    }
    for (int i = 1; i < count; ++i) {
        if (std::strcmp(args[i], "--gtest_list_tests") == 0) {
            runItself(args);
        }
    }
    struct stat st {};
    if (::stat(args[0], &st) != 0) {
        runItself(args);
    }
    socklen_t length = 0;
    const sockaddr_un address = socketAddress(args[0], st, length);
    int fd = connectTo(address, length);
    if (fd < 0) {
        fd = startServer(address, length, args[0]);
    }
    int pid = 0;
    if (fd < 0 || !sendRequest(fd, count, args) || !tarn::test::readFully(fd, &pid, sizeof pid)) {
        if (fd >= 0) {
            ::close(fd);
        }
        runItself(args);
    }
    int status = 0;
    if (!tarn::test::readFully(fd, &status, sizeof status)) {
        std::fprintf(stderr, "tarn_test_client: the server of %s ended while the case ran\n",
                     args[0]);
        return 1;
    }
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    if (WIFSIGNALED(status)) {
        // End as the case did, so that CTest reports the same signal.
        ::signal(WTERMSIG(status), SIG_DFL);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, WTERMSIG(status));
        ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
        ::raise(WTERMSIG(status));
        return 128 + WTERMSIG(status);
    }
    return 1;
}
