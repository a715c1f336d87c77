/*
 * Builds the module's answers and then damages them as a fault script says. The builders frame a
 * text between a control character and EOT, with two hex digits of an 8-bit sum over the text
 * before the EOT. take draws the script from the fuzz input; deliver picks the faults for one
 * answer number and turns the good answer into timed chunks.
 */
#include "fuzz/module_answers.h"

#include <cctype>

namespace tarn::fuzz {

namespace {

constexpr char kAckChar = 0x06;
constexpr char kNakChar = 0x15;
constexpr char kEotChar = 0x04;

void appendHex(std::string& out, std::uint8_t v) {
    static const char* digits = "0123456789ABCDEF";
    out += digits[v >> 4];
    out += digits[v & 0x0F];
}

// Adds modulo 256: "05" is 0x30 + 0x35 = 0x65, so negativeAck(5) is NAK, "05", "65", EOT.
std::uint8_t sum(const std::string& chars) {
    std::uint8_t s = 0;
    for (char c : chars) {
        s = static_cast<std::uint8_t>(s + static_cast<std::uint8_t>(c));
    }
    return s;
}

}  // namespace

std::string shortAck(char letter) {
    std::string out(1, kAckChar);
    out += letter;
    // The sum of a single character is its own code, so no call of sum is needed.
    appendHex(out, static_cast<std::uint8_t>(letter));
    out += kEotChar;
    return out;
}

std::string negativeAck(std::uint8_t code) {
    std::string hex;
    appendHex(hex, code);
    std::string out(1, kNakChar);
    out += hex;
    appendHex(out, sum(hex));
    out += kEotChar;
    return out;
}

std::string dataResponse(bool more, int sequence, std::span<const std::uint8_t> data) {
    std::string body = "z";
    appendHex(body, more ? 0x11 : 0x00);
    // Sequence and length keep only their low eight bits, so sequence 256 goes out as "00".
    appendHex(body, static_cast<std::uint8_t>(sequence));
    appendHex(body, static_cast<std::uint8_t>(data.size()));
    for (std::uint8_t b : data) {
        appendHex(body, b);
    }
    std::string out(1, kAckChar);
    out += body;
    appendHex(out, sum(body));
    out += kEotChar;
    return out;
}

FaultScript FaultScript::take(FuzzedDataProvider& in, int lastAnswer) {
    FaultScript script;
    const int count = in.ConsumeIntegralInRange(0, 3);
    for (int i = 0; i < count; ++i) {
        // Each fault draws all five values, whether or not its kind uses them. `lastAnswer` must
        // not be negative, or the range below is invalid.
        AnswerFault f;
        f.answer = in.ConsumeIntegralInRange(0, lastAnswer);
        f.kind = static_cast<FaultKind>(
            in.ConsumeIntegralInRange(0, static_cast<int>(FaultKind::kCount) - 1));
        f.value = in.ConsumeIntegralInRange<std::uint32_t>(0, 20000);
        f.at = in.ConsumeIntegralInRange<std::size_t>(0, 140);
        f.byte = in.ConsumeIntegral<std::uint8_t>();
        script.faults_.push_back(f);
    }
    return script;
}

std::vector<Chunk> FaultScript::deliver(int index, std::string answer, MemoryLine& line) const {
    std::uint32_t delay = 0;
    std::vector<Chunk> extra;
    // Faults apply in script order, each to what the earlier ones left.
    for (const AnswerFault& f : faults_) {
        if (f.answer != index) {
            continue;
        }
        switch (f.kind) {
            case FaultKind::Silent:
                // Returns at once, dropping any chunk that an earlier Split or Twice put aside.
                return {};
            case FaultKind::Delay:
                delay += f.value;
                break;
            case FaultKind::Flip:
                if (f.at < answer.size()) {
                    answer[f.at] = static_cast<char>(f.byte);
                }
                break;
            case FaultKind::Truncate:
                answer.resize(std::min(answer.size(), f.at));
                break;
            case FaultKind::DropEot:
                if (!answer.empty() && answer.back() == kEotChar) {
                    answer.pop_back();
                }
                break;
            case FaultKind::Trailing:
                answer += std::string(f.at % 8 + 1, static_cast<char>(f.byte));
                break;
            case FaultKind::Nak:
                answer = negativeAck(f.byte);
                break;
            case FaultKind::Length:
                // The length digits are characters 6 and 7, after ACK, 'z', flag and sequence. The
                // check digits are not computed again.
                if (answer.size() > 8 && answer[1] == 'z') {
                    std::string pair;
                    appendHex(pair, f.byte);
                    answer.replace(6, 2, pair);
                }
                break;
            case FaultKind::Split: {
                const std::size_t cut = std::min(answer.size(), f.at);
                // With 500 ms of delay so far and value 20000, the second part gets 500 + 2000 =
                // 2500 ms.
                extra.push_back({delay + f.value % 9000, answer.substr(cut)});
                answer.resize(cut);
                break;
            }
            case FaultKind::Gone:
                line.disappear();
                return {};
            case FaultKind::Lower:
                for (std::size_t i = 2; i < answer.size(); ++i) {
                    answer[i] =
                        static_cast<char>(std::tolower(static_cast<unsigned char>(answer[i])));
                }
                break;
            case FaultKind::Garbage:
                answer = std::string(f.at % 40, static_cast<char>(f.byte)) + kEotChar;
                break;
            case FaultKind::Twice:
                // Copies the answer as damaged so far; later faults change only the first one.
                extra.push_back({delay, answer});
                break;
            case FaultKind::kCount:
                break;
        }
    }
    // The answer is a chunk even when cut to nothing; only Silent and Gone give no chunk at all.
    std::vector<Chunk> out{{delay, answer}};
    out.insert(out.end(), extra.begin(), extra.end());
    return out;
}

}  // namespace tarn::fuzz
