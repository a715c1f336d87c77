#include "process/stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace tarn {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// A signal handler can reach nothing but these; the record is read from every thread.
std::atomic<int> caughtSignal = 0;
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may store it");
int wakeRead = -1;
int wakeWrite = -1;

std::atomic<int> depth = 0;
struct sigaction previous[std::size(kStopSignals)];

void onStopSignal(int signal) {
    int none = 0;
    caughtSignal.compare_exchange_strong(none, signal);
    if (wakeWrite >= 0) {
        const int saved = errno;
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(wakeWrite, &byte, 1);
        errno = saved;
    }
}

}  // namespace

void ignoreFailingWriteSignals() {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

StopSignals::StopSignals() {
    if (depth++ > 0) {
        return;
    }
    caughtSignal = 0;
    int fds[2];
    if (wakeRead < 0 && ::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        wakeRead = fds[0];
        wakeWrite = fds[1];
    }
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    // A wait for the module or a write goes on; the next pass of the loop sees the signal. A
    // second one of the same kind ends the program as it always would (SA_RESETHAND): a user
    // who does not want to wait for the way out still has a way.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
        sigaction(kStopSignals[i], &action, &previous[i]);
    }
}

StopSignals::~StopSignals() {
    if (--depth > 0) {
        return;
    }
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
        sigaction(kStopSignals[i], &previous[i], nullptr);
    }
    // The pipe stays for the next one; what a signal wrote into it is drained.
    char drain[64];
    while (wakeRead >= 0 && ::read(wakeRead, drain, sizeof drain) > 0) {
    }
}

int StopSignals::caught() {
    return depth > 0 ? caughtSignal.load() : 0;
}

int StopSignals::wakeDescriptor() {
    return wakeRead;
}

std::string signalName(int signal) {
    switch (signal) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        case SIGHUP:
            return "SIGHUP";
        default:
            return "signal " + std::to_string(signal);
    }
}

}  // namespace tarn
