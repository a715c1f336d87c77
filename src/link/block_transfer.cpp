#include "link/block_transfer.h"

#include <algorithm>
#include <new>
#include <vector>

#include "document/frame_document.h"
#include "document/frame_unpack.h"
#include "link/link_codec.h"
#include "link/link_context.h"
#include "link/response.h"

namespace tarn {

namespace {

// The received data buffer holds at most one frame document.
constexpr std::size_t kReceiveCapacity = kDocumentSize;

void info(Ui& ui, std::string_view text, std::string_view caption) {
    ui.showMessage(text, caption, Icon::Information, Buttons::Ok);
}

// Opens the working dialog and closes it on every way out, unless Cancel closed it already.
class WorkingDialog {
  public:
    WorkingDialog(Ui& ui, std::string_view caption, std::string_view text) : ui_(ui) {
        ui_.openWorking(caption, text, cancel);
    }
    ~WorkingDialog() {
        if (!cancel) {
            ui_.closeWorking();
        }
    }
    WorkingDialog(const WorkingDialog&) = delete;
    WorkingDialog& operator=(const WorkingDialog&) = delete;

    bool cancel = false;

  private:
    Ui& ui_;
};

void reportInvalid(Ui& ui) {
    info(ui, "Receive data is invalid.", "Communication Error");
}

}  // namespace

bool isBasicArea(std::string_view area) {
    return area == "11" || area == "33";
}

int transferRate(std::uint32_t done, std::uint32_t expected) {
    if (expected == 0) {
        return 100;
    }
    return static_cast<int>(static_cast<std::uint64_t>(done) * 100 / expected);
}

std::uint32_t expectedSendTotal(std::string_view area, const FrameDocument& working) {
    return isBasicArea(area) ? kBasicParameterTotal : working.imageLength();
}

bool sendBlocks(LinkContext& ctx, int slot, std::string_view area,
                std::span<const std::uint8_t> bytes, std::uint32_t expectedTotal) {
    ExchangeGuard guard(ctx);
    if (!guard) {
        return false;
    }
    WorkingDialog dialog(ctx.ui, "Sending", "Sending Data......");
    std::size_t position = 0;
    std::uint32_t sent = 0;
    int sequence = 0;
    while (position < bytes.size()) {
        ctx.serveMessages();
        const std::size_t remaining = bytes.size() - position;
        const std::size_t n = std::min<std::size_t>(kMaxBlockBytes, remaining);
        const char code = dialog.cancel ? transferCancelCode(area) : kRequestBlockWrite;
        sendRequestFrame(ctx.port, blockWriteBody(code, slot, area, remaining > kMaxBlockBytes,
                                                  sequence, bytes.subspan(position, n)));
        sequence = nextSequence(sequence);
        position += n;
        sent += static_cast<std::uint32_t>(n);
        if (dialog.cancel) {
            return false;
        }
        ctx.ui.setWorkingRate(transferRate(sent, expectedTotal));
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
        received.reserve(kReceiveCapacity);
    } catch (const std::bad_alloc&) {
        ctx.ui.showMessage("Insufficient Memory.", "System Error", Icon::Information, Buttons::Ok);
        return false;
    }
    const bool basic = isBasicArea(area);
    {
        WorkingDialog dialog(ctx.ui, "Receiving", "Receiving Data......");
        std::uint32_t expected = basic ? kBasicParameterTotal : 0;
        int sequence = 0;
        bool more = true;
        while (more) {
            ctx.serveMessages();
            const char code = dialog.cancel ? transferCancelCode(area) : kRequestBlockRead;
            sendRequestFrame(ctx.port, blockReadBody(code, slot, area, sequence));
            sequence = nextSequence(sequence);
            if (dialog.cancel) {
                return false;
            }
            auto r = readResponse(ctx, kLinkTimeLimit, kDataKeep);
            if (!r) {
                reportTimeOut(ctx);
                return false;
            }
            if (r->at(0) == kNak) {
                info(ctx.ui, negativeMessage(*r, NakTable::BlockReceive), "Response NAK");
                return false;
            }
            if (r->at(0) != kAck) {
                info(ctx.ui, "Unknown Response", "Communication Error");
                return false;
            }
            more = decodeHexPair(r->at(2), r->at(3)) != 0;
            const std::size_t n = decodeLengthPair(r->at(6), r->at(7));
            // ACK, echo, 6 field characters, 2n data, BCC pair, EOT.
            const bool complete = r->size() >= 2 * n + 11;
            if (n > static_cast<std::size_t>(kMaxBlockBytes) || !complete ||
                received.size() + n > kReceiveCapacity) {
                reportInvalid(ctx.ui);
                return false;
            }
            const bool first = received.empty();
            for (std::size_t k = 0; k < n; ++k) {
                received.push_back(decodeHexPair(r->at(8 + 2 * k), r->at(9 + 2 * k)));
            }
            if (!basic && first) {
                // The image's imageLength; a first block of one byte gives no word.
                expected = received.size() >= 2 ? readU16le(received.data()) : 0;
            }
            ctx.ui.setWorkingRate(
                transferRate(static_cast<std::uint32_t>(received.size()), expected));
            std::uint8_t sum =
                linkBcc(std::span<const std::uint8_t>(r->chars).subspan(1, 2 * n + 7));
            if (sum != decodeHexPair(r->at(2 * n + 8), r->at(2 * n + 9))) {
                info(ctx.ui, "BCC is incorrect. ", "Communication Error");
                return false;
            }
        }
    }
    const bool unpacked =
        basic ? unpackBasicParameters(working, received) : unpackFrameData(working, received);
    if (!unpacked) {
        reportInvalid(ctx.ui);
        return false;
    }
    return true;
}

}  // namespace tarn
