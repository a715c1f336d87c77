#include "cli/line_writer.h"

#include <ostream>

namespace tarn {

// thread_ is declared last, so the mutex, conditions, queue and flags exist before run() touches
// them.
LineWriter::LineWriter(std::ostream& out) : out_(out), thread_([this] { run(); }) {}

LineWriter::~LineWriter() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void LineWriter::write(std::string text) {
    if (failed_) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(text));
    }
    wake_.notify_one();
}

void LineWriter::finish() {
    std::unique_lock lock(mutex_);
    // An empty queue is not enough: a batch already swapped out may still be on its way to the
    // stream.
    drained_.wait(lock, [this] { return queue_.empty() && !writing_; });
}

void LineWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return ending_ || !queue_.empty(); });
        if (queue_.empty()) {
            return;  // ending, and nothing left
        }
        std::deque<std::string> batch;
        batch.swap(queue_);
        writing_ = true;
        lock.unlock();
        if (!failed_) {
            for (const std::string& text : batch) {
                out_ << text;
            }
            out_.flush();
            failed_ = !out_;
        }
        lock.lock();
        writing_ = false;
        if (queue_.empty()) {
            drained_.notify_all();
        }
    }
}

}  // namespace tarn
