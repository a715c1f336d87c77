/*
 * Turns received bytes back into document content, either one fixed block of basic parameters or a
 * frame image of variable-length entries. The image is walked with a running position, and each
 * length is checked against the bytes left before they are read. On false the caller's document is
 * unchanged.
 */
#include "link/frame_unpack.h"

#include <algorithm>
#include <cstring>

#include "document/frame_document.h"

namespace tarn {

namespace {

// An entry is this head, one block of kSlotSize for each segment, then the trailer; with two
// segments it takes 32 + 2 * kSlotSize + 40 bytes.
constexpr std::size_t kEntryHead = 32;     // txRx up to arrayCount
constexpr std::size_t kEntryTrailer = 40;  // tail, bcc, responseName
constexpr std::size_t kImageHead = 4;

// Empties all records, so those past the received count and slots that are not sent keep nothing
// from the previous document.
void clearFrames(FrameDocument& doc) {
    doc.setImageLength(0);
    doc.setFrameCount(0);
    for (int i = 0; i < kRecordCount; ++i) {
        clearRecord(doc.record(i), 0);
    }
}

// The destination's size decides how much is read, so the caller must have checked that the source
// holds that many bytes.
void copyBytes(std::span<std::uint8_t> to, const std::uint8_t* from) {
    std::memcpy(to.data(), from, to.size());
}

}  // namespace

bool unpackBasicParameters(FrameDocument& working, std::span<const std::uint8_t> received) {
    // Bytes beyond the fixed size are ignored.
    if (received.size() < kBasicBlockSize) {
        return false;
    }
    std::copy_n(received.begin(), kBasicBlockSize, working.basicBlock().begin());
    return true;
}

bool unpackFrameData(FrameDocument& working, std::span<const std::uint8_t> received) {
    const std::uint8_t* in = received.data();
    const std::size_t total = received.size();
    if (total < kImageHead) {
        return false;
    }
    const std::uint16_t frameCount = readU16le(in + 2);
    if (frameCount > kRecordCount) {
        return false;
    }
    // Worked on a copy, so a bad entry halfway through changes nothing.
    FrameDocument doc = working;
    clearFrames(doc);
    doc.setImageLength(readU16le(in));
    doc.setFrameCount(frameCount);
    std::size_t pos = kImageHead;
    for (int j = 0; j < frameCount; ++j) {
        // The head must be present before its segment count can be read; only then can the length
        // of the whole entry be checked. The subtraction cannot wrap, because the position moves
        // only over bytes already checked.
        if (total - pos < kEntryHead) {
            return false;
        }
        const std::uint8_t* entry = in + pos;
        const std::uint16_t segments = readU16le(entry + 28);
        if (segments > kSlotCount ||
            total - pos < kEntryHead + kSlotSize * segments + kEntryTrailer) {
            return false;
        }
        RecordView rec = doc.record(j);
        rec.setTxRx(readU16le(entry));
        rec.setNextOffset(readU16le(entry + 2));
        copyBytes(rec.nameBytes(), entry + 4);
        copyBytes(rec.header(), entry + 20);
        rec.setSegmentCount(segments);
        rec.setArrayCount(readU16le(entry + 30));
        pos += kEntryHead;
        for (int k = 0; k < segments; ++k) {
            const std::uint8_t* block = in + pos;
            // The block names its own slot: blocks with indexes 0 and 3 fill those two and leave 1
            // and 2 cleared. A repeated index overwrites the earlier block.
            const std::uint16_t index = readU16le(block);
            if (index >= kSlotCount) {
                return false;
            }
            SlotView slot = rec.slot(index);
            slot.setIndex(index);
            slot.setKindValue(readU16le(block + 2));
            copyBytes(slot.textBytes(), block + 4);
            slot.setSize(readU16le(block + 36));
            pos += kSlotSize;
        }
        copyBytes(rec.tail(), in + pos);
        copyBytes(rec.bcc().bytes(), in + pos + 8);
        copyBytes(rec.responseNameBytes(), in + pos + 24);
        pos += kEntryTrailer;
    }
    // Reached only when every entry was good; bytes after the last entry are ignored.
    working = doc;
    return true;
}

}  // namespace tarn
