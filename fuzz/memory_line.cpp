/*
 * Splits written bytes into request frames, hands each body to the responder and queues the
 * answer's bytes with their arrival times. Reads take from the front of that queue what the shared
 * virtual clock has reached; waits and empty reads move the clock on. The Ui half answers message
 * boxes at once and sets the caller's cancel flag at a chosen pass.
 */
#include "fuzz/memory_line.h"

#include <cstdio>
#include <cstdlib>

namespace tarn::fuzz {

namespace {

constexpr char kStxChar = 0x02;
constexpr char kEtxChar = 0x03;

}  // namespace

bool MemoryLine::open(std::string_view, int, int) {
    open_ = true;
    gone_ = false;
    return true;
}

bool MemoryLine::flush(Queue queue) {
    if (queue == Queue::Receive) {
        // Bytes due later stay queued, so a late chunk still arrives after a flush.
        while (arrived()) {
            incoming_.pop_front();
        }
    }
    return true;
}

void MemoryLine::writeChar(std::uint8_t c) {
    const std::uint8_t one[1] = {c};
    write(one);
}

void MemoryLine::write(std::span<const std::uint8_t> bytes) {
    for (std::uint8_t b : bytes) {
        const char c = static_cast<char>(b);
        if (c == kStxChar) {
            inFrame_ = true;
            frame_.clear();
        } else if (c == kEtxChar && inFrame_) {
            inFrame_ = false;
            // The body ends before the two BCC characters.
            std::string body = frame_.size() >= 2 ? frame_.substr(0, frame_.size() - 2) : frame_;
            bodies.push_back(body);
            // The request that reaches the count is recorded but gets no answer: with goneAfter 2,
            // the second body is stored and the responder is not called.
            if (goneAfter > 0 && static_cast<int>(bodies.size()) >= goneAfter) {
                gone_ = true;
            }
            if (!gone_ && responder) {
                for (const Chunk& chunk : responder(body)) {
                    for (char a : chunk.bytes) {
                        incoming_.push_back(
                            {clock_.time + chunk.delayMs, static_cast<std::uint8_t>(a)});
                    }
                }
            }
        } else if (inFrame_) {
            frame_ += c;
        }
    }
}

bool MemoryLine::arrived() const {
    // The signed difference survives clock wrap: time 0xFFFFFFFE against an arrival at 5 gives -7,
    // not yet due.
    return !incoming_.empty() && static_cast<std::int32_t>(clock_.time - incoming_.front().at) >= 0;
}

int MemoryLine::readChar(std::uint8_t& c) {
    return read(&c, 1);
}

int MemoryLine::read(std::uint8_t* buffer, int count) {
    if (gone_) {
        return -1;
    }
    int n = 0;
    while (n < count && arrived()) {
        buffer[n++] = incoming_.front().byte;
        incoming_.pop_front();
    }
    if (n == 0) {
        ++clock_.time;  // a reader that never waits still sees time pass
    }
    return n;
}

bool MemoryLine::close() {
    open_ = false;
    return true;
}

bool MemoryLine::waitReadable(int ms) {
    if (gone_) {
        return false;
    }
    if (arrived()) {
        return true;
    }
    const std::uint32_t limit = clock_.time + static_cast<std::uint32_t>(ms);
    // Jumps only as far as needed: from 100 with ms 50, a byte due at 130 sets the clock to 130;
    // one due at 200 leaves it at 150 and times out.
    if (!incoming_.empty() && static_cast<std::int32_t>(limit - incoming_.front().at) >= 0) {
        clock_.time = incoming_.front().at;
        return true;
    }
    clock_.time = limit;
    return false;
}

Answer CountingUi::showMessage(std::string_view text, std::string_view, Icon, Buttons buttons) {
    ++messages;
    last = std::string(text);
    return buttons == Buttons::Ok || buttons == Buttons::OkCancel ? Answer::Ok : Answer::Yes;
}

void CountingUi::openWorking(std::string_view, std::string_view, bool& cancelFlag) {
    cancelFlag_ = &cancelFlag;
}

void CountingUi::serveMessages() {
    ++serves_;
    // Passes count across dialogs, and a pass with no dialog open cancels nothing.
    if (cancelAt > 0 && serves_ == cancelAt && cancelFlag_ != nullptr) {
        *cancelFlag_ = true;
        cancelFlag_ = nullptr;
        cancelled = true;
    }
}

void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "property violated: %s\n", what);
        std::abort();
    }
}

}  // namespace tarn::fuzz
