#include "link/port_opening.h"

#include <string>

#include "link/link_context.h"

namespace tarn {

namespace {

constexpr std::string_view kCaption = "Communication Error";

// Whatever close() says after a failed step, the port counts as closed.
bool closeAndFail(LinkContext& ctx, std::string_view text) {
    showWarning(ctx.ui, text, kCaption);
    ctx.port.close();
    return false;
}

}  // namespace

bool openLinkPort(LinkContext& ctx, const PortOpening& opening) {
    if (!ctx.port.open(opening.portName, opening.receiveQueue, opening.transmitQueue)) {
        // The second line tells the user which device was tried and why it failed.
        std::string text(opening.cantOpenText);
        if (std::string why = ctx.port.openFailure(); !why.empty()) {
            text += "\n" + why;
        }
        return closeAndFail(ctx, text);
    }
    if (!opening.settings) {
        return closeAndFail(ctx, "DCB Error");
    }
    if (!ctx.port.applySettings(*opening.settings)) {
        // A device server may say which setting it did not take.
        std::string text = "SET COMM STATE Error";
        if (std::string why = ctx.port.settingsFailure(); !why.empty()) {
            text += "\n" + why;
        }
        return closeAndFail(ctx, text);
    }
    const bool transmitFlushed = ctx.port.flush(Queue::Transmit);
    if (!transmitFlushed || !ctx.port.flush(Queue::Receive)) {
        return closeAndFail(ctx, "System Error");
    }
    return true;
}

}  // namespace tarn
