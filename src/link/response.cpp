/*
 * Collects the module's answers from the port and judges them, showing a message for whatever is
 * not a good acknowledgement. readResponse gathers characters up to the EOT; judgeShortResponse
 * then sends an ACK to checkShortAck and anything else to reportNegative. When no answer came,
 * reportTimeOut tells the user why and then has dropLateAnswer clear what still trickles in. Both
 * read loops use the context's clock for their limits and keep the window painted between waits.
 */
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

void info(Ui& ui, std::string_view text, std::string_view caption) {
    ui.showMessage(text, caption, Icon::Information, Buttons::Ok);
}

}  // namespace

// Shows no message itself: nullopt stands for both a passed limit and a failed read. The limit
// covers the whole response, counted from this call, not the gap between characters.
std::optional<ResponseBuffer> readResponse(LinkContext& ctx, std::uint32_t limitMs,
                                           std::size_t keep, ReadOptions options) {
    ResponseBuffer buffer;
    buffer.chars.reserve(keep);
    const std::uint32_t start = ctx.clock.now();
    // Any value other than the EOT will do; it only lets the loop start.
    std::uint8_t last = '0';
    std::uint8_t arrived[kReadChunk];
    while (last != kEot) {
        // Whatever has arrived, with one call; characters after the EOT are no part of this
        // response (the next request drops them).
        int got = ctx.port.read(arrived, static_cast<int>(sizeof arrived));
        for (int i = 0; i < got && last != kEot; ++i) {
            // Characters beyond `keep` are dropped but still pass through `last`, so an overlong
            // response is read to its EOT and comes back shortened.
            if (buffer.chars.size() < keep) {
                buffer.chars.push_back(arrived[i]);
            }
            last = arrived[i];
        }
        if (got == 0 && options.clearErrorWhenIdle) {
            ctx.port.takeError();
        }
        const std::uint32_t now = ctx.clock.now();
        // Checked before the loop tests for the EOT, so a response whose last characters are read
        // after the limit still counts as timed out.
        if (hasRunOut(start, now, limitMs) || got < 0) {
            return std::nullopt;
        }
        const std::uint32_t elapsed = elapsedSince(start, now);
        if (got == 0) {
            // Wait for the next character, at most until just past the limit.
            std::uint32_t slice = std::min(kWaitSlice, limitMs - elapsed + 1);
            ctx.port.waitReadable(static_cast<int>(slice));
            ctx.keepPainted();
        }
    }
    return buffer;
}

// Drains the port until an EOT has been seen and the queue is empty, or until kLateAnswerLimit has
// passed since `timedOutAt`. A read error ends it at once.
void dropLateAnswer(LinkContext& ctx, std::uint32_t timedOutAt) {
    std::uint8_t arrived[kReadChunk];
    bool ended = false;
    for (;;) {
        int got = ctx.port.read(arrived, static_cast<int>(sizeof arrived));
        if (got < 0) {
            return;
        }
        if (got > 0) {
            // Stays true once an EOT was found; reading goes on so that characters queued behind
            // it are dropped too.
            ended = ended || std::find(arrived, arrived + got, kEot) != arrived + got;
            continue;
        }
        std::uint32_t elapsed = elapsedSince(timedOutAt, ctx.clock.now());
        if (ended || elapsed >= kLateAnswerLimit) {
            return;
        }
        // The subtraction can't wrap, since the check above has returned for every `elapsed` at or
        // over the limit.
        ctx.port.waitReadable(static_cast<int>(std::min(kWaitSlice, kLateAnswerLimit - elapsed)));
        ctx.keepPainted();
    }
}

// Expects ACK, echoed letter, BCC pair, EOT at positions 0 to 4, and reports only the first
// mismatch. The echo is compared for 'z' and 'y' only, in either case.
bool checkShortAck(Ui& ui, const ResponseBuffer& r, char letter) {
    const std::uint8_t echo = r.at(1);
    if (letter == 'z' && echo != 'z' && echo != 'Z') {
        info(ui, "'Z(z)': no response!!", "Response ACK");
        return false;
    }
    if (letter == 'y' && echo != 'y' && echo != 'Y') {
        info(ui, "'Y(y)': No response!!", "Response ACK");
        return false;
    }
    // The sum over a single character is the character itself, so the pair must decode to the
    // echo: 'z' is 0x7A and needs "7A", while 'Z' needs "5A".
    if (decodeHexPair(r.at(2), r.at(3)) != echo) {
        info(ui, "BCC isn't coincident!!", "Response ACK");
        return false;
    }
    if (r.at(4) != kEot) {
        info(ui, "EOT : No response!!", "Response ACK");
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

// Returns false on both paths, so judgeShortResponse can hand the result straight on as its own.
bool reportNegative(Ui& ui, const ResponseBuffer& r) {
    if (r.at(0) != kNak) {
        info(ui, "Unknown Response !!", "Response Error");
        return false;
    }
    info(ui, negativeMessage(r, NakTable::Full), "Response NAK");
    return false;
}

bool judgeShortResponse(Ui& ui, const ResponseBuffer& response, char letter) {
    if (response.at(0) != kAck) {
        return reportNegative(ui, response);
    }
    return checkShortAck(ui, response, letter);
}

void reportTimeOut(LinkContext& ctx, std::string_view text) {
    // Taken before the message is shown, so the time the user spends reading it counts towards the
    // late answer's limit.
    const std::uint32_t timedOutAt = ctx.clock.now();
    std::string message(text);
    // A line failure replaces the general reason. Otherwise the device name, when there is one,
    // goes in front of "the module did not answer in time".
    if (std::string why = ctx.port.lineFailure(); !why.empty()) {
        message += "\n" + why;
    } else {
        std::string device = ctx.port.deviceName();
        message += "\n" + (device.empty() ? std::string() : device + ": ") +
                   "the module did not answer in time";
    }
    info(ctx.ui, message, "No Response");
    dropLateAnswer(ctx, timedOutAt);
}

}  // namespace tarn
