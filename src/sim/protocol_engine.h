#pragma once

// The module's side of the link protocol: request frames in, answers out. Pure character
// handling over a ModuleState, with the time passed in, so it is tested without a line.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/fault_plan.h"
#include "sim/module_state.h"

namespace tarn::sim {

// Error codes this module puts in its NAKs.
inline constexpr std::uint8_t kNakFrame = 0x01;     // bad BCC or malformed request
inline constexpr std::uint8_t kNakSequence = 0x02;  // frame out of its transfer's order
inline constexpr std::uint8_t kNakData = 0x03;      // data or area the module cannot take
inline constexpr std::uint8_t kNakSlot = 0xDC;      // no module in that slot

// Bytes to put on the line once `readyMs` has come; `closeLine` ends the line after them.
struct LineOutput {
    std::uint32_t readyMs = 0;
    std::string bytes;
    bool closeLine = false;
};

struct EngineOptions {
    bool upperEcho = false;       // acknowledge with 'Z'/'Y' instead of 'z'/'y'
    std::uint32_t trafficMs = 0;  // 0: no generated traffic in the receive areas
};

class ProtocolEngine {
  public:
    using LogFn = std::function<void(const std::string&)>;

    ProtocolEngine(ModuleState& state, const FaultPlan& faults, EngineOptions options = {});

    void setLog(LogFn log) { log_ = std::move(log); }

    // Takes characters that arrived on the line at `nowMs`.
    void receive(std::string_view bytes, std::uint32_t nowMs);

    // The answers produced so far, in order; the caller puts them on the line.
    std::vector<LineOutput> takeOutputs();

  private:
    struct WriteTransfer {
        bool active = false;
        std::string area;
        int frames = 0;
        int nextSeq = 0;
        std::vector<std::uint8_t> bytes;
    };
    struct ReadTransfer {
        bool active = false;
        std::string area;
        int frames = 0;
        int nextSeq = 0;
        std::vector<std::uint8_t> data;
        std::size_t pos = 0;
    };
    struct SlotLink {
        WriteTransfer write;
        ReadTransfer read;
        bool replyPending = false;  // a maintenance reply waits to be read from "22"
        std::vector<std::uint8_t> reply;
        bool libraryPending = false;  // a library header announced the next "22" write
        std::uint8_t libraryType = 0;
        std::uint16_t libraryLength = 0;
    };
    enum class ReplyType { None, Short, Nak, Data };
    struct Reply {
        ReplyType type = ReplyType::None;
        char letter = 'z';
        std::uint8_t code = 0;
        std::uint8_t cont = 0;
        std::uint8_t seq = 0;
        std::vector<std::uint8_t> data;
    };
    struct Request {
        RequestKind kind = RequestKind::Any;
        int slot = -1;
        std::string area;
        int frame = 0;
    };

    void handleFrame(std::string_view frame, std::uint32_t now);
    Request classify(std::string_view body);
    Reply process(std::string_view body, const Request& req, std::uint32_t now);
    Reply blockWrite(std::string_view body, int slot);
    Reply finishWrite(int slot, WriteTransfer& t);
    Reply maintenance(int slot, const std::vector<std::uint8_t>& req);
    Reply blockRead(std::string_view body, int slot, std::uint32_t now);
    bool areaData(int slot, const std::string& area, std::uint32_t now,
                  std::vector<std::uint8_t>& out);
    void generateTraffic(std::uint32_t now);
    Reply ack() const;
    static Reply nak(std::uint8_t code);
    std::string serialize(const Reply& r, const Fault* f) const;
    void queueAnswer(std::string bytes, std::uint32_t ready, bool close = false);
    void log(const std::string& line) const;

    ModuleState& state_;
    const FaultPlan& faults_;
    EngineOptions options_;
    LogFn log_;
    std::array<SlotLink, kSlots> links_;
    std::array<int, 8> occurrences_{};
    std::string frame_;
    bool inFrame_ = false;
    std::vector<LineOutput> outputs_;
    bool trafficStarted_ = false;
    std::uint32_t lastTrafficMs_ = 0;
};

}  // namespace tarn::sim
