// A maintenance request and its reply (system information or the operation mode) against a
// module that answers from the input: well-formed answers by default, with a few faults drawn
// from the input. Properties: a failure gives 0 and shows one message (none for a Cancel);
// a clean exchange gives the first block's length and the reply's bytes, never more than the
// buffer holds.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <string>

#include "fuzz/memory_line.h"
#include "fuzz/module_answers.h"
#include "fuzz/reached.h"
#include "link/link_codec.h"
#include "link/link_context.h"
#include "maintenance/maintenance_exchange.h"
#include "maintenance/maintenance_request.h"

using namespace tarn;
using namespace tarn::fuzz;

namespace {

Reached reached("fuzz_maintenance_receive");

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const int slot = in.ConsumeIntegralInRange(0, 55);
    const bool info = in.ConsumeBool();
    // The reply the module holds: one to four data responses.
    std::vector<std::uint8_t> reply =
        in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange(1, 4 * kMaxBlockBytes));
    if (reply.empty()) {
        reply.push_back(0);
    }
    const int answers = static_cast<int>(reply.size() / kMaxBlockBytes) + 3;
    FaultScript faults = FaultScript::take(in, answers);
    CountingUi ui;
    ui.cancelAt = in.ConsumeIntegralInRange(0, 3) == 3 ? in.ConsumeIntegralInRange(1, answers) : 0;

    FuzzClock clock;
    MemoryLine line(clock);
    line.open("COM1", kLinkReceiveQueue, kLinkTransmitQueue);
    int answered = 0;
    std::size_t pos = 0;
    std::string firstReply;  // the first answer to a block read, as it went on the line
    line.responder = [&](std::string_view body) -> std::vector<Chunk> {
        std::string answer;
        if (body.size() >= 12 && body.substr(0, 2) == "z2") {
            answer = shortAck('z');
        } else if (body.size() == 10 && body.substr(0, 2) == "z4") {
            const int seq = decodeHexPair(static_cast<std::uint8_t>(body[6]),
                                          static_cast<std::uint8_t>(body[7]));
            if (seq == 0) {
                pos = 0;
            }
            const std::size_t n = std::min<std::size_t>(kMaxBlockBytes, reply.size() - pos);
            answer = dataResponse(pos + n < reply.size(), seq,
                                  std::span<const std::uint8_t>(reply).subspan(pos, n));
            pos += n;
        } else if (body.size() >= 2 && (body[1] == ')' || body[1] == '*')) {
            return {};
        } else {
            answer = negativeAck(0x01);
        }
        std::vector<Chunk> chunks = faults.deliver(answered++, answer, line);
        if (body.substr(0, 2) == "z4" && firstReply.empty()) {
            for (const Chunk& c : chunks) {
                firstReply += c.bytes;
            }
        }
        return chunks;
    };

    bool busy = false;
    LinkContext ctx(line, clock, ui, busy);
    const MaintenanceRequest request = info ? systemInfoRequest(SystemInfoKind::Os)
                                            : readModeRequest(in.ConsumeIntegralInRange(0, 1));
    const bool sent = sendMaintenanceRequest(ctx, slot, request, WorkingDisplay::Hidden);
    if (!sent) {
        require(ui.messages == 1, "a failed request shows one message");
        require(!faults.empty(), "a clean request is acknowledged");
        reached("request failed");
        return 0;
    }
    reached("request acknowledged");

    std::array<std::uint8_t, 100> buffer{};
    std::span<std::uint8_t> into =
        info ? std::span<std::uint8_t>(buffer) : std::span<std::uint8_t>(buffer).first(4);
    ui.messages = 0;
    const MaintenanceReply got = receiveMaintenanceReply(ctx, slot, kMaintenanceDataArea, into);
    if (got.outcome != ReplyOutcome::Received) {
        // A first data response that announces no bytes is Empty, which the callers take as
        // "nothing to show": no message then, as after Cancel.
        const bool announcedNone = firstReply.size() > 7 &&
                                   decodeLengthPair(static_cast<std::uint8_t>(firstReply[6]),
                                                    static_cast<std::uint8_t>(firstReply[7])) == 0;
        require(got.outcome != ReplyOutcome::Empty || announcedNone,
                "only a first response announcing no bytes is empty");
        require(got.outcome != ReplyOutcome::Cancelled || ui.cancelled, "only Cancel cancels");
        require(got.outcome == ReplyOutcome::Failed ? ui.messages == 1 : ui.messages == 0,
                "a failed reply shows one message, an empty or cancelled one none");
        require(!(faults.empty() && got.outcome == ReplyOutcome::Failed),
                "a clean reply is received");
        reached(got.outcome == ReplyOutcome::Cancelled ? "reply cancelled"
                : got.outcome == ReplyOutcome::Empty   ? "reply empty"
                                                       : "reply failed");
        return 0;
    }
    const std::size_t length = got.expected;
    require(ui.messages == 0, "a reply received shows nothing");
    if (faults.empty()) {
        require(length == std::min<std::size_t>(reply.size(), kMaxBlockBytes),
                "the length is the first block's");
        const std::size_t kept = std::min(into.size(), reply.size());
        require(std::equal(into.begin(), into.begin() + static_cast<std::ptrdiff_t>(kept),
                           reply.begin()),
                "the reply holds the module's bytes");
    }
    reached(reply.size() > kMaxBlockBytes ? "reply complete (several blocks)"
                                          : "reply complete (one block)");
    return 0;
}
