/*
 * Runs a single-threaded poll loop that moves characters between a descriptor and the protocol
 * engine, giving each character a due time. Input and output each live in a string and a vector of
 * due times that share indexes, so both must grow and shrink together. In each pass run() feeds
 * due input to the engine, queues answers or generated frames, writes what is due, then sleeps
 * until nextWakeNs() or until the descriptor is ready. While streaming or flooding, input is still
 * read and dropped, so that the line does not fill up.
 */
#include "sim/sim_server.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <limits>

#include "sim/readable.h"
#include "sim/sim_hex.h"
#include "sim/traffic.h"

namespace tarn::sim {

namespace {

// Stands for "nothing scheduled": as the largest value it loses every std::min against a real
// time, and run() turns it into a wait without timeout.
constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();
// A UART hands the characters over in bursts: at most this many per write.
constexpr std::size_t kBurst = 16;
// A flood is queued this far ahead of the line: enough to keep it busy, little to hold.
constexpr std::size_t kFloodAhead = 4096;

// The 32-bit result wraps after about 49.7 days, so such times are good for differences, not for
// ordering.
std::uint32_t msOf(std::uint64_t ns) {
    return static_cast<std::uint32_t>(ns / 1'000'000);
}

}  // namespace

std::uint64_t monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1'000'000'000ull +
           static_cast<std::uint64_t>(ts.tv_nsec);
}

// The descriptor is not closed here, and the engine is held by reference, so it must outlive the
// server.
SimServer::SimServer(int fd, ProtocolEngine& engine, ServerOptions options)
    : fd_(fd), engine_(engine), options_(options), pacer_(options.paceBaud) {}

void SimServer::takeInput(std::uint64_t now) {
    char buf[4096];
    // Reading until nothing is left needs a non-blocking descriptor; on a blocking one the last
    // read would hang the whole loop.
    for (;;) {
        ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n > 0) {
            charsIn_ += static_cast<std::uint64_t>(n);
            for (ssize_t i = 0; i < n; ++i) {
                inBytes_ += buf[i];
                inDue_.push_back(pacer_.paced() ? pacer_.arrive(now) : now);
            }
            continue;
        }
        // Returning on EINTR loses nothing, since poll reports unread input again on the next
        // pass.
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            return;
        }
        // 0 or an error: the device is gone (a pseudo-terminal's master never sees this
        // while the server holds the far end open).
        failed_ = true;
        return;
    }
}

void SimServer::feedDueInput(std::uint64_t now) {
    // Characters go to the engine up to each ETX once that ETX has arrived; characters
    // that end no frame cannot produce an answer, so they go at once.
    std::size_t done = 0;
    while (done < inBytes_.size()) {
        std::size_t etx = inBytes_.find(kEtx, done);
        std::size_t end = etx == std::string::npos ? inBytes_.size() : etx + 1;
        // The last character's time stands for the whole piece, because a frame is complete only
        // when its ETX has arrived.
        std::uint64_t due = inDue_[end - 1];
        if (etx != std::string::npos && due > now) {
            break;
        }
        if (options_.streaming()) {
            if (log_) {
                log_("<- (ignored while streaming) " +
                     readable(std::string_view(inBytes_).substr(done, end - done)));
            }
        } else {
            // The engine gets the arrival time rather than the current one, so a late wake-up does
            // not push the answer back further.
            std::uint32_t feedMs = msOf(due);
            engine_.receive(std::string_view(inBytes_).substr(done, end - done), feedMs);
            queueOutputs(due, feedMs);
        }
        done = end;
    }
    inBytes_.erase(0, done);
    inDue_.erase(inDue_.begin(), inDue_.begin() + static_cast<std::ptrdiff_t>(done));
}

void SimServer::queueOutputs(std::uint64_t readyNs, std::uint32_t feedMs) {
    for (auto& o : engine_.takeOutputs()) {
        // Just the engine's delay is added, which keeps the part below a millisecond. With readyNs
        // 5000400000 and feedMs 5000, a readyMs of 5030 gives 5030400000.
        std::uint64_t ready = readyNs + static_cast<std::uint64_t>(o.readyMs - feedMs) * 1'000'000;
        for (char c : o.bytes) {
            outBytes_ += c;
            outDue_.push_back(pacer_.paced() ? pacer_.depart(ready) : ready);
        }
        // The line ends after this output's own bytes, which are already queued; the smaller
        // position wins if an earlier output asked for a close too.
        if (o.closeLine) {
            closeAt_ = std::min(closeAt_, outBytes_.size());
        }
    }
}

bool SimServer::writeDueOutput(std::uint64_t now, bool& closeNow) {
    closeNow = false;
    // Characters queued behind the close position are never written.
    std::size_t limit = std::min(outBytes_.size(), closeAt_);
    std::size_t n = 0;
    while (n < limit && outDue_[n] <= now) {
        ++n;
    }
    // With nothing to write, a close can still be due: an output without bytes may have asked for
    // it on an empty queue.
    if (n == 0) {
        closeNow = closeAt_ == 0;
        return true;
    }
    ssize_t w = ::write(fd_, outBytes_.data(), n);
    if (w < 0) {
        if (errno == EAGAIN || errno == EINTR) {
            writeBlocked_ = true;
            return true;
        }
        return false;
    }
    charsOut_ += static_cast<std::uint64_t>(w);
    // A short write means the device's buffer is full, so the rest waits for POLLOUT instead of
    // being retried at once.
    writeBlocked_ = static_cast<std::size_t>(w) < n;
    outBytes_.erase(0, static_cast<std::size_t>(w));
    outDue_.erase(outDue_.begin(), outDue_.begin() + w);
    // The position counts from the front of outBytes_, so it moves down with the characters
    // removed; at 0 the last one before the close is out.
    if (closeAt_ != std::string::npos) {
        closeAt_ -= static_cast<std::size_t>(w);
        closeNow = closeAt_ == 0;
    }
    return true;
}

std::string floodBytes(std::uint64_t from, std::uint64_t count) {
    // Every generated frame of slot 0, side A has the same length.
    const std::size_t frameSize = trafficFrame(0, 0, 0).size();
    std::string out;
    out.reserve(count);
    std::uint64_t at = from;
    while (out.size() < count) {
        // The start may fall inside a frame. With frames of 14 characters, from = 30 means frame 2
        // with its first 2 characters skipped.
        const auto frame = static_cast<std::uint32_t>(at / frameSize);
        const std::size_t skip = static_cast<std::size_t>(at % frameSize);
        const std::string f = trafficFrame(0, 0, frame);
        const std::size_t take = std::min<std::size_t>(f.size() - skip, count - out.size());
        out.append(f, skip, take);
        at += take;
    }
    return out;
}

void SimServer::topUpFlood(std::uint64_t now) {
    if (flooded_ >= options_.floodBytes || outBytes_.size() >= kFloodAhead) {
        return;
    }
    // A top-up starts below kFloodAhead and adds at most that much, so it leaves no more than 8191
    // characters queued.
    const std::uint64_t n = std::min<std::uint64_t>(kFloodAhead, options_.floodBytes - flooded_);
    for (char c : floodBytes(flooded_, n)) {
        outBytes_ += c;
        outDue_.push_back(pacer_.paced() ? pacer_.depart(now) : now);
    }
    flooded_ += n;
}

std::uint64_t SimServer::nextWakeNs() const {
    std::uint64_t wake = kNever;
    std::size_t etx = inBytes_.find(kEtx);
    if (etx != std::string::npos) {
        wake = inDue_[etx];
    }
    if (closeAt_ == 0) {
        return 0;
    }
    // closeAt_ is not 0 at this point and the queue is not empty, so limit is at least 1 and limit
    // - 1 cannot wrap.
    if (!outBytes_.empty() && !writeBlocked_) {
        // Wake for the burst: its last character, or the end of an answer before that.
        std::size_t limit = std::min({outBytes_.size(), closeAt_, kBurst});
        std::size_t last = limit - 1;
        for (std::size_t i = 0; i + 1 < limit; ++i) {
            if (outDue_[i + 1] > outDue_[i] + pacer_.charNs()) {
                last = i;  // a gap: the answer ends here
                break;
            }
        }
        wake = std::min(wake, outDue_[last]);
    }
    if (options_.streamMs != 0) {
        wake = std::min(wake, nextStreamNs_);
    }
    if (flooded_ < options_.floodBytes && outBytes_.size() < kFloodAhead) {
        wake = 0;  // more of the flood to queue now
    }
    return wake;
}

ServeEnd SimServer::run(const volatile std::sig_atomic_t& stop, const sigset_t* waitMask) {
    if (options_.streamMs != 0) {
        nextStreamNs_ = monotonicNs();
    }
    while (!stop) {
        std::uint64_t now = monotonicNs();
        feedDueInput(now);
        if (options_.streamMs != 0 && now >= nextStreamNs_) {
            std::string frame = trafficFrame(0, 0, streamCount_++);
            for (char c : frame) {
                outBytes_ += c;
                outDue_.push_back(pacer_.paced() ? pacer_.depart(now) : now);
            }
            // Counting from the planned time keeps the rate steady: at 100 ms, a frame planned for
            // 1000 and sent at 1003 is followed by one at 1100, not 1103.
            nextStreamNs_ += static_cast<std::uint64_t>(options_.streamMs) * 1'000'000;
            if (nextStreamNs_ < now) {
                nextStreamNs_ = now;  // fell behind (suspended): do not burst to catch up
            }
        }
        if (options_.floodBytes != 0) {
            topUpFlood(now);
        }
        bool closeNow = false;
        if (!writeDueOutput(now, closeNow) || failed_) {
            if (log_) {
                log_("line failed");
            }
            return ServeEnd::LineFailed;
        }
        if (closeNow) {
            return ServeEnd::LineClosed;
        }

        std::uint64_t wake = nextWakeNs();
        now = monotonicNs();
        timespec timeout{};
        timespec* tp = nullptr;
        if (wake != kNever) {
            // A wake time already past gives a zero timeout, so poll just checks the descriptor
            // and the loop goes on.
            std::uint64_t left = wake > now ? wake - now : 0;
            timeout.tv_sec = static_cast<time_t>(left / 1'000'000'000ull);
            timeout.tv_nsec = static_cast<long>(left % 1'000'000'000ull);
            tp = &timeout;
        }
        // POLLOUT is asked for only after a blocked write; a writable line would otherwise end
        // every wait at once.
        pollfd pfd{fd_, static_cast<short>(POLLIN | (writeBlocked_ ? POLLOUT : 0)), 0};
        int r = ::ppoll(&pfd, 1, tp, waitMask);
        if (r < 0) {
            // A signal let in by waitMask ends the wait here, and the loop condition then looks at
            // the stop flag.
            if (errno == EINTR) {
                continue;
            }
            return ServeEnd::LineFailed;
        }
        if (r > 0) {
            if (pfd.revents & POLLOUT) {
                writeBlocked_ = false;
            }
            if (pfd.revents & (POLLIN | POLLHUP | POLLERR)) {
                std::size_t before = inBytes_.size();
                takeInput(monotonicNs());
                if (!(pfd.revents & POLLIN) && inBytes_.size() == before) {
                    failed_ = true;  // hung up with nothing to read: never spin on it
                }
                if (failed_) {
                    if (log_) {
                        log_("line failed");
                    }
                    return ServeEnd::LineFailed;
                }
            }
            if (pfd.revents & POLLNVAL) {
                return ServeEnd::LineFailed;
            }
        }
    }
    return ServeEnd::Stopped;
}

}  // namespace tarn::sim
