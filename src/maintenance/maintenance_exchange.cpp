#include "maintenance/maintenance_exchange.h"

#include <algorithm>

#include "link/block_transfer.h"
#include "link/link_codec.h"
#include "link/link_context.h"
#include "link/response.h"
#include "maintenance/maintenance_request.h"
#include "seams/user_seam.h"

namespace tarn {

namespace {

void info(Ui& ui, std::string_view text, std::string_view caption) {
    ui.showMessage(text, caption, Icon::Information, Buttons::Ok);
}

// Opens the working dialog when asked and closes it on every way out, unless its Cancel
// button closed it already.
class WorkingScope {
  public:
    WorkingScope(Ui& ui, bool shown, std::string_view caption, std::string_view text,
                 bool& cancelFlag)
        : ui_(ui), shown_(shown), cancelFlag_(cancelFlag) {
        if (shown_) {
            ui_.openWorking(caption, text, cancelFlag);
        }
    }
    ~WorkingScope() {
        if (shown_ && !cancelFlag_) {
            ui_.closeWorking();
        }
    }
    WorkingScope(const WorkingScope&) = delete;
    WorkingScope& operator=(const WorkingScope&) = delete;

    void showRate(std::size_t done, std::size_t expected) {
        if (shown_) {
            ui_.setWorkingRate(transferRate(static_cast<std::uint32_t>(done),
                                            static_cast<std::uint32_t>(expected)));
        }
    }

  private:
    Ui& ui_;
    bool shown_;
    const bool& cancelFlag_;
};

}  // namespace

bool sendMaintenanceBlocks(LinkContext& ctx, int slot, std::string_view area,
                           std::span<const std::uint8_t> bytes, WorkingDialog working) {
    ExchangeGuard guard(ctx);
    if (!guard || bytes.empty() || bytes.size() > kMaintenanceMaxSend) {
        return false;
    }
    bool cancelled = false;
    // Differs from the block send: the working dialog only when the caller asks for it.
    WorkingScope dialog(ctx.ui, working == WorkingDialog::Shown, "Sending", "Sending Data......",
                        cancelled);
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
        if (cancelled) {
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
        if (!judgeShortResponse(ctx.ui, *response, 'z')) {
            return false;
        }
    }
    return true;
}

std::size_t receiveMaintenanceReply(LinkContext& ctx, int slot, std::string_view area,
                                    std::span<std::uint8_t> reply) {
    ExchangeGuard guard(ctx);
    if (!guard) {
        return 0;
    }
    bool cancelled = false;
    WorkingScope dialog(ctx.ui, true, "Receiving", "Receiving Data......", cancelled);
    // Differs from the block receive: the expected total is the first response's block length
    // (no image length inside the data); the basic-parameter areas keep their fixed 30.
    const bool fixedTotal = isBasicArea(area);
    std::size_t expected = fixedTotal ? kBasicParameterTotal : 0;
    std::size_t received = 0;
    std::size_t stored = 0;
    bool first = true;
    int sequence = 0;
    for (;;) {
        ctx.serveMessages();
        if (cancelled) {
            sendRequestFrame(ctx.port,
                             blockReadBody(transferCancelCode(area), slot, area, sequence));
            return 0;
        }
        sendRequestFrame(ctx.port, blockReadBody(kRequestBlockRead, slot, area, sequence));
        sequence = nextSequence(sequence);

        // Differs: up to 256 characters are kept.
        auto response = readResponse(ctx, kLinkTimeLimit, kMaintenanceReplyKeep);
        if (!response) {
            reportTimeOut(ctx);
            return 0;
        }
        const ResponseBuffer& r = *response;
        // Differs: the whole negative-acknowledgement table, and its own caption for a
        // response that is neither.
        if (r.at(0) == kNak) {
            reportNegative(ctx.ui, r);
            return 0;
        }
        if (r.at(0) != kAck) {
            info(ctx.ui, "Unknown Response", "Response Error");
            return 0;
        }
        const std::uint8_t flag = decodeHexPair(r.at(2), r.at(3));
        const std::size_t n = decodeLengthPair(r.at(6), r.at(7));
        for (std::size_t k = 0; k < n; ++k) {
            const std::uint8_t byte = decodeHexPair(r.at(8 + 2 * k), r.at(9 + 2 * k));
            if (stored < reply.size()) {
                reply[stored++] = byte;
            }
        }
        received += n;
        if (first && !fixedTotal) {
            expected = n;
        }
        first = false;
        // Goes past 100 when the reply spans several responses.
        dialog.showRate(received, expected);

        // A BCC that lies beyond the kept characters cannot be checked: the response was cut
        // short or announced more than it carried.
        const bool bccKept = r.size() >= 2 * n + 10;
        std::uint8_t sum = 0;
        for (std::size_t pos = 1; pos <= 2 * n + 7; ++pos) {
            sum = static_cast<std::uint8_t>(sum + r.at(pos));
        }
        if (!bccKept || sum != decodeHexPair(r.at(2 * n + 8), r.at(2 * n + 9))) {
            info(ctx.ui, "BCC is incorrect. ", "Response Error");
            return 0;
        }
        if (flag == 0) {
            return expected;
        }
    }
}

bool sendMaintenanceRequest(LinkContext& ctx, int slot, const MaintenanceRequest& request,
                            WorkingDialog working) {
    return sendMaintenanceBlocks(ctx, slot, kMaintenanceRequestArea, request.bytes(), working);
}

}  // namespace tarn
