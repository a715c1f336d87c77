/*
 * Resets, clears, copies and compares the frame document's two images in place, through views at
 * fixed offsets. Defaults go to the saved image alone, so a new document also needs
 * copySavedToWorking before the two agree. The change test goes field by field rather than over
 * raw images, because resets and clears write just the first byte of a name and leave old bytes
 * behind it.
 */
#include "document/frame_document.h"

#include <algorithm>

namespace tarn {

namespace {

// The default check range "H[1]~T[0]" in its written form.
constexpr std::array<std::uint8_t, BccView::kRangeSize> kDefaultRange = {'H', '[', 1, ']', '~',
                                                                         'T', '[', 0, ']'};

}  // namespace

void resetRecord(RecordView r) {
    r.setTxRx(1);
    r.setNextOffset(0);
    r.nameBytes()[0] = 0;
    std::ranges::fill(r.header(), kListEnd);
    r.setSegmentCount(0);
    r.setArrayCount(0);
    for (int j = 0; j < kSlotCount; ++j) {
        r.slot(j).clear();
    }
    std::ranges::fill(r.tail(), kListEnd);
    BccView b = r.bcc();
    b.setRule(1);
    b.setMaskOp(1);
    b.setMaskValue(0xFF);
    b.setDataType(1);
    std::ranges::copy(kDefaultRange, b.range().begin());
    // The range fills bytes 4 to 12, so these three complete the 16-byte block.
    b.bytes()[13] = 0;
    b.bytes()[14] = 0;
    b.bytes()[15] = 0;
    r.responseNameBytes()[0] = 0;
}

namespace {

template <typename A, typename B>
bool bytesEqual(const A& a, const B& b) {
    return std::ranges::equal(a, b);
}

// Header and tail are compared over all eight bytes, so a difference behind an end marker still
// counts.
bool recordsEqual(ConstRecordView s, ConstRecordView w) {
    if (s.txRx() != w.txRx() || s.nextOffset() != w.nextOffset() ||
        !textEquals(s.nameBytes(), w.nameBytes()) || !bytesEqual(s.header(), w.header()) ||
        s.segmentCount() != w.segmentCount() || s.arrayCount() != w.arrayCount()) {
        return false;
    }
    for (int j = 0; j < kSlotCount; ++j) {
        ConstSlotView a = s.slot(j);
        ConstSlotView b = w.slot(j);
        if (a.index() != b.index() || a.kindValue() != b.kindValue() || a.size() != b.size() ||
            !textEquals(a.textBytes(), b.textBytes())) {
            return false;
        }
    }
    // The whole BCC block counts: a mask byte of 0 must not hide later changes.
    return bytesEqual(s.tail(), w.tail()) && bytesEqual(s.bcc().bytes(), w.bcc().bytes()) &&
           textEquals(s.responseNameBytes(), w.responseNameBytes());
}

}  // namespace

void resetDocument(Documents& docs) {
    FrameDocument& d = docs.saved;
    d.setChannel(kChannel232);
    d.setStation(0);
    d.setMonitorEntry(0);
    d.setLineType(1);
    d.setSerialSettings(0x0015);
    d.setInitCommand("ATZ");
    d.setImageLength(0);
    d.setFrameCount(0);
    for (int i = 0; i < kRecordCount; ++i) {
        resetRecord(d.record(i));
    }
}

void copySavedToWorking(Documents& docs) {
    docs.working = docs.saved;
}

void copyWorkingToSaved(Documents& docs) {
    docs.saved = docs.working;
}

bool isUnchanged(const Documents& docs) {
    const FrameDocument& s = docs.saved;
    const FrameDocument& w = docs.working;
    if (s.channel() != w.channel() || s.station() != w.station() ||
        s.monitorEntry() != w.monitorEntry() || s.lineType() != w.lineType()) {
        return false;
    }
    // The line types are already known to be equal, so testing one copy is enough. For other types
    // a differing init command is no change.
    if (s.lineType() == 2 && !textEquals(s.initCommandBytes(), w.initCommandBytes())) {
        return false;
    }
    if (s.serialSettings() != w.serialSettings() || s.imageLength() != w.imageLength() ||
        s.frameCount() != w.frameCount()) {
        return false;
    }
    for (int i = 0; i < kRecordCount; ++i) {
        if (!recordsEqual(s.record(i), w.record(i))) {
            return false;
        }
    }
    return true;
}

// Unlike resetRecord, this zeroes just the first header and tail byte and leaves the BCC block
// alone apart from its rule. Clearing a freshly reset record turns header byte 253 into 0, which
// recordsEqual reports as a difference.
void clearRecord(RecordView r, std::uint16_t txRx) {
    r.setTxRx(txRx);
    r.setNextOffset(0);
    r.nameBytes()[0] = 0;
    r.header()[0] = 0;
    r.setSegmentCount(0);
    r.setArrayCount(0);
    for (int j = 0; j < kSlotCount; ++j) {
        r.slot(j).clear();
    }
    r.tail()[0] = 0;
    r.bcc().setRule(1);
    r.responseNameBytes()[0] = 0;
}

// The index is not checked: 64 would give offset 36 + 376 * 64 = 24100, the end of the image.
void clearFrame(Documents& docs, int index) {
    clearRecord(docs.working.record(index), 1);
}

}  // namespace tarn
