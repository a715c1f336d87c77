/*
 * Moves basic parameters or frame data over the link in sequence-numbered blocks, waiting for the
 * answer to one block before sending the next request. Both directions first take an ExchangeGuard
 * and give false at once when it is not granted; a cancel, a time-out or a bad answer also ends
 * the transfer with false. Received blocks gather in a local buffer that is unpacked into the
 * working document only after the last one, so a transfer that stops early leaves the document as
 * it was.
 */
#include "link/block_transfer.h"

#include <algorithm>
#include <new>
#include <vector>

#include "document/frame_document.h"
#include "document/frame_unpack.h"
#include "link/area_codes.h"
#include "link/data_response.h"
#include "link/link_codec.h"
#include "link/link_context.h"
#include "link/response.h"
#include "link/working_dialog_guard.h"

namespace tarn {

namespace {

// The received data buffer holds at most one frame document.
constexpr std::size_t kReceiveCapacity = kDocumentSize;

void reportInvalid(Ui& ui) {
    showInformation(ui, "Receive data is invalid.", "Communication Error");
}

}  // namespace

std::uint32_t expectedSendTotal(std::string_view area, const FrameDocument& working) {
    return isBasicArea(area) ? kBasicBlockSize : working.imageLength();
}

// The expected total only feeds the rate display. The loop runs on the bytes themselves, so once
// the guard is held an empty span sends nothing and gives true.
bool sendBlocks(LinkContext& ctx, int slot, std::string_view area,
                std::span<const std::uint8_t> bytes, std::uint32_t expectedTotal) {
    ExchangeGuard guard(ctx);
    if (!guard) {
        return false;
    }
    WorkingDialogGuard dialog(ctx.ui, "Sending", "Sending Data......");
    std::size_t position = 0;
    std::uint32_t sent = 0;
    int sequence = 0;
    while (position < bytes.size()) {
        ctx.serveMessages();
        const std::size_t remaining = bytes.size() - position;
        const std::size_t n = std::min<std::size_t>(kMaxBlockBytes, remaining);
        // After a cancel this block still goes out, but under the area's cancel code, and the
        // function then returns without waiting for an answer.
        const char code = dialog.cancelled() ? transferCancelCode(area) : kRequestBlockWrite;
        // The flag tells whether another block follows: it is false when exactly kMaxBlockBytes
        // remain, since this block takes them all.
        sendRequestFrame(ctx.port, blockWriteBody(code, slot, area, remaining > kMaxBlockBytes,
                                                  sequence, bytes.subspan(position, n)));
        sequence = nextSequence(sequence);
        position += n;
        sent += static_cast<std::uint32_t>(n);
        if (dialog.cancelled()) {
            return false;
        }
        dialog.showRate(sent, expectedTotal);
        auto r = readResponse(ctx, kLinkTimeLimit, kShortKeep);
        if (!r) {
            reportTimeOut(ctx);
            return false;
        }
        if (!judgeShortResponse(ctx.ui, *r, 'z')) {
            return false;
        }
    }
    return true;
}

bool receiveBlocks(LinkContext& ctx, FrameDocument& working, int slot, std::string_view area) {
    ExchangeGuard guard(ctx);
    if (!guard) {
        return false;
    }
    std::vector<std::uint8_t> received;
    try {
        // Reserving the full size up front reports a lack of memory before any request goes out;
        // the length check in the loop keeps later inserts within it.
        received.reserve(kReceiveCapacity);
    } catch (const std::bad_alloc&) {
        ctx.ui.showMessage("Insufficient Memory.", "System Error", Icon::Information, Buttons::Ok);
        return false;
    }
    const bool basic = isBasicArea(area);
    {
        WorkingDialogGuard dialog(ctx.ui, "Receiving", "Receiving Data......");
        std::uint32_t expected = basic ? kBasicBlockSize : 0;
        int sequence = 0;
        bool more = true;
        while (more) {
            ctx.serveMessages();
            const char code = dialog.cancelled() ? transferCancelCode(area) : kRequestBlockRead;
            sendRequestFrame(ctx.port, blockReadBody(code, slot, area, sequence));
            sequence = nextSequence(sequence);
            if (dialog.cancelled()) {
                return false;
            }
            auto r = readResponse(ctx, kLinkTimeLimit, kDataKeep);
            if (!r) {
                reportTimeOut(ctx);
                return false;
            }
            if (r->at(0) == kNak) {
                showInformation(ctx.ui, negativeMessage(*r, NakTable::BlockReceive),
                                "Response NAK");
                return false;
            }
            if (r->at(0) != kAck) {
                showInformation(ctx.ui, "Unknown Response", "Communication Error");
                return false;
            }
            const DataResponse data = decodeDataResponse(*r);
            more = data.more;
            // Not more than one response can carry, all of it kept up to the EOT, and room
            // for it in the received data.
            if (data.length > static_cast<std::size_t>(kMaxBlockBytes) || !data.reachesEot ||
                received.size() + data.length > kReceiveCapacity) {
                reportInvalid(ctx.ui);
                return false;
            }
            // Has to be read before the insert, which puts data into the buffer.
            const bool first = received.empty();
            received.insert(received.end(), data.data.begin(), data.data.end());
            if (!basic && first) {
                // The image's imageLength; a first block of one byte gives no word.
                expected = received.size() >= 2 ? readU16le(received.data()) : 0;
            }
            dialog.showRate(received.size(), expected);
            // The block is already in the buffer here, but a mismatch drops the whole buffer with
            // the return.
            if (!data.bccMatches) {
                showInformation(ctx.ui, "BCC is incorrect. ", "Communication Error");
                return false;
            }
        }
    }
    // Runs outside the inner scope, so the dialog guard has already ended when the data is
    // unpacked or reported invalid.
    const bool unpacked =
        basic ? unpackBasicParameters(working, received) : unpackFrameData(working, received);
    if (!unpacked) {
        reportInvalid(ctx.ui);
        return false;
    }
    return true;
}

}  // namespace tarn
