#pragma once

// The far end of a pseudo-terminal, played by a thread: it collects the request frames
// written to the slave side and answers each through a callback. Each test makes its own
// pseudo-terminal, so tests running side by side never share a device.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/thread_wake.h"

namespace tarn::test {

class PtyPeer {
  public:
    // Gives the bytes to answer a frame (STX..ETX) with; empty for no answer.
    using Answer = std::function<std::string(const std::string& frame)>;

    PtyPeer();
    ~PtyPeer();
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    bool ok() const { return master_ >= 0 && held_ >= 0; }
    const std::string& slavePath() const { return path_; }

    void start(Answer answer);
    void stop();
    // Closes the master side: the slave sees a hang-up.
    void hangUp();
    // Writes bytes to the slave's input directly.
    void send(const std::string& bytes);
    std::vector<std::string> frames();

  private:
    void run();

    int master_ = -1;
    int held_ = -1;
    std::string path_;
    Answer answer_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    ThreadWake wake_;
    std::mutex mutex_;
    std::vector<std::string> frames_;
};

}  // namespace tarn::test
