/*
 * Captures by polling: each turn sends a block read request, waits for the answer and stores the
 * data of an ACK whose BCC matches. The loop runs until the session's stop flag is set, be it from
 * outside, by a time-out, by a NAK that ends the capture or by a display that could not show the
 * pending bytes. The statistics tell a failed link from the other endings and supply the note
 * about dropped responses.
 */
#include "monitor/receive_capture.h"

#include "link/data_response.h"
#include "link/link_codec.h"
#include "link/link_context.h"
#include "link/response.h"
#include "monitor/capture_clock.h"
#include "monitor/monitor_session.h"

namespace tarn {

namespace {

constexpr std::uint8_t kNakFatal = 0x01;

// A NAK: gives true when the capture goes on (the codes that only mean "poll again").
bool judgeNak(Ui& ui, const ResponseBuffer& r) {
    const std::uint8_t code = decodeHexPair(r.at(1), r.at(2));
    if (code == 0x02 || code == 0x03 || code == 0x4A) {
        return true;
    }
    if (code == kNakFatal) {
        showInformation(ui, " Error : 0x01 ", "Response : NAK");
        return false;
    }
    // The check covers the two code characters only, as an 8-bit sum: for "05", 0x30 + 0x35 =
    // 0x65, which has to arrive as the characters "65".
    const auto sum = static_cast<std::uint8_t>(r.at(1) + r.at(2));
    if (sum != decodeHexPair(r.at(3), r.at(4))) {
        showInformation(ui, "BCC Error", "Response : NAK");
    } else if (r.at(5) == kEot) {
        showInformation(ui, "NAK is recived.", "Response : NAK");
    } else {
        showInformation(ui, "EOT is not recieved.", "Response : NAK");
    }
    return false;
}

}  // namespace

void runReceiveCapture(LinkContext& ctx, MonitorSession& session,
                       const ReceiveMonitorSettings& settings, ReceiveStats& stats) {
    // Without the exchange the port is not touched, and the stop flag is set so that the session
    // does not count as running.
    ExchangeGuard guard(ctx);
    if (!guard) {
        session.stopFlag = true;
        return;
    }
    session.stopFlag = false;
    ctx.port.raiseDtr();

    ctx.port.takeError();
    ctx.port.takeError();
    LiveDisplay& live = session.live();
    live.begin();
    // The buffer's wall clock is started from the same ctx.clock that later stamps each stored
    // block, so it has to come before the first store().
    startWallClock(session.buffer(), ctx.clock);
    const std::string_view area = receiveArea(settings);
    int sequence = 0;
    while (!session.stopFlag) {
        // Pending messages are served here, so the stop flag can change during this call. It is
        // tested only at the top of the loop, so the poll of this turn is still sent.
        ctx.serveMessages();
        // Leftover bytes of an earlier exchange are discarded, or they could be read as the answer
        // to the new request.
        ctx.port.flush(Queue::Receive);
        ctx.port.flush(Queue::Transmit);
        sendRequestFrame(ctx.port, blockReadBody(kRequestBlockRead, settings.slot, area, sequence));
        sequence = nextSequence(sequence);
        ++stats.polls;
        auto r = readResponse(ctx, kLinkTimeLimit, kDataKeep, {.clearErrorWhenIdle = true});
        if (!r) {
            reportTimeOut(ctx);
            session.stopFlag = true;
            stats.linkFailed = true;
            continue;
        }
        if (r->at(0) == kNak) {
            if (!judgeNak(ctx.ui, *r)) {
                session.stopFlag = true;
                stats.linkFailed = true;
            }
            continue;
        }
        if (r->at(0) != kAck) {
            // An answer that is neither NAK nor ACK is passed over without being counted, and the
            // next turn polls again.
            continue;
        }
        const DataResponse d = decodeDataResponse(*r);
        if (d.reachesBcc && d.bccMatches) {
            // The time is taken after the whole response has been read and decoded, so all bytes
            // of a block are stored with one time.
            session.buffer().store(d.data, ctx.clock.nowMicros());
        } else {
            ++stats.droppedResponses;
        }
        // A display that fails ends the capture without marking the link as failed.
        if (live.pending() && !live.showAllPending(session.displayMode())) {
            session.stopFlag = true;
        }
        live.display().flush();
        if (!d.more) {
            sequence = 0;
        }
    }
    live.display().flush();
}

std::string receiveNote(const ReceiveStats& stats) {
    if (stats.droppedResponses == 0) {
        return {};
    }
    return std::to_string(stats.droppedResponses) +
           (stats.droppedResponses == 1 ? " data response" : " data responses") +
           " with a wrong BCC not stored.";
}

// If the exchange is refused, the port stays as it is, with DTR still raised if a capture raised
// it.
void cancelReceiveMonitor(LinkContext& ctx) {
    ExchangeGuard guard(ctx);
    if (!guard) {
        return;
    }
    ctx.port.disableNotifications();
    ctx.port.dropDtr();
}

}  // namespace tarn
