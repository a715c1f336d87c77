#pragma once

// The module's answers as the exchange fuzz targets build them: well-formed by default, with
// a few faults drawn from the input, each on one answer. Most inputs give a clean exchange,
// so the targets reach complete connects and reads, and the faults then hit them anywhere.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fuzz/memory_line.h"

namespace tarn::fuzz {

std::string shortAck(char letter);
std::string negativeAck(std::uint8_t code);
// ACK, 'z', flag, sequence, length, data, BCC, EOT.
std::string dataResponse(bool more, int sequence, std::span<const std::uint8_t> data);

enum class FaultKind : int {
    Silent,    // no answer
    Delay,     // the answer `value` ms late (past the time limit or not)
    Flip,      // the character at `at` replaced by `byte`
    Truncate,  // the answer cut after `at` characters
    DropEot,   // the answer without its EOT
    Trailing,  // `byte` repeated `at % 8 + 1` times after the EOT
    Nak,       // a NAK with code `byte` instead
    Length,    // the length field of a data response says `byte`
    Split,     // the answer in two parts, the second `value % 9000` ms later
    Gone,      // the device disappears instead of answering
    Lower,     // hex digits in lower case
    Garbage,   // `at % 40` characters `byte` and an EOT instead
    Twice,     // the answer twice
    kCount
};

struct AnswerFault {
    int answer = 0;  // which answer, counted from 0 over the whole run
    FaultKind kind = FaultKind::Silent;
    std::uint32_t value = 0;
    std::size_t at = 0;
    std::uint8_t byte = 0;
};

class FaultScript {
  public:
    // Up to three faults, on answers 0..`lastAnswer`.
    static FaultScript take(FuzzedDataProvider& in, int lastAnswer);

    // Answer number `index`, `answer` as the module means it, the way it goes on the line.
    std::vector<Chunk> deliver(int index, std::string answer, MemoryLine& line) const;

    bool empty() const { return faults_.empty(); }
    // True when every fault on answers other than `index` leaves the exchange intact.
    const std::vector<AnswerFault>& faults() const { return faults_; }

  private:
    std::vector<AnswerFault> faults_;
};

}  // namespace tarn::fuzz
