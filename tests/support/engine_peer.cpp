#include "support/engine_peer.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>

#include <gtest/gtest.h>

#include "support/held_slave.h"

namespace tarn::test {

namespace {

constexpr char kStx = 0x02;
constexpr char kEtx = 0x03;

std::uint32_t nowMs() {
    using namespace std::chrono;
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

std::string hexOf(const std::vector<std::uint8_t>& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    for (std::uint8_t b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

std::vector<std::uint8_t> bytesOfHex(const std::string& text) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        out.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    }
    return out;
}

EnginePeer::EnginePeer() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
        return;
    }
    path_ = ptsname(master_);
    // Held open so the master never sees a hang-up between two commands (and see held_slave.h).
    slave_ = openHeldSlave(path_);
}

EnginePeer::~EnginePeer() {
    stop();
    if (slave_ >= 0) {
        ::close(slave_);
    }
    if (master_ >= 0) {
        ::close(master_);
    }
}

void EnginePeer::fault(const std::string& text) {
    std::string error;
    auto f = sim::parseFault(text, error);
    ASSERT_TRUE(f.has_value()) << error;
    faults_.add(*f);
}

void EnginePeer::start() {
    // A new engine for each command, over the module state that lasts: transfers never span
    // two commands.
    engine_ = std::make_unique<sim::ProtocolEngine>(state_, faults_);
    running_ = true;
    wake_.clear();
    thread_ = std::thread([this] { run(); });
}

void EnginePeer::stop() {
    running_ = false;
    wake_.wake();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void EnginePeer::send(const std::string& bytes) {
    if (master_ >= 0) {
        ssize_t unused = ::write(master_, bytes.data(), bytes.size());
        (void)unused;
    }
}

void EnginePeer::hangUp() {
    stop();
    // Only the master: the held slave stays until the peer goes (held_slave.h).
    if (master_ >= 0) {
        ::close(master_);
        master_ = -1;
    }
}

std::vector<std::string> EnginePeer::bodies() {
    std::lock_guard lock(mutex_);
    return bodies_;
}

std::vector<std::string> EnginePeer::cancels() {
    std::vector<std::string> out;
    for (const std::string& body : bodies()) {
        if (body.size() >= 2 && body[0] == 'z' && (body[1] == ')' || body[1] == '*')) {
            out.push_back(body);
        }
    }
    return out;
}

std::vector<std::uint8_t> EnginePeer::lastMaintenanceRequest() {
    // Block write body: "z2", slot, area, flag, sequence, length, then the data; a request is
    // one frame of at most 38 bytes.
    std::vector<std::uint8_t> last;
    for (const std::string& body : bodies()) {
        if (body.size() > 12 && body.compare(0, 2, "z2") == 0 && body.compare(4, 2, "11") == 0) {
            std::vector<std::uint8_t> data = bytesOfHex(body.substr(12));
            if (data.size() > 30) {
                last = std::move(data);
            }
        }
    }
    return last;
}

void EnginePeer::answer(const std::string& frame) {
    // STX body BCC BCC ETX: the body without the BCC pair.
    const std::string body = frame.size() >= 4 ? frame.substr(1, frame.size() - 4) : "";
    {
        std::lock_guard lock(mutex_);
        bodies_.push_back(body);
    }
    if (onFrame) {
        onFrame(body);
    }
    engine_->receive(frame, nowMs());
    const std::vector<sim::LineOutput> outputs = engine_->takeOutputs();
    if (outputs.empty() && onWithheld) {
        onWithheld();
    }
    for (const sim::LineOutput& out : outputs) {
        // A delayed answer leaves when its time has come.
        while (static_cast<std::int32_t>(nowMs() - out.readyMs) < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!out.bytes.empty()) {
            ssize_t unused = ::write(master_, out.bytes.data(), out.bytes.size());
            (void)unused;
        }
        if (out.closeLine) {
            // The line goes away, as an unplugged adapter: the tool sees a hang-up.
            ::close(master_);
            master_ = -1;
            running_ = false;
            return;
        }
    }
}

void EnginePeer::run() {
    // A Ctrl-C (or SIGTERM, SIGHUP) the test sends goes to the thread running the tool, as it
    // would in the tool.
    sigset_t block;
    sigemptyset(&block);
    sigaddset(&block, SIGINT);
    sigaddset(&block, SIGTERM);
    sigaddset(&block, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &block, nullptr);
    std::string frame;
    bool inFrame = false;
    while (running_ && master_ >= 0) {
        pollfd p[2] = {{master_, POLLIN, 0}, {wake_.fd(), POLLIN, 0}};
        if (poll(p, 2, 20) <= 0 || !(p[0].revents & POLLIN)) {
            continue;
        }
        char buffer[512];
        const ssize_t got = ::read(master_, buffer, sizeof buffer);
        for (ssize_t i = 0; i < got; ++i) {
            const char c = buffer[i];
            if (c == kStx) {
                frame.assign(1, c);
                inFrame = true;
            } else if (inFrame) {
                frame += c;
                if (c == kEtx) {
                    inFrame = false;
                    answer(frame);
                }
            }
        }
    }
}

}  // namespace tarn::test
