// The simulator's protocol engine fed request bytes: line noise, single request frames of
// every kind built from the input, and whole block transfers written and read back.
// Properties: whatever the engine answers is one well-formed frame (short acknowledgement,
// NAK or data response with its correct BCC, ending in its one EOT), at most one per request
// frame; a block it accepts in a write it gives back unchanged in a read.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fuzz/memory_line.h"
#include "fuzz/reached.h"
#include "link/link_codec.h"
#include "sim/fault_plan.h"
#include "sim/module_state.h"
#include "sim/protocol_engine.h"

using namespace tarn;
using namespace tarn::fuzz;

namespace {

Reached reached("fuzz_protocol_engine");

constexpr char kAckChar = 0x06;
constexpr char kNakChar = 0x15;
constexpr char kEotChar = 0x04;

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The value of the upper-case hex pair at `at`, or -1.
int pairAt(const std::string& s, std::size_t at) {
    if (at + 1 >= s.size() || hexDigit(s[at]) < 0 || hexDigit(s[at + 1]) < 0) {
        return -1;
    }
    return hexDigit(s[at]) * 16 + hexDigit(s[at + 1]);
}

std::uint8_t charSum(const std::string& s, std::size_t from, std::size_t to) {
    std::uint8_t sum = 0;
    for (std::size_t i = from; i < to; ++i) {
        sum = static_cast<std::uint8_t>(sum + static_cast<std::uint8_t>(s[i]));
    }
    return sum;
}

struct Answer {
    bool ack = false;
    bool data = false;
    int cont = 0;
    std::vector<std::uint8_t> bytes;
};

Answer wellFormed(const std::string& out) {
    require(
        !out.empty() && out.back() == kEotChar && std::count(out.begin(), out.end(), kEotChar) == 1,
        "an answer ends in its one EOT");
    Answer a;
    if (out[0] == kNakChar) {
        require(out.size() == 6 && pairAt(out, 1) >= 0 && pairAt(out, 3) == charSum(out, 1, 3),
                "a NAK carries a code and its BCC");
        return a;
    }
    require(out[0] == kAckChar, "an answer starts with ACK or NAK");
    a.ack = true;
    if (out.size() == 5) {
        require(std::string_view("zyvZY").find(out[1]) != std::string_view::npos &&
                    pairAt(out, 2) == static_cast<std::uint8_t>(out[1]),
                "a short acknowledgement echoes its letter");
        return a;
    }
    a.data = true;
    const int cont = pairAt(out, 2);
    const int seq = pairAt(out, 4);
    const int n = pairAt(out, 6);
    require((out[1] == 'z' || out[1] == 'Z') && (cont == 0 || cont == 0x11) && seq >= 0 &&
                seq <= 99 && n >= 0 && n <= 60,
            "a data response has its fields");
    require(out.size() == 8 + 2 * static_cast<std::size_t>(n) + 3, "the length says the size");
    for (int k = 0; k < n; ++k) {
        const int b = pairAt(out, 8 + 2 * static_cast<std::size_t>(k));
        require(b >= 0, "data as hex pairs");
        a.bytes.push_back(static_cast<std::uint8_t>(b));
    }
    require(pairAt(out, 8 + 2 * static_cast<std::size_t>(n)) ==
                charSum(out, 1, 8 + 2 * static_cast<std::size_t>(n)),
            "a data response carries its BCC");
    a.cont = cont;
    return a;
}

class Module {
  public:
    explicit Module(bool upper) : engine_(state_, faults_, sim::EngineOptions{upper, 0}) {}

    // Feeds bytes; gives the answers, each checked.
    std::vector<Answer> feed(const std::string& bytes) {
        now_ += 3;
        engine_.receive(bytes, now_);
        const auto frames = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), 0x03));
        std::vector<Answer> answers;
        for (const sim::LineOutput& o : engine_.takeOutputs()) {
            require(!o.closeLine, "without faults the line stays");
            answers.push_back(wellFormed(o.bytes));
        }
        require(answers.size() <= frames, "at most one answer per request frame");
        return answers;
    }
    std::vector<Answer> request(const std::string& body) {
        const std::vector<std::uint8_t> frame = requestFrameBytes(body);
        return feed(std::string(frame.begin(), frame.end()));
    }
    sim::ModuleState& state() { return state_; }

  private:
    sim::ModuleState state_;
    sim::FaultPlan faults_;
    sim::ProtocolEngine engine_;
    std::uint32_t now_ = 0;
};

// Writes `block` to `area` of `slot` as the tool does; true when the module accepted it all.
bool writeBlock(Module& m, int slot, const std::string& area,
                const std::vector<std::uint8_t>& block) {
    std::size_t pos = 0;
    int seq = 0;
    do {
        const std::size_t n = std::min<std::size_t>(kMaxBlockBytes, block.size() - pos);
        const bool more = block.size() - pos > static_cast<std::size_t>(kMaxBlockBytes);
        auto answers = m.request(blockWriteBody(kRequestBlockWrite, slot, area, more, seq,
                                                std::span(block).subspan(pos, n)));
        if (answers.size() != 1 || !answers[0].ack || answers[0].data) {
            return false;
        }
        pos += n;
        seq = nextSequence(seq);
    } while (pos < block.size());
    return true;
}

// Reads `area` of `slot` as the tool does; nothing when an answer is not a data response.
std::optional<std::vector<std::uint8_t>> readBlock(Module& m, int slot, const std::string& area) {
    std::vector<std::uint8_t> out;
    int seq = 0;
    for (int frames = 0; frames < 500; ++frames) {
        auto answers = m.request(blockReadBody(kRequestBlockRead, slot, area, seq));
        if (answers.size() != 1 || !answers[0].data) {
            return std::nullopt;
        }
        out.insert(out.end(), answers[0].bytes.begin(), answers[0].bytes.end());
        if (answers[0].cont == 0) {
            return out;
        }
        seq = nextSequence(seq);
    }
    require(false, "a read ends");
    return std::nullopt;
}

std::string slotArea(FuzzedDataProvider& in) {
    static const char* const kAreas[] = {"11", "22", "33", "44", "55", "66", "77"};
    return kAreas[in.ConsumeIntegralInRange(0, 6)];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    Module m(in.ConsumeBool());
    if (in.ConsumeBool()) {
        m.state().slot[static_cast<std::size_t>(in.ConsumeIntegralInRange(0, 55))].present = false;
    }
    for (int step = 0; step < 64 && in.remaining_bytes() > 0; ++step) {
        const int slot = in.ConsumeIntegralInRange(0, 57);
        switch (in.ConsumeIntegralInRange(0, 7)) {
            case 0:  // line noise, frames cut short, anything
                m.feed(in.ConsumeRandomLengthString(300));
                break;
            case 1:
                m.request(connectionBody(in.ConsumeBool() ? 'C' : 'D'));
                break;
            case 2:
                m.request(cpuSelectBody(in.ConsumeBool() ? CpuChoice::A : CpuChoice::B));
                break;
            case 3:
                m.request(in.ConsumeBool() ? runBody(slot, in.ConsumeBool() ? 422 : 232)
                                           : stopBody(slot, in.ConsumeBool() ? 422 : 232));
                break;
            case 4: {  // one block write frame of any fields
                std::vector<std::uint8_t> bytes =
                    in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange(0, kMaxBlockBytes));
                m.request(blockWriteBody(in.ConsumeBool() ? kRequestBlockWrite : '*', slot,
                                         slotArea(in), in.ConsumeBool(),
                                         in.ConsumeIntegralInRange(0, 100), bytes));
                break;
            }
            case 5:
                m.request(blockReadBody(in.ConsumeBool() ? kRequestBlockRead : ')', slot,
                                        slotArea(in), in.ConsumeIntegralInRange(0, 100)));
                break;
            case 6: {  // a frame body of any characters
                m.request(in.ConsumeRandomLengthString(140));
                break;
            }
            default: {  // a whole block written and read back
                const bool basic = in.ConsumeBool();
                const std::string area =
                    basic ? (in.ConsumeBool() ? "11" : "33") : (in.ConsumeBool() ? "22" : "44");
                std::vector<std::uint8_t> block;
                if (basic) {
                    block = in.ConsumeBytes<std::uint8_t>(30);
                    block.resize(30);
                } else {
                    block = in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange(2, 3000));
                    block.resize(std::max<std::size_t>(block.size(), 4));
                    const std::size_t length = block.size() - 2;
                    block[0] = static_cast<std::uint8_t>(length);
                    block[1] = static_cast<std::uint8_t>(length >> 8);
                }
                // On a module of its own: a maintenance request before it may have made the
                // next "22" transfer a library or a reply, as it should.
                Module fresh(in.ConsumeBool());
                const int target = slot % 56;
                if (!writeBlock(fresh, target, area, block)) {
                    reached("block refused");
                    break;
                }
                auto back = readBlock(fresh, target, area);
                require(back.has_value() && *back == block,
                        "a block the module accepted reads back unchanged");
                reached(basic ? "basic block written and read back"
                              : "image written and read back");
                break;
            }
        }
    }
    return 0;
}
