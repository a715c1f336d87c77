/*
 * Judges whether a run of bytes could be a document the editor itself writes, and words the first
 * thing that speaks against it. The size is settled first, because the bytes are then copied whole
 * into a fixed-size document; the header words follow, then the defined records in ascending
 * order. The inner helpers give a bare fragment such as "size 0", and their callers put the
 * segment and the record in front. An empty result means nothing odd was found. The entry that
 * takes a path only adds the reading, and the dialog appears only for a finding.
 */
#include "editing/frame_file_check.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <vector>

#include "document/frame_document.h"
#include "document/frame_file.h"
#include "document/parameter_words.h"
#include "document/serial_settings.h"
#include "document/whole_file.h"
#include "editing/bcc_names.h"
#include "editing/bcc_settings.h"
#include "editing/segment_editor_state.h"

namespace tarn {

namespace {

bool storedKind(std::uint16_t kind) {
    return std::ranges::any_of(kStoredSegmentKinds, [kind](SegmentKind k) {
        return static_cast<std::uint16_t>(k) == kind;
    });
}

// The header: the channel word with its COM port factor, the station and the two list words.
std::optional<std::string> oddHeaderField(const FrameDocument& doc) {
    // The word is taken apart and put together again. One that does not come back unchanged
    // carries a port factor the encoding would not write, even if its channel part is a known one.
    const std::uint16_t stored = doc.channel();
    std::uint16_t channel = 0;
    const int comPort = decodeChannelWord(stored, channel);
    if ((channel != kChannel232 && channel != kChannel422) ||
        encodeChannelWord(channel, comPort) != stored) {
        return "channel word " + std::to_string(stored);
    }
    if (doc.station() >= kStationCount) {
        return "station " + std::to_string(doc.station());
    }
    // 0 is "none chosen".
    if (doc.lineType() > lineTypeItems(channel).size()) {
        return "lineType " + std::to_string(doc.lineType());
    }
    // The low four bits index the baud items from 0, so an index equal to the item count is
    // already out of range; the line type counts from 1, so there the count itself is still valid.
    // The not-set value is exempt from both tests.
    const std::uint16_t s = doc.serialSettings();
    if (s != kSerialNotSet && ((s & 0xFF00) != 0 || (s & 0x0F) >= baudItems(channel).size())) {
        return "serialSettings " + serialSettingsText(s);
    }
    return std::nullopt;
}

std::optional<std::string> oddSlotField(ConstSlotView s) {
    const std::uint16_t kind = s.kindValue();
    // Tested on the raw number before the switch, so that the switch meets stored kinds only and
    // an unknown kind is reported as such, not as a bad size.
    if (!storedKind(kind)) {
        return "kind " + std::to_string(kind);
    }
    bool sizeOk = true;
    switch (s.kind()) {
        case SegmentKind::ConstAscii: {
            // The stored size has to agree with the text: "ATZ" with size 3 passes, with size 4 it
            // is odd, and so is an empty text.
            const std::size_t length = s.text().size();
            sizeOk = length >= 1 && length <= kConstTextLimit && s.size() == length;
            break;
        }
        case SegmentKind::ConstHex:
            sizeOk = s.size() >= 1 && s.size() <= kConstTextLimit;
            break;
        case SegmentKind::ArrayConvert:
        case SegmentKind::ArrayNone:
            sizeOk = s.size() <= kMaxArraySize;
            break;
        case SegmentKind::Null:
            break;
    }
    if (!sizeOk) {
        return "size " + std::to_string(s.size());
    }
    return std::nullopt;
}

// A defined frame; records that are not defined take no part in anything, whatever they hold.
std::optional<std::string> oddRecordField(ConstRecordView r) {
    // 0 none, 1 Send, 2 Receive.
    if (r.txRx() > 2) {
        return "txRx " + std::to_string(r.txRx());
    }
    for (int j = 0; j < kSlotCount; ++j) {
        if (auto odd = oddSlotField(r.slot(j))) {
            return "segment " + std::to_string(j + 1) + " " + *odd;
        }
    }
    ConstBccView b = r.bcc();
    if (!bccRuleName(b.rule())) {
        return "bcc rule " + std::to_string(b.rule());
    }
    if (!formatMask(b.maskOp(), b.maskValue())) {
        return "bcc maskOp " + std::to_string(b.maskOp());
    }
    if (!bccDataTypeName(b.dataType())) {
        return "bcc dataType " + std::to_string(b.dataType());
    }
    return std::nullopt;
}

std::string sizeProblem(std::uint64_t size) {
    return "size " + std::to_string(size) + " bytes (a frame file holds " +
           std::to_string(kDocumentSize) + ")";
}

}  // namespace

std::optional<std::string> firstOddField(std::span<const std::uint8_t> fileBytes) {
    if (fileBytes.size() != kDocumentSize) {
        return sizeProblem(fileBytes.size());
    }
    FrameDocument doc;
    std::ranges::copy(fileBytes, doc.image().begin());
    if (auto odd = oddHeaderField(doc)) {
        return odd;
    }
    for (int i = 0; i < kRecordCount; ++i) {
        ConstRecordView r = doc.record(i);
        if (!r.isDefined()) {
            continue;
        }
        if (auto odd = oddRecordField(r)) {
            return "record " + std::to_string(i) + " " + *odd;
        }
    }
    return std::nullopt;
}

std::optional<std::string> examineFrameFile(const QString& path) {
    // One byte more than a frame file tells a longer file from one of the right size.
    std::vector<std::uint8_t> bytes(kDocumentSize + 1);
    long long n = readLeadingBytes(path, bytes);
    if (n < 0) {
        return std::nullopt;
    }
    if (static_cast<std::size_t>(n) > kDocumentSize) {
        // Only the leading bytes were read: the size is the file's own.
        return sizeProblem(static_cast<std::uint64_t>(QFileInfo(path).size()));
    }
    // Cut to what was really read, so a short file fails the size test with its true length: a
    // file of 100 bytes gives "size 100 bytes ...".
    bytes.resize(static_cast<std::size_t>(n));
    return firstOddField(bytes);
}

bool confirmFrameFile(const QString& path, Ui& ui) {
    std::optional<std::string> odd = examineFrameFile(path);
    // This also lets an unreadable file through without a question, since examineFrameFile gives
    // nothing for it.
    if (!odd) {
        return true;
    }
    const std::string text = QFile::encodeName(path).toStdString() +
                             " does not look like a frame file: " + *odd + ".\nOpen it anyway?";
    return ui.showMessage(text, "File Open", Icon::Warning, Buttons::YesNo) == Answer::Yes;
}

}  // namespace tarn
