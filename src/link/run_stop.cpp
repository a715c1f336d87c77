/*
 * Starts or stops one side of a slot with a single short exchange: take the guard, ask, send one
 * frame, then read and judge the answer. A stop can skip its question, and it tells a refusal from
 * an unclear answer so that a caller knows whether the side may have stopped.
 */
#include "link/run_stop.h"

#include <string>

#include "link/link_codec.h"
#include "link/link_context.h"
#include "link/response.h"

namespace tarn {

namespace {

// For example, "start" with slot 5 and channel 232 gives "Do you start the communication with
// rs232 port in link 5?".
std::string sideQuestion(const char* verb, int slot, int channel) {
    return std::string("Do you ") + verb + " the communication with rs" + std::to_string(channel) +
           " port in link " + std::to_string(slot) + "?";
}

}  // namespace

Question runQuestion(int slot, int channel) {
    return {sideQuestion("start", slot, channel), "Start"};
}

Question stopQuestion(int slot, int channel) {
    return {sideQuestion("stop", slot, channel), "Stop"};
}

bool runChannel(LinkContext& ctx, int slot, int channel) {
    // Taken before the question, so a refused guard returns without asking.
    ExchangeGuard guard(ctx);
    if (!guard || !ask(ctx.ui, runQuestion(slot, channel))) {
        return false;
    }
    sendRequestFrame(ctx.port, runBody(slot, channel));
    auto r = readResponse(ctx, kLinkTimeLimit, kShortKeep);
    if (!r) {
        reportTimeOut(ctx);
        return false;
    }
    if (!judgeShortResponse(ctx.ui, *r, 'z')) {
        return false;
    }
    ctx.ui.showMessage("OK !!", "Start", Icon::Information, Buttons::Ok);
    return true;
}

StopResult stopChannelResult(LinkContext& ctx, int slot, int channel, bool ask) {
    ExchangeGuard guard(ctx);
    if (!guard) {
        return StopResult::NotSent;
    }
    // The parameter `ask` hides the function of that name, hence the qualifier.
    if (ask && !tarn::ask(ctx.ui, stopQuestion(slot, channel))) {
        return StopResult::NotSent;
    }
    sendRequestFrame(ctx.port, stopBody(slot, channel));
    auto r = readResponse(ctx, kLinkTimeLimit, kShortKeep);
    if (!r) {
        reportTimeOut(ctx, "Time Out Error");
        return StopResult::Unanswered;
    }
    if (!judgeShortResponse(ctx.ui, *r, 'z')) {
        // Only a NAK proves refusal; an ACK that fails its checks leaves the side's state unknown.
        return r->at(0) == kNak ? StopResult::Refused : StopResult::Unanswered;
    }
    if (ask) {
        ctx.ui.showMessage("OK !!", "Stop", Icon::Information, Buttons::Ok);
    }
    return StopResult::Stopped;
}

bool stopChannel(LinkContext& ctx, int slot, int channel, bool ask) {
    return stopChannelResult(ctx, slot, channel, ask) == StopResult::Stopped;
}

}  // namespace tarn
