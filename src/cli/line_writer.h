#pragma once

// Writes lines to a stream from a thread of its own, so that a slow reader (a pipe into a
// pager) never holds up the capture: lines wait in memory until the stream takes them. Once
// the stream fails (its reader has gone: EPIPE), lines are dropped instead.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <iosfwd>
#include <mutex>
#include <string>
#include <thread>

namespace tarn {

class LineWriter {
  public:
    explicit LineWriter(std::ostream& out);
    ~LineWriter();  // writes what is left, then ends the thread
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;

    // Queues `text` (one or more whole lines); never waits for the stream.
    void write(std::string text);
    // Waits until everything queued has been written (or dropped).
    void finish();
    // True once a write to the stream failed; nothing more is written to it.
    bool failed() const { return failed_; }

  private:
    void run();

    std::ostream& out_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable drained_;
    std::deque<std::string> queue_;
    bool writing_ = false;
    bool ending_ = false;
    std::atomic<bool> failed_ = false;
    std::thread thread_;
};

}  // namespace tarn
