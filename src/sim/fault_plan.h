#pragma once

// Faults the simulated module can be told to commit, each on one kind of request and
// optionally only on one frame of a transfer (or the Nth request of a kind), for example
// "write.22#3:silent": no answer to the third frame of a frame-data write.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarn::sim {

enum class RequestKind { Connect, Disconnect, Cpu, Run, Stop, Write, Read, Any };

enum class FaultAction {
    Silent,    // no answer at all
    Delay,     // the normal answer, `value` ms late
    Nak,       // NAK with error code `value`
    Echo,      // short acknowledgement with a wrong echo letter
    Bcc,       // wrong BCC in a short acknowledgement or a data response
    NoEot,     // a stray character where the EOT belongs, the EOT after it
    DropEot,   // the answer without its EOT
    Truncate,  // data response cut in the middle of its data, then EOT
    Inflate,   // data response whose block length says `value` bytes
    Empty,     // data response that carries no data bytes and says it is the last
    Garbage,   // `value` junk characters and an EOT instead of the answer
    Close,     // the line goes away instead of the answer
};

struct Fault {
    RequestKind kind = RequestKind::Any;
    std::string area;  // "" = any area
    int frame = 0;     // 1-based frame of a transfer (or Nth request); 0 = every one
    FaultAction action = FaultAction::Silent;
    unsigned value = 0;
};

// Parses "KIND[.AREA][#N]:ACTION[=VALUE]"; gives nothing and sets `error` when malformed.
std::optional<Fault> parseFault(const std::string& text, std::string& error);

// True when the action stands for the module dropping the request unprocessed.
bool replacesAnswer(FaultAction action);

const char* kindName(RequestKind kind);

class FaultPlan {
  public:
    void add(const Fault& f) { faults_.push_back(f); }
    bool empty() const { return faults_.empty(); }
    // The first fault that applies to this request, if any.
    const Fault* match(RequestKind kind, const std::string& area, int frame) const;

  private:
    std::vector<Fault> faults_;
};

}  // namespace tarn::sim
