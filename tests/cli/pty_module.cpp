/*
 * Plays the module on the master end of a pseudo-terminal, from a thread that runs between start()
 * and stop(). The thread cuts frames out of the byte stream, records each body and replies from
 * the script or, failing that, from the model. Written blocks are gathered per slot and area until
 * the last one arrives; a finished maintenance request then decides what a later read or write of
 * area 22 means. mutex_ guards the model and the recorded bodies, and the callbacks run without
 * it, so they may call bodies() or model().
 */
#include "pty_module.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <pthread.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

namespace tarn::test {

namespace {

// Requests run from STX to ETX; replies open with ACK or NAK and end with EOT.
constexpr char kStx = 0x02;
constexpr char kEtx = 0x03;
constexpr char kEot = 0x04;
constexpr char kAck = 0x06;
constexpr char kNak = 0x15;

std::string hexByte(std::uint8_t b) {
    static const char* digits = "0123456789ABCDEF";
    return {digits[b >> 4], digits[b & 15]};
}

// Adds the bytes modulo 256; the cast drops the carry.
std::uint8_t sum(const std::string& s) {
    std::uint8_t total = 0;
    for (char c : s) {
        total = static_cast<std::uint8_t>(total + static_cast<std::uint8_t>(c));
    }
    return total;
}

// The checksum of a single letter is its own code, so 'y' gives ACK, "y79", EOT.
std::string shortAck(char letter) {
    return std::string(1, kAck) + letter + hexByte(static_cast<std::uint8_t>(letter)) + kEot;
}

}  // namespace

std::string PtyModule::hex(const ByteVector& bytes) {
    std::string s;
    for (std::uint8_t b : bytes) {
        s += hexByte(b);
    }
    return s;
}

// Reads two digits at a time and ignores an odd one left at the end. A pair without any hex digit
// makes std::stoi throw.
ByteVector PtyModule::unhex(const std::string& text) {
    ByteVector out;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        out.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    }
    return out;
}

PtyModule::PtyModule() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    // On failure path_ stays empty and slave_ stays -1, so ok() is false.
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
        return;
    }
    path_ = ptsname(master_);
    // Held open so the master never sees a hang-up between two commands, and raw so nothing
    // is echoed or translated before the tool sets its own line settings.
    slave_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY);
    if (slave_ >= 0) {
        termios t{};
        tcgetattr(slave_, &t);
        cfmakeraw(&t);
        tcsetattr(slave_, TCSANOW, &t);
    }
}

PtyModule::~PtyModule() {
    // The thread polls master_, so it has to end before the descriptors are closed.
    stop();
    if (slave_ >= 0) {
        ::close(slave_);
    }
    if (master_ >= 0) {
        ::close(master_);
    }
}

void PtyModule::start() {
    // Set before the thread exists; otherwise run() could see false and return at once. A thread
    // still running from an earlier start() must be stopped first, because assigning over a
    // joinable std::thread ends the process.
    running_ = true;
    thread_ = std::thread([this] { run(); });
}

void PtyModule::stop() {
    running_ = false;
    // Makes a second stop(), or one without a start(), do nothing.
    if (thread_.joinable()) {
        thread_.join();
    }
}

std::vector<std::string> PtyModule::bodies() {
    std::lock_guard lock(mutex_);
    return bodies_;
}

ModuleModel PtyModule::model() {
    std::lock_guard lock(mutex_);
    return model_;
}

void PtyModule::setModel(const ModuleModel& model) {
    std::lock_guard lock(mutex_);
    model_ = model;
}

void PtyModule::run() {
    // A Ctrl-C the test raises goes to the thread running the tool, as it would in the tool.
    sigset_t block;
    sigemptyset(&block);
    sigaddset(&block, SIGINT);
    pthread_sigmask(SIG_BLOCK, &block, nullptr);
    // Kept outside the loop because one read may end in the middle of a frame.
    std::string frame;
    bool inFrame = false;
    while (running_) {
        pollfd p{master_, POLLIN, 0};
        // The 20 ms limit lets the loop notice that running_ was cleared while the line is silent.
        if (poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN)) {
            continue;
        }
        char buffer[512];
        ssize_t got = ::read(master_, buffer, sizeof buffer);
        for (ssize_t i = 0; i < got; ++i) {
            char c = buffer[i];
            // An STX inside a frame drops what was gathered and starts again; bytes outside a
            // frame are ignored.
            if (c == kStx) {
                frame.clear();
                inFrame = true;
            } else if (inFrame && c == kEtx) {
                inFrame = false;
                // STX body BCC BCC ETX: the body without the BCC pair.
                std::string body = frame.size() >= 2 ? frame.substr(0, frame.size() - 2) : "";
                if (onFrame) {
                    onFrame(body);
                }
                std::string reply;
                {
                    std::lock_guard lock(mutex_);
                    bodies_.push_back(body);
                }
                // No value means that the model answers; an empty string means that nothing is
                // sent.
                std::optional<std::string> scripted = script ? script(body) : std::nullopt;
                if (scripted) {
                    reply = *scripted;
                } else {
                    std::lock_guard lock(mutex_);
                    reply = answer(body);
                }
                if (!reply.empty()) {
                    ssize_t unused = ::write(master_, reply.data(), reply.size());
                    (void)unused;
                }
            } else if (inFrame) {
                frame += c;
            }
        }
    }
}

// Sends up to 60 bytes from the offset, with 01 when more follow and 00 on the last block. For 130
// bytes, offsets 0 and 60 give full blocks marked 01, and offset 120 gives 10 bytes marked 00. The
// checksum leaves out the ACK.
std::string PtyModule::dataResponses(const ByteVector& data, int sequence, std::size_t offset) {
    std::size_t n = std::min<std::size_t>(60, data.size() - std::min(offset, data.size()));
    bool more = offset + n < data.size();
    ByteVector block(data.begin() + static_cast<std::ptrdiff_t>(offset),
                     data.begin() + static_cast<std::ptrdiff_t>(offset + n));
    std::string body = std::string("z") + (more ? "01" : "00") +
                       hexByte(static_cast<std::uint8_t>(sequence)) +
                       hexByte(static_cast<std::uint8_t>(n)) + hex(block);
    return std::string(1, kAck) + body + hexByte(sum(body)) + kEot;
}

// The caller holds mutex_, since this reads and changes the model. An empty result means no reply.
std::string PtyModule::answer(const std::string& body) {
    if (body.size() < 2) {
        return {};
    }
    const char letter = body[0];
    if (letter == 'y') {
        return shortAck('y');
    }
    if (letter == 'v') {
        return shortAck('v');
    }
    if (letter != 'z') {
        return {};
    }
    const char code = body[1];
    // Cancels go unanswered and discard every unfinished write. They come before the NAK check, so
    // they are recorded even while nakCode is set.
    if (code == ')' || code == '*') {
        model_.cancels.push_back(body);
        incoming_.clear();
        return {};
    }
    if (model_.nakCode) {
        return std::string(1, kNak) + hexByte(*model_.nakCode) + "00" + kEot;
    }
    if (code == '1' || code == '3') {
        return shortAck('z');
    }
    // Characters 2-3 are the slot and 4-5 the area, so "z20322..." gives the key "03/22".
    const std::string key = body.substr(2, 2) + "/" + body.substr(4, 2);
    const std::string area = body.substr(4, 2);
    if (code == '2') {
        // "11" says that more blocks follow; the data starts at character 12.
        const bool more = body.substr(6, 2) == "11";
        ByteVector data = unhex(body.substr(12));
        ByteVector& in = incoming_[key];
        in.insert(in.end(), data.begin(), data.end());
        if (!more) {
            ByteVector done = std::move(in);
            incoming_.erase(key);
            // Byte 32 selects the maintenance request, so shorter data is stored as an ordinary
            // area.
            const bool maintenance = area == "11" && done.size() > 32;
            if (maintenance) {
                model_.lastRequest = done;
                switch (done[32]) {
                    case 0xF2:
                        pendingReply_ = model_.modeReply;
                        break;
                    case 0xF4:
                        pendingReply_ = model_.systemInfo;
                        break;
                    case 0xF3:
                        // Sends the next finished write to area 22 into the library instead of the
                        // areas.
                        libraryPending_ = true;
                        break;
                    default:
                        break;
                }
            } else if (area == "22" && libraryPending_) {
                model_.library = done;
                libraryPending_ = false;
            } else {
                model_.areas[key] = done;
            }
        }
        return shortAck('z');
    }
    if (code == '4') {
        const int sequence = std::stoi(body.substr(6, 2), nullptr, 16);
        // Sequence 0 starts the read over, so an area can be read again from its beginning.
        if (sequence == 0) {
            readOffset_[key] = 0;
        }
        std::size_t& offset = readOffset_[key];
        ByteVector data;
        // A waiting maintenance reply hides the contents of area 22, whichever slot is asked.
        if (area == "22" && pendingReply_) {
            data = *pendingReply_;
        } else {
            data = model_.areas[key];
        }
        std::string reply = dataResponses(data, sequence, offset);
        offset += 60;
        // That was the last block, so the waiting reply is used up. The four-byte modeReply is
        // gone after one read.
        if (offset >= data.size()) {
            if (area == "22") {
                pendingReply_.reset();
            }
        }
        return reply;
    }
    return {};
}

}  // namespace tarn::test
