#include "link/connection.h"

#include <string>

#include "link/link_codec.h"
#include "link/link_context.h"
#include "link/port_opening.h"
#include "link/response.h"
#include "serial/com_port.h"
#include "serial/line_settings.h"

namespace tarn {

namespace {

// Closing after a failed connect: whatever close() says, the link counts as closed.
bool closeAndFail(LinkContext& ctx) {
    ctx.port.close();
    return false;
}

}  // namespace

bool selectCpu(LinkContext& ctx, int cpuMode) {
    ExchangeGuard guard(ctx);
    if (!guard) {
        return false;
    }
    sendRequestFrame(ctx.port, cpuSelectBody(cpuMode == 1 ? CpuChoice::A : CpuChoice::B));
    auto r = readAnswerAmongStrays(ctx, kLinkTimeLimit, kShortKeep, [](const ResponseBuffer& a) {
        return a.at(0) == kAck && a.at(1) == 'v';
    });
    if (!r) {
        reportTimeOut(ctx);
        return false;
    }
    if (r->at(0) == kAck && r->at(1) == 'v') {
        return true;
    }
    return reportNegative(ctx.ui, *r);
}

bool greetModule(LinkContext& ctx, char which) {
    ExchangeGuard guard(ctx);
    if (!guard) {
        return false;
    }
    const bool leaving = which == 'D';
    if (leaving) {
        ctx.port.takeError();
        ctx.port.flush(Queue::Receive);  // a failure here does not stop the goodbye
    }
    sendRequestFrame(ctx.port, connectionBody(which));
    // A program that ended mid-exchange may have left a request the module answers only
    // now: at Connect such answers are dropped. (The goodbye follows this program's own
    // exchanges, whose late answers are dropped where they time out.)
    auto r = leaving ? readResponse(ctx, kLinkTimeLimit, kShortKeep, {.clearErrorWhenIdle = true})
                     : readAnswerAmongStrays(
                           ctx, kLinkTimeLimit, kShortKeep, [](const ResponseBuffer& a) {
                               return a.at(0) == kAck && (a.at(1) == 'y' || a.at(1) == 'Y');
                           });
    if (!r) {
        reportTimeOut(ctx);
        return false;
    }
    return judgeShortResponse(ctx.ui, *r, 'y');
}

bool connectLink(LinkContext& ctx, int comPort, int& cpuMode) {
    ExchangeGuard guard(ctx);
    if (!guard) {
        return false;
    }
    if (!ctx.port.isOpen() &&
        !openLinkPort(ctx, {comPortName(comPort), kLinkReceiveQueue, kLinkTransmitQueue,
                            linkLineSettings(comPort), "Can't open port"})) {
        return false;
    }
    if (cpuMode != 0) {
        if (!ctx.ui.chooseCpu(cpuMode)) {
            return closeAndFail(ctx);
        }
        if (!selectCpu(ctx, cpuMode)) {
            return closeAndFail(ctx);
        }
    }
    if (!greetModule(ctx, 'C')) {
        return closeAndFail(ctx);
    }
    ctx.ui.showMessage("Connection is completed.", "Connect", Icon::Information, Buttons::Ok);
    return true;
}

bool disconnectLink(LinkContext& ctx) {
    ExchangeGuard guard(ctx);
    if (!guard) {
        return false;
    }
    // A device that is gone has said so once already; nothing can greet it.
    const bool greeted = ctx.port.lineFailure().empty() && greetModule(ctx, 'D');
    // Each step runs only when the one before it worked; the port then stays open.
    if (ctx.port.disableNotifications() && ctx.port.dropDtr()) {
        ctx.port.close();
    }
    if (greeted) {
        ctx.ui.showMessage("Disconnection is completed.", "Disconnect", Icon::Information,
                           Buttons::Ok);
    } else {
        ctx.ui.showMessage("Disconnection is not completed.", "Disconnct", Icon::Warning,
                           Buttons::Ok);
    }
    // The message above tells only how the greeting went. The result also asks the port, because
    // closing may have been skipped or may have failed.
    return greeted && !ctx.port.isOpen();
}

}  // namespace tarn
