// Connect, read a block (basic parameters or frame data) and disconnect, against a module
// that answers from the input: well-formed answers by default, with a few faults drawn from
// the input. Properties: a failed read leaves the document byte for byte as it was and shows
// one message; a clean exchange always succeeds and unpacks exactly what the module sent; a
// late answer after a time-out is never taken for the disconnect's.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <string>

#include "fuzz/memory_line.h"
#include "fuzz/module_answers.h"
#include "fuzz/random_document.h"
#include "fuzz/reached.h"
#include "link/block_transfer.h"
#include "link/connection.h"
#include "document/download_image.h"
#include "link/link_codec.h"
#include "link/link_context.h"
#include "link/response.h"

using namespace tarn;
using namespace tarn::fuzz;

namespace {

Reached reached("fuzz_block_receive");

int hexAt(std::string_view body, std::size_t at) {
    if (body.size() < at + 2) {
        return -1;
    }
    return decodeHexPair(static_cast<std::uint8_t>(body[at]),
                         static_cast<std::uint8_t>(body[at + 1]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    static const char* const kAreas[] = {"11", "22", "33", "44"};
    const std::string area = kAreas[in.ConsumeIntegralInRange(0, 3)];
    const bool basic = isBasicArea(area);
    const int slot = in.ConsumeIntegralInRange(0, 55);
    int cpuMode = in.ConsumeIntegralInRange(0, 2);

    // What the module holds: a block of its kind, or (now and then) any bytes at all.
    const bool raw = in.ConsumeIntegralInRange(0, 7) == 7;
    std::vector<std::uint8_t> payload;
    if (raw) {
        payload = in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange(0, 3000));
    } else if (basic) {
        payload = in.ConsumeBytes<std::uint8_t>(kBasicBlockSize);
        payload.resize(kBasicBlockSize);
    } else {
        payload = buildDownloadImage(randomDocument(in));
    }
    const int answers = static_cast<int>(payload.size() / kMaxBlockBytes) + 4;
    FaultScript faults = FaultScript::take(in, answers);
    CountingUi ui;
    ui.cancelAt = in.ConsumeIntegralInRange(0, 3) == 3 ? in.ConsumeIntegralInRange(1, answers) : 0;

    FuzzClock clock;
    MemoryLine line(clock);
    int answered = 0;
    std::size_t pos = 0;
    line.responder = [&](std::string_view body) -> std::vector<Chunk> {
        std::string answer;
        if (body == "yCFF" || body == "yDFF") {
            answer = shortAck('y');
        } else if (body == "v0" || body == "v1") {
            answer = shortAck('v');
        } else if (body.size() == 10 && body.substr(0, 2) == "z4") {
            const int seq = hexAt(body, 6);
            if (seq == 0) {
                pos = 0;
            }
            const std::size_t n = std::min<std::size_t>(kMaxBlockBytes, payload.size() - pos);
            answer = dataResponse(pos + n < payload.size(), seq,
                                  std::span<const std::uint8_t>(payload).subspan(pos, n));
            pos += n;
        } else if (body.size() >= 2 && (body[1] == ')' || body[1] == '*')) {
            return {};  // the transfer cancel frame is not answered
        } else {
            answer = negativeAck(0x01);
        }
        return faults.deliver(answered++, answer, line);
    };

    bool busy = false;
    LinkContext ctx(line, clock, ui, busy);
    const bool connected = connectLink(ctx, 0, cpuMode);
    require(ui.messages == 1, "a connect shows exactly one message");
    if (!connected) {
        require(!line.isOpen(), "a failed connect closes the port");
        reached("connect failed");
        return 0;
    }
    reached("connect ok");

    FrameDocument working = randomDocument(in);
    const FrameDocument before = working;
    ui.messages = 0;
    const bool read = receiveBlocks(ctx, working, slot, area);
    if (!read) {
        require(working == before, "a failed read leaves the document as it was");
        require(ui.messages == (ui.cancelled ? 0 : 1), "a failed read shows one message");
        require(!(faults.empty() && !raw && !ui.cancelled), "a clean read succeeds");
        reached(ui.cancelled ? "read cancelled" : "read failed");
    } else {
        require(ui.messages == 0, "a read that succeeds shows nothing");
        // With a fault the 8-bit BCC may still match (a lower-case digit, two flips that
        // cancel out): only a clean read is sure to carry the module's bytes.
        if (basic && faults.empty()) {
            require(std::equal(working.basicBlock().begin(), working.basicBlock().end(),
                               payload.begin()),
                    "the basic parameters are the module's 30 bytes");
        } else if (!raw && faults.empty()) {
            require(buildDownloadImage(working) == payload,
                    "the frames read back give the module's download image");
        }
        reached(basic ? "read complete (basic)" : "read complete (frames)");
    }

    // A time-out whose answer came late (within the time the reader gives it) must not
    // spoil the disconnect that follows.
    bool lateOnly = !faults.empty();
    for (const AnswerFault& f : faults.faults()) {
        lateOnly = lateOnly && f.kind == FaultKind::Delay && f.value > kLinkTimeLimit + 100 &&
                   f.value < kLinkTimeLimit + kLateAnswerLimit - 100;
    }
    ui.messages = 0;
    const int answeredBefore = answered;
    disconnectLink(ctx);
    require(!line.isOpen(), "the port is released after the disconnect");
    if (lateOnly && !read && !ui.cancelled && faults.faults().size() == 1 &&
        faults.faults()[0].answer < answeredBefore) {
        require(ui.last == "Disconnection is completed.",
                "a late answer is not taken for the disconnect's");
        reached("late answer dropped");
    }
    return 0;
}
