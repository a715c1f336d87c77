/*
 * Turns an initialised test process into a server that forks one copy of itself per case.
 * serveWarmStarts polls the listening socket together with two descriptors for each running copy.
 * readRequest turns a connection into a Request; after the fork the child hands it to
 * becomeTheCase and returns to its caller, while the parent stays in the loop. The same client
 * socket carries the pid first and the wait status later.
 */
#include "support/warm_start.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/warm_protocol.h"

namespace tarn::test {
namespace {

// How long a server waits for the next case before it ends.
constexpr int kIdleMs = 10000;

// The server owns both descriptors until the copy has been reaped; a pid of -1 then marks the
// entry for removal.
struct Running {
    pid_t pid = -1;
    int pidfd = -1;
    int client = -1;
};

// Owns the received streams. Closing them in the server matters: a pipe it kept open would never
// show its reader an end of file.
struct Request {
    std::string cwd;
    std::vector<std::string> args;
    std::vector<std::string> environment;
    int streams[3] = {-1, -1, -1};

    ~Request() {
        for (int fd : streams) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
};

// The header with the three streams, then the strings.
bool readRequest(int client, Request& request) {
    WarmRequestHeader header;
    iovec iov{&header, sizeof header};
    alignas(cmsghdr) char control[CMSG_SPACE(3 * sizeof(int))];
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    ssize_t got;
    do {
        // The received descriptors are close-on-exec, and MSG_WAITALL asks for the whole header
        // rather than part of it.
        got = ::recvmsg(client, &msg, MSG_CMSG_CLOEXEC | MSG_WAITALL);
    } while (got < 0 && errno == EINTR);
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(&msg, c)) {
        // Any other number of descriptors leaves the streams at -1, which the next check refuses.
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS &&
            c->cmsg_len == CMSG_LEN(3 * sizeof(int))) {
            std::memcpy(request.streams, CMSG_DATA(c), sizeof request.streams);
        }
    }
    if (got != static_cast<ssize_t>(sizeof header) || request.streams[2] < 0 ||
        header.bytes > kWarmRequestLimit) {
        return false;
    }
    std::string text(header.bytes, '\0');
    if (!readFully(client, text.data(), text.size())) {
        return false;
    }
    std::vector<std::string> strings;
    // With one argument and one variable, "/tmp\0t\0A=1\0" gives three strings: directory,
    // argument, variable. Text after the last NUL refuses the request.
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\0', at);
        if (end == std::string::npos) {
            return false;
        }
        strings.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    if (strings.size() != 1u + header.args + header.environment || header.args == 0) {
        return false;
    }
    request.cwd = strings[0];
    request.args.assign(strings.begin() + 1, strings.begin() + 1 + header.args);
    request.environment.assign(strings.begin() + 1 + header.args, strings.end());
    return true;
}

// The wake-up counters the event loop inherited are shared with the server and every other
// copy; each copy gets counters of its own under the same descriptors.
void renewEventCounters() {
    DIR* dir = ::opendir("/proc/self/fd");
    if (dir == nullptr) {
        return;
    }
    // Collected first and replaced afterwards, so that the directory does not change while it is
    // being read.
    std::vector<int> counters;
    while (dirent* entry = ::readdir(dir)) {
        const int fd = std::atoi(entry->d_name);
        if (entry->d_name[0] == '.' || fd == ::dirfd(dir)) {
            continue;
        }
        char target[64] = {};
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        if (::readlink(link.c_str(), target, sizeof target - 1) > 0 &&
            std::strcmp(target, "anon_inode:[eventfd]") == 0) {
            counters.push_back(fd);
        }
    }
    ::closedir(dir);
    for (int fd : counters) {
        // Non-blocking mode belongs to the open file and close-on-exec to the descriptor, hence
        // two queries. dup3 then puts the fresh counter, starting at zero, under the old number.
        const int status = ::fcntl(fd, F_GETFL);
        const int fresh = ::eventfd(0, (status & O_NONBLOCK) != 0 ? EFD_NONBLOCK : 0);
        const bool cloexec = (::fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0;
        if (fresh >= 0) {
            ::dup3(fresh, fd, cloexec ? O_CLOEXEC : 0);
            ::close(fresh);
        }
    }
}

// In the forked copy: the client's streams, directory, environment and arguments.
void becomeTheCase(Request& request, int& argc, char**& argv) {
    // The streams come first so that a failing chdir is reported on the client's standard error.
    for (int i = 0; i < 3; ++i) {
        ::dup2(request.streams[i], i);
    }
    renewEventCounters();
    ::setpgid(0, 0);
    if (::chdir(request.cwd.c_str()) != 0) {
        std::fprintf(stderr, "warm start: cannot enter %s: %s\n", request.cwd.c_str(),
                     std::strerror(errno));
        // _Exit skips the exit handlers and static destructors inherited from the server.
        std::_Exit(1);
    }
    ::clearenv();
    for (const std::string& variable : request.environment) {
        ::putenv(::strdup(variable.c_str()));  // putenv keeps the string: it lives on
    }
    // Static, because argv points into this array after the function returns. The strings are
    // duplicated since the Request is destroyed on the way back to the caller. The closing null is
    // not counted: two arguments give argc 2 and a null argv[2].
    static std::vector<char*> args;
    for (const std::string& arg : request.args) {
        args.push_back(::strdup(arg.c_str()));
    }
    args.push_back(nullptr);
    argc = static_cast<int>(request.args.size());
    argv = args.data();
}

// A fork copies only the thread that calls it: a server with other threads could hand its
// copies locks that no one will release.
bool singleThreaded() {
    DIR* dir = ::opendir("/proc/self/task");
    if (dir == nullptr) {
        return false;
    }
    int threads = 0;
    while (dirent* entry = ::readdir(dir)) {
        threads += entry->d_name[0] != '.' ? 1 : 0;
    }
    ::closedir(dir);
    return threads == 1;
}

}  // namespace

bool serveWarmStarts(int& argc, char**& argv, int& status, bool copyable, void (*warmUp)()) {
    const char* named = std::getenv(kWarmServeFdVariable);
    if (named == nullptr) {
        return false;
    }
    const int listening = std::atoi(named);
    ::unsetenv(kWarmServeFdVariable);
    status = 0;
    if (warmUp != nullptr && copyable) {
        warmUp();
    }
    // Checked after warmUp, which may itself have started threads.
    if (!copyable || !singleThreaded()) {
        ::close(listening);
        return true;
    }
    std::vector<Running> running;
    for (;;) {
        // Slot 0 is the listening socket; copy i has its pidfd at 1 + 2i and its client at 2 + 2i,
        // so copy 1 uses slots 3 and 4. The list must keep its order until the results have been
        // read.
        std::vector<pollfd> watched{{listening, POLLIN, 0}};
        for (const Running& r : running) {
            watched.push_back({r.pidfd, POLLIN, 0});
            watched.push_back({r.client, POLLIN, 0});
        }
        // The idle limit counts only while no copy runs; a long case does not end the server.
        const int ready = ::poll(watched.data(), watched.size(), running.empty() ? kIdleMs : -1);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            break;  // idle (or a poll that cannot go on)
        }
        // A copy that ended answers its client; a client that went away (CTest's time limit)
        // takes its copy with it.
        for (std::size_t i = 0; i < running.size(); ++i) {
            const pollfd& exited = watched[1 + 2 * i];
            const pollfd& gone = watched[2 + 2 * i];
            Running& r = running[i];
            // Tested before the client's departure, so a copy that has ended is reaped, not
            // signalled. A killed copy stays listed until its pidfd reports the end in a later
            // round.
            if (exited.revents != 0) {
                int wstatus = 0;
                if (::waitpid(r.pid, &wstatus, 0) == r.pid) {
                    writeFully(r.client, &wstatus, sizeof wstatus);
                }
                ::close(r.pidfd);
                ::close(r.client);
                r.pid = -1;
            } else if (gone.revents != 0) {
                ::kill(-r.pid, SIGKILL);
                ::kill(r.pid, SIGKILL);
            }
        }
        std::erase_if(running, [](const Running& r) { return r.pid < 0; });
        if ((watched[0].revents & POLLIN) == 0) {
            continue;
        }
        const int client = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            continue;
        }
        // Only this user's clients are served: another's would have a case run as this user.
        if (!peerIsThisUser(client)) {
            ::close(client);
            continue;
        }
        // One loop serves everyone, so a silent client may hold it for five seconds per receive;
        // then the read fails and the request is refused.
        const timeval limit{5, 0};
        ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        Request request;
        if (!readRequest(client, request)) {
            ::close(client);
            continue;
        }
        // Output still buffered at the fork would be written by both processes.
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(listening);
            ::close(client);
            for (const Running& r : running) {
                ::close(r.pidfd);
                ::close(r.client);
            }
            becomeTheCase(request, argc, argv);
            return false;
        }
        // The group id equals the pid, so the kill of -r.pid above also reaches processes the case
        // started in its group.
        if (pid > 0) {
            ::setpgid(pid, pid);  // as the copy does itself: whichever comes first
        }
        // The child has not been waited for yet, so its pid cannot have been reused even if it has
        // already ended.
        const int pidfd = pid > 0 ? static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)) : -1;
        // The pid is sent only once the copy can be watched. On failure the copy is killed and
        // reaped before the socket closes, because a client left without an answer runs the case
        // itself.
        if (pid < 0 || pidfd < 0 || !writeFully(client, &pid, sizeof pid)) {
            if (pid > 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
            ::close(client);
            if (pidfd >= 0) {
                ::close(pidfd);
            }
            continue;
        }
        running.push_back({pid, pidfd, client});
    }
    ::close(listening);
    return true;
}

}  // namespace tarn::test
