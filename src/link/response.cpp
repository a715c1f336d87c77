#include "link/response.h"

#include <algorithm>
#include <string>

#include "link/link_codec.h"
#include "link/link_context.h"
#include "seams/user_seam.h"

namespace tarn {

namespace {

// Longest single wait between checks, so the window is kept painted while the reader waits.
constexpr std::uint32_t kWaitSlice = 50;
// Characters taken from the port per read.
constexpr std::size_t kReadChunk = 256;
// The pause between reads that give only characters to drop: at 38400 baud about 77 arrive
// meanwhile, so a flood costs some twenty reads a second.
constexpr std::uint32_t kDropPause = 20;

// Lets characters that will all be dropped gather for a while (at most `leftMs`, which may
// be 0), keeping the window painted: a reader that gets only such characters then takes a
// few hundred at a time instead of waking for each one.
void pauseForDropped(LinkContext& ctx, std::uint32_t leftMs) {
    const std::uint32_t pause = std::min(kDropPause, leftMs);
    if (pause > 0) {
        ctx.clock.sleep(pause);
    }
    ctx.keepPainted();
}

// Whether another response begins within kStrayAnswerQuiet ms (a line that stays quiet that
// long after an answer has nothing more to say).
bool answerFollows(LinkContext& ctx) {
    return ctx.port.waitReadable(static_cast<int>(kStrayAnswerQuiet));
}

}  // namespace

namespace {

// One response: the characters in `pending` (read earlier, not yet used) first, then what the
// port gives, up to the EOT. What was read after the EOT is left in `pending`.
std::optional<ResponseBuffer> readFrom(LinkContext& ctx, std::vector<std::uint8_t>& pending,
                                       std::uint32_t limitMs, std::size_t keep,
                                       ReadOptions options) {
    ResponseBuffer buffer;
    buffer.chars.reserve(keep);
    const std::uint32_t start = ctx.clock.now();
    std::uint8_t last = '0';
    std::uint8_t arrived[kReadChunk];
    // Takes characters up to the EOT; gives how many it took.
    auto take = [&](const std::uint8_t* chars, std::size_t count) {
        std::size_t i = 0;
        for (; i < count && last != kEot; ++i) {
            if (buffer.chars.size() < keep) {
                buffer.chars.push_back(chars[i]);
            }
            last = chars[i];
        }
        return i;
    };
    const std::size_t used = take(pending.data(), pending.size());
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(used));
    while (last != kEot) {
        // Whatever has arrived, with one call.
        const bool full = buffer.chars.size() >= keep;
        int got = ctx.port.read(arrived, static_cast<int>(sizeof arrived));
        if (got > 0) {
            const std::size_t n = take(arrived, static_cast<std::size_t>(got));
            pending.assign(arrived + n, arrived + got);
        }
        if (got == 0 && options.clearErrorWhenIdle) {
            ctx.port.takeError();
        }
        const std::uint32_t now = ctx.clock.now();
        if (hasRunOut(start, now, limitMs) || got < 0) {
            return std::nullopt;
        }
        const std::uint32_t elapsed = elapsedSince(start, now);
        if (got == 0) {
            // Wait for the next character, at most until just past the limit.
            std::uint32_t slice = std::min(kWaitSlice, limitMs - elapsed + 1);
            ctx.port.waitReadable(static_cast<int>(slice));
            ctx.keepPainted();
        } else if (full && last != kEot) {
            // Only characters to drop, and more keep coming (a line flooding with junk): let
            // them gather instead of taking them as fast as they come. The EOT is still seen
            // within the limit, since the pause ends at it.
            pauseForDropped(ctx, limitMs - elapsed);
        }
    }
    return buffer;
}

}  // namespace

std::optional<ResponseBuffer> readResponse(LinkContext& ctx, std::uint32_t limitMs,
                                           std::size_t keep, ReadOptions options) {
    // Characters after the EOT are no part of this response (the next request drops them).
    std::vector<std::uint8_t> after;
    return readFrom(ctx, after, limitMs, keep, options);
}

std::optional<ResponseBuffer> readAnswerAmongStrays(
    LinkContext& ctx, std::uint32_t limitMs, std::size_t keep,
    const std::function<bool(const ResponseBuffer&)>& isAnswer) {
    const std::uint32_t start = ctx.clock.now();
    // Answers that come back to back may arrive in one read.
    std::vector<std::uint8_t> pending;
    std::optional<ResponseBuffer> r = readFrom(ctx, pending, limitMs, keep, {});
    while (r && !isAnswer(*r)) {
        // Another answer following at once shows this one belonged to an earlier request.
        if (pending.empty() && !answerFollows(ctx)) {
            return r;  // judged as the answer, with the usual message
        }
        const std::uint32_t elapsed = elapsedSince(start, ctx.clock.now());
        if (elapsed > limitMs) {
            return std::nullopt;
        }
        r = readFrom(ctx, pending, limitMs - elapsed, keep, {});
    }
    return r;
}

void dropLateAnswer(LinkContext& ctx, std::uint32_t timedOutAt) {
    std::uint8_t arrived[kReadChunk];
    bool ended = false;
    for (;;) {
        int got = ctx.port.read(arrived, static_cast<int>(sizeof arrived));
        if (got < 0) {
            return;
        }
        const std::uint32_t elapsed = elapsedSince(timedOutAt, ctx.clock.now());
        if (elapsed >= kLateAnswerLimit) {
            return;
        }
        if (got > 0) {
            // The EOT looks for what may still wait behind it at once; anything else here is
            // only dropped, and a line that keeps talking is waited on, not spun on.
            const bool eot = std::find(arrived, arrived + got, kEot) != arrived + got;
            if (!eot) {
                pauseForDropped(ctx, kLateAnswerLimit - elapsed);
            }
            ended = ended || eot;
            continue;
        }
        if (ended) {
            return;
        }
        ctx.port.waitReadable(static_cast<int>(std::min(kWaitSlice, kLateAnswerLimit - elapsed)));
        ctx.keepPainted();
    }
}

bool checkShortAck(Ui& ui, const ResponseBuffer& r, char letter) {
    const std::uint8_t echo = r.at(1);
    if (letter == 'z' && echo != 'z' && echo != 'Z') {
        showInformation(ui, "'Z(z)': no response!!", "Response ACK");
        return false;
    }
    if (letter == 'y' && echo != 'y' && echo != 'Y') {
        showInformation(ui, "'Y(y)': No response!!", "Response ACK");
        return false;
    }
    if (decodeHexPair(r.at(2), r.at(3)) != echo) {
        showInformation(ui, "BCC isn't coincident!!", "Response ACK");
        return false;
    }
    if (r.at(4) != kEot) {
        showInformation(ui, "EOT : No response!!", "Response ACK");
        return false;
    }
    return true;
}

// Returns string literals, so the view stays valid after `r` is gone. The EOT at position 5
// matters only when no code matched: a listed code gives its own text either way.
std::string_view negativeMessage(const ResponseBuffer& r, NakTable table) {
    const std::uint8_t code = decodeHexPair(r.at(1), r.at(2));
    switch (code) {
        case 0x01:
            return "Error Message 0x01 occured ";
        case 0x02:
            return "Error Message 0x02 occured ";
        case 0x03:
            return "Error Message 0x03 occured ";
        case 0xDC:
            return "Invalid Slot Number!";
        default:
            break;
    }
    // For the other table these codes fall through to the general text: 0x4A gives "No Response!"
    // with Full, but otherwise "NAK occured !!" when the EOT is in place.
    if (table == NakTable::Full) {
        switch (code) {
            case 0x49:
                return "Tarn is not in flash mode!";
            case 0x4A:
                return "No Response!";
            case 0x4B:
                return "Tarn is not in online mode!";
            default:
                break;
        }
    }
    return r.at(5) == kEot ? "NAK occured !!" : "EOT : No response !!";
}

std::optional<std::uint8_t> negativeCode(const ResponseBuffer& response) {
    if (response.at(0) != kNak) {
        return std::nullopt;
    }
    return decodeHexPair(response.at(1), response.at(2));
}

bool reportNegative(Ui& ui, const ResponseBuffer& r) {
    if (r.at(0) != kNak) {
        showInformation(ui, "Unknown Response !!", "Response Error");
        return false;
    }
    showInformation(ui, negativeMessage(r, NakTable::Full), "Response NAK");
    return false;
}

bool judgeShortResponse(Ui& ui, const ResponseBuffer& response, char letter) {
    if (response.at(0) != kAck) {
        return reportNegative(ui, response);
    }
    return checkShortAck(ui, response, letter);
}

void reportTimeOut(LinkContext& ctx, std::string_view text) {
    ctx.timedOut = true;
    const std::uint32_t timedOutAt = ctx.clock.now();
    std::string message(text);
    if (std::string why = ctx.port.lineFailure(); !why.empty()) {
        message += "\n" + why;
    } else {
        std::string device = ctx.port.deviceName();
        message += "\n" + (device.empty() ? std::string() : device + ": ") +
                   "the module did not answer in time";
    }
    showInformation(ctx.ui, message, "No Response");
    dropLateAnswer(ctx, timedOutAt);
}

}  // namespace tarn
