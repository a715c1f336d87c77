/*
 * A serial port in memory that runs on a simulated clock, so timeouts pass without real waiting.
 * Written bytes gather until an ETX completes a frame, which takes the next scripted reply, or
 * asks the responder once the script is empty. Reply bytes are queued with an arrival time, and
 * reads hand out only those whose time has come. The clock moves on in waitReadable(), or when a
 * reader polls too often without waiting. The log keeps the order of port operations for the test
 * to compare.
 */
#include "support/scripted_port.h"

#include <gtest/gtest.h>

namespace tarn::test {

namespace {

constexpr std::uint8_t kStxByte = 0x02;
constexpr std::uint8_t kEtxByte = 0x03;

// A reader that polls this often without waiting is spinning.
constexpr int kSpinLimit = 10000;

}  // namespace

std::string ack(std::string_view middle) {
    return std::string("\x06") + std::string(middle) + "\x04";
}

std::string nak(std::string_view middle) {
    return std::string("\x15") + std::string(middle) + "\x04";
}

std::string hexText(std::span<const std::uint8_t> data) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (std::uint8_t b : data) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0x0F]);
    }
    return out;
}

std::string dataResponseText(bool more, int sequence, std::span<const std::uint8_t> data,
                             char echo) {
    // Sequence and length each travel as two hex digits, so both wrap at 256: 256 data bytes would
    // be announced as 00.
    const std::uint8_t seq = static_cast<std::uint8_t>(sequence);
    const std::uint8_t len = static_cast<std::uint8_t>(data.size());
    std::string body = std::string(1, echo) + (more ? "11" : "00") + hexText({&seq, 1}) +
                       hexText({&len, 1}) + hexText(data);
    // The check is the 8-bit sum of the body's characters, not of the raw data. Echo 'A', no more
    // data, sequence 1 and the single byte 0A give the body A0001010A, whose sum 0x1D4 is sent as
    // D4.
    std::uint8_t sum = 0;
    for (char c : body) {
        sum = static_cast<std::uint8_t>(sum + static_cast<std::uint8_t>(c));
    }
    return "\x06" + body + hexText({&sum, 1}) + "\x04";
}

void ScriptedPort::answer(std::string_view bytes, std::uint32_t delayMs) {
    script_.push_back(Reply{{delayMs, std::string(bytes)}});
}

void ScriptedPort::answerInParts(Reply reply) {
    script_.push_back(std::move(reply));
}

void ScriptedPort::answerNothing() {
    // An empty entry still uses up one frame's turn, so the responder is not asked for that frame.
    script_.push_back(std::nullopt);
}

void ScriptedPort::arrive(std::string_view bytes, std::uint32_t delayMs) {
    schedule(Reply{{delayMs, std::string(bytes)}});
}

void ScriptedPort::schedule(const Reply& reply) {
    // Each delay counts from the present time, not from the chunk before: at time 100, delays of 5
    // and 20 arrive at 105 and 120. The queue is not sorted, so a byte queued behind a later one
    // waits for it.
    for (const ReplyChunk& chunk : reply) {
        for (char c : chunk.bytes) {
            incoming_.push_back({clock_.time + chunk.delayMs, static_cast<std::uint8_t>(c)});
        }
    }
}

// Rebuilt from everything written on each call; bytes after the last ETX are left out.
std::vector<std::vector<std::uint8_t>> ScriptedPort::frames() const {
    std::vector<std::vector<std::uint8_t>> out;
    std::vector<std::uint8_t> frame;
    for (std::uint8_t c : written) {
        frame.push_back(c);
        if (c == kEtxByte) {
            out.push_back(frame);
            frame.clear();
        }
    }
    return out;
}

std::vector<std::string> ScriptedPort::bodies() const {
    std::vector<std::string> out;
    for (const auto& f : frames()) {
        // STX body BCC BCC ETX
        if (f.size() >= 4 && f.front() == kStxByte) {
            // Cuts the STX in front and the BCC pair and ETX behind; a frame of exactly four bytes
            // gives an empty body.
            out.emplace_back(f.begin() + 1, f.end() - 3);
        } else {
            out.emplace_back("?malformed");
        }
    }
    return out;
}

bool ScriptedPort::open(std::string_view portName, int receiveQueue, int transmitQueue) {
    log.push_back("open " + std::string(portName) + " " + std::to_string(receiveQueue) + " " +
                  std::to_string(transmitQueue));
    openedName_ = std::string(portName);
    if (failOpen) {
        return false;
    }
    portOpen = true;
    wasOpened_ = true;
    return true;
}

bool ScriptedPort::applySettings(const LineSettings& settings) {
    log.push_back("settings");
    if (failApply) {
        return false;
    }
    applied = settings;
    return true;
}

bool ScriptedPort::flush(Queue queue) {
    log.push_back(queue == Queue::Transmit ? "flush 0" : "flush 1");
    if (queue == Queue::Receive) {
        if (failFlushReceive) {
            return false;
        }
        // Only what has arrived is dropped; characters still on their way come later.
        while (readyNow()) {
            incoming_.pop_front();
        }
        return true;
    }
    return !failFlushTransmit;
}

void ScriptedPort::writeChar(std::uint8_t c) {
    ++charWriteCalls;
    take(c);
}

void ScriptedPort::write(std::span<const std::uint8_t> bytes) {
    ++writeCalls;
    for (std::uint8_t c : bytes) {
        take(c);
    }
}

// Both write calls end here, so a frame may be sent in one piece or character by character with
// the same result.
void ScriptedPort::take(std::uint8_t c) {
    idleReads_ = 0;  // a write is progress, not spinning
    written.push_back(c);
    current_.push_back(c);
    if (c != kEtxByte) {
        return;
    }
    std::vector<std::uint8_t> frame;
    frame.swap(current_);
    log.push_back("frame");
    std::optional<Reply> reply;
    // The script goes before the responder, and a reply's delays start when the ETX is written.
    if (!script_.empty()) {
        reply = script_.front();
        script_.pop_front();
    } else if (responder) {
        reply = responder(frame);
    }
    if (reply) {
        schedule(*reply);
    }
}

bool ScriptedPort::readyNow() const {
    // The signed difference keeps the order right when the 32-bit clock wraps: at time 5, a byte
    // due at 0xFFFFFFFE is 7 ms old and ready. This holds for gaps below 2^31 ms.
    return !incoming_.empty() && static_cast<std::int32_t>(clock_.time - incoming_.front().at) >= 0;
}

void ScriptedPort::noteIdleRead() {
    // Equality reports the failure once per spinning run; the reads after it still move the clock,
    // so that the reader's own timeout can expire.
    if (++idleReads_ == kSpinLimit) {
        ADD_FAILURE() << "the reader polls the port without waiting";
    }
    if (idleReads_ >= kSpinLimit) {
        clock_.advance(1);  // keeps a spinning reader from hanging the test
    }
}

int ScriptedPort::readChar(std::uint8_t& c) {
    ++readCalls;
    // Checked before the queue, so bytes that had already arrived are not delivered once the line
    // is gone.
    if (gone || closedAgain()) {
        return -1;
    }
    if (!readyNow()) {
        noteIdleRead();
        return 0;
    }
    c = incoming_.front().byte;
    incoming_.pop_front();
    return 1;
}

int ScriptedPort::read(std::uint8_t* buffer, int count) {
    ++readCalls;
    if (gone || closedAgain()) {
        return -1;
    }
    int n = 0;
    // Takes what has arrived, up to count, and does not wait for more; 0 means nothing was ready.
    while (n < count && readyNow()) {
        buffer[n++] = incoming_.front().byte;
        incoming_.pop_front();
    }
    if (n == 0) {
        noteIdleRead();
    }
    return n;
}

int ScriptedPort::takeError() {
    ++errorReads;
    // Reading clears the pending error bits, but a line that is gone reports so at each call.
    int e = pendingError | (gone ? kLineErrorGone : 0);
    pendingError = 0;
    return e;
}

bool ScriptedPort::raiseDtr() {
    log.push_back("dtr+");
    return !failDtr;
}

bool ScriptedPort::dropDtr() {
    log.push_back("dtr-");
    return !failDtr;
}

bool ScriptedPort::disableNotifications() {
    log.push_back("notify-off");
    return !failNotifications;
}

bool ScriptedPort::close() {
    log.push_back("close");
    // A failed close leaves portOpen set.
    if (failClose) {
        return false;
    }
    portOpen = false;
    return true;
}

bool ScriptedPort::waitReadable(int ms) {
    ++waits;
    idleReads_ = 0;
    // Runs before the state is looked at, so a byte queued or a line cut from the callback affects
    // this same wait.
    if (onWait) {
        onWait();
    }
    if (gone || closedAgain()) {
        return false;
    }
    if (readyNow()) {
        return true;
    }
    std::uint32_t limit = clock_.time + static_cast<std::uint32_t>(ms);
    // Jumps straight to the next arrival or to the limit. At time 100 with a 50 ms wait, a byte
    // due at 130 sets the clock to 130 and returns true, while one due at 170 leaves it at 150 and
    // returns false. A byte due exactly at the limit still counts.
    if (!incoming_.empty() && static_cast<std::int32_t>(limit - incoming_.front().at) >= 0) {
        clock_.time = incoming_.front().at;
        return true;
    }
    clock_.time = limit;
    return false;
}

}  // namespace tarn::test
