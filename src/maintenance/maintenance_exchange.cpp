#include "maintenance/maintenance_exchange.h"

#include <algorithm>

#include "link/area_codes.h"
#include "link/data_response.h"
#include "link/link_codec.h"
#include "link/link_context.h"
#include "link/response.h"
#include "link/working_dialog_guard.h"
#include "maintenance/maintenance_request.h"
#include "seams/user_seam.h"

namespace tarn {

bool sendMaintenanceBlocks(LinkContext& ctx, int slot, std::string_view area,
                           std::span<const std::uint8_t> bytes, WorkingDisplay working) {
    ExchangeGuard guard(ctx);
    if (!guard || bytes.empty() || bytes.size() > kMaintenanceMaxSend) {
        return false;
    }
    // Differs from the block send: the working dialog only when the caller asks for it.
    WorkingDialogGuard dialog(ctx.ui, "Sending", "Sending Data......",
                              working == WorkingDisplay::Shown);
    // Differs: the expected total for the rate is the caller's count.
    const std::size_t expected = bytes.size();
    std::size_t sent = 0;
    int sequence = 0;
    while (sent < bytes.size()) {
        ctx.serveMessages();
        const std::size_t remaining = bytes.size() - sent;
        const std::size_t n = std::min<std::size_t>(kMaxBlockBytes, remaining);
        const bool more = remaining > static_cast<std::size_t>(kMaxBlockBytes);
        const auto block = bytes.subspan(sent, n);
        if (dialog.cancelled()) {
            sendRequestFrame(ctx.port, blockWriteBody(transferCancelCode(area), slot, area, more,
                                                      sequence, block));
            return false;
        }
        sendRequestFrame(ctx.port,
                         blockWriteBody(kRequestBlockWrite, slot, area, more, sequence, block));
        sequence = nextSequence(sequence);
        sent += n;
        dialog.showRate(sent, expected);

        // Differs: the module may take 15000 ms to acknowledge a maintenance frame.
        auto response = readResponse(ctx, kMaintenanceSendLimit, kShortKeep);
        if (!response) {
            reportTimeOut(ctx);
            return false;
        }
        if (const std::optional<std::uint8_t> code = negativeCode(*response)) {
            ctx.lastNegative = code;
        }
        if (!judgeShortResponse(ctx.ui, *response, 'z')) {
            return false;
        }
    }
    return true;
}

MaintenanceReply receiveMaintenanceReply(LinkContext& ctx, int slot, std::string_view area,
                                         std::span<std::uint8_t> reply) {
    const MaintenanceReply failed{ReplyOutcome::Failed, 0};
    ExchangeGuard guard(ctx);
    if (!guard) {
        return failed;
    }
    WorkingDialogGuard dialog(ctx.ui, "Receiving", "Receiving Data......");
    // Differs from the block receive: the expected total is the first response's block length
    // (no image length inside the data); the basic-parameter areas keep their fixed 30.
    const bool fixedTotal = isBasicArea(area);
    std::size_t expected = fixedTotal ? kBasicBlockSize : 0;
    std::size_t received = 0;
    std::size_t stored = 0;
    bool first = true;
    int sequence = 0;
    for (;;) {
        ctx.serveMessages();
        if (dialog.cancelled()) {
            sendRequestFrame(ctx.port,
                             blockReadBody(transferCancelCode(area), slot, area, sequence));
            return {ReplyOutcome::Cancelled, 0};
        }
        sendRequestFrame(ctx.port, blockReadBody(kRequestBlockRead, slot, area, sequence));
        sequence = nextSequence(sequence);

        // Differs: up to 256 characters are kept.
        auto response = readResponse(ctx, kLinkTimeLimit, kMaintenanceReplyKeep);
        if (!response) {
            reportTimeOut(ctx);
            return failed;
        }
        const ResponseBuffer& r = *response;
        // Differs: the whole negative-acknowledgement table, and its own caption for a
        // response that is neither.
        if (r.at(0) == kNak) {
            ctx.lastNegative = negativeCode(r);
            reportNegative(ctx.ui, r);
            return failed;
        }
        if (r.at(0) != kAck) {
            showInformation(ctx.ui, "Unknown Response", "Response Error");
            return failed;
        }
        const DataResponse data = decodeDataResponse(r);
        for (std::uint8_t byte : data.data) {
            if (stored < reply.size()) {
                reply[stored++] = byte;
            }
        }
        received += data.length;
        if (first && !fixedTotal) {
            expected = data.length;
        }
        first = false;
        // Goes past 100 when the reply spans several responses.
        dialog.showRate(received, expected);

        // A BCC that lies beyond the kept characters cannot be checked: the response was cut
        // short or announced more than it carried.
        if (!data.reachesBcc || !data.bccMatches) {
            showInformation(ctx.ui, "BCC is incorrect. ", "Response Error");
            return failed;
        }
        if (!data.more) {
            // A first block of no bytes leaves nothing expected: a reply without data.
            return {expected == 0 ? ReplyOutcome::Empty : ReplyOutcome::Received, expected};
        }
    }
}

bool sendMaintenanceRequest(LinkContext& ctx, int slot, const MaintenanceRequest& request,
                            WorkingDisplay working) {
    return sendMaintenanceBlocks(ctx, slot, kMaintenanceRequestArea, request.bytes(), working);
}

}  // namespace tarn
