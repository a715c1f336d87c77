#pragma once

// Serves the protocol engine on a file descriptor (a pseudo-terminal's master side or a
// serial device) with poll: input is taken as it comes, requests are answered when their
// last character would have arrived on a real line, and answers leave at line pace.

#include <csignal>
#include <cstdint>
#include <functional>
#include <string>

#include "sim/line_pacer.h"
#include "sim/protocol_engine.h"

namespace tarn::sim {

struct ServerOptions {
    unsigned paceBaud = 0;       // 0: unpaced
    std::uint32_t streamMs = 0;  // not 0: stream generated frames and answer nothing
    // Not 0: send this many bytes of generated frames back to back and answer nothing.
    std::uint64_t floodBytes = 0;

    bool streaming() const { return streamMs != 0 || floodBytes != 0; }
};

// The bytes a flood sends: generated frames back to back, cut at `total`.
std::string floodBytes(std::uint64_t from, std::uint64_t count);

enum class ServeEnd {
    Stopped,     // the stop flag was raised (a signal)
    LineClosed,  // a fault closed the line
    LineFailed,  // the device went away or failed
};

class SimServer {
  public:
    using LogFn = std::function<void(const std::string&)>;

    SimServer(int fd, ProtocolEngine& engine, ServerOptions options);
    void setLog(LogFn log) { log_ = std::move(log); }

    // Runs until `stop` becomes non-zero or the line ends. `waitMask` is the signal mask
    // used while waiting (signals blocked outside the wait arrive only there).
    ServeEnd run(const volatile std::sig_atomic_t& stop, const sigset_t* waitMask);

    // Characters taken from and put on the line so far.
    std::uint64_t charsIn() const { return charsIn_; }
    std::uint64_t charsOut() const { return charsOut_; }
    // Time the paced line stood idle between its first character and its last.
    const LinePacer& pacer() const { return pacer_; }

  private:
    struct Timed {
        std::uint64_t dueNs;
        char byte;
    };

    void takeInput(std::uint64_t now);
    void feedDueInput(std::uint64_t now);
    void queueOutputs(std::uint64_t readyNs, std::uint32_t feedMs);
    bool writeDueOutput(std::uint64_t now, bool& closeNow);
    std::uint64_t nextWakeNs() const;
    void topUpFlood(std::uint64_t now);

    int fd_;
    ProtocolEngine& engine_;
    ServerOptions options_;
    LinePacer pacer_;
    LogFn log_;
    std::string inBytes_;
    std::vector<std::uint64_t> inDue_;
    std::string outBytes_;
    std::vector<std::uint64_t> outDue_;
    std::size_t closeAt_ = std::string::npos;  // output position after which the line ends
    bool writeBlocked_ = false;
    bool failed_ = false;
    std::uint64_t nextStreamNs_ = 0;
    std::uint32_t streamCount_ = 0;
    std::uint64_t flooded_ = 0;  // flood bytes queued so far
    std::uint64_t charsIn_ = 0;
    std::uint64_t charsOut_ = 0;
};

std::uint64_t monotonicNs();

}  // namespace tarn::sim
