/*
 * Fills the first three records of a document with a small exchange: a poll, its reply and the
 * acknowledgement. The poll and the acknowledgement have one TxRx value and the reply between them
 * has the other.
 */
#include "cli/sample_document.h"

namespace tarn {

namespace {

constexpr std::uint8_t kStx = 0x02;
constexpr std::uint8_t kEtx = 0x03;
constexpr std::uint8_t kAck = 0x06;

void setSlot(RecordView r, int j, SegmentKind kind, std::string_view text, std::uint16_t size) {
    SlotView s = r.slot(j);
    s.setKind(kind);
    s.setText(text);
    s.setSize(size);
}

}  // namespace

void fillSampleDocument(FrameDocument& doc) {
    doc.setStation(1);
    doc.setSerialSettings(0x0017);  // 38400 baud, 8 data bits, no parity, 1 stop bit

    RecordView poll = doc.record(0);
    poll.setTxRx(1);
    poll.setName("POLL");
    poll.header()[0] = kStx;
    setSlot(poll, 0, SegmentKind::ConstAscii, "RD", 2);
    setSlot(poll, 1, SegmentKind::ArrayConvert, "SD1", 10);
    poll.tail()[0] = kEtx;
    // Not a byte to send as it stands but a marker, placed after ETX in the poll's tail.
    poll.tail()[1] = kBccMarker;

    RecordView reply = doc.record(1);
    reply.setTxRx(2);
    reply.setName("REPLY");
    reply.header()[0] = kStx;
    setSlot(reply, 0, SegmentKind::ArrayNone, "RD1", 20);
    reply.tail()[0] = kEtx;
    // Refers to the third record by its name, so the two strings have to stay the same.
    reply.setResponseName("ACK");

    RecordView ack = doc.record(2);
    ack.setTxRx(1);
    ack.setName("ACK");
    ack.header()[0] = kAck;
}

}  // namespace tarn
