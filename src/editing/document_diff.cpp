#include "editing/document_diff.h"

#include <algorithm>
#include <span>

#include "document/parameter_words.h"
#include "editing/control_names.h"
#include "serial/com_port.h"

namespace tarn {

namespace {

// A run of differing bytes shows at most this many of each side.
constexpr std::size_t kRunBytesShown = 16;

// The field a byte of the image belongs to: its record (none for the header) and its name.
struct Place {
    std::optional<int> record;
    std::string field;

    friend bool operator==(const Place&, const Place&) = default;
};

Place headerPlace(std::size_t offset) {
    if (offset < 2) {
        return {std::nullopt, "channel"};
    }
    if (offset < 8) {
        static const char* const kFields[] = {"station", "monitor entry",   "type",
                                              "type",    "serial settings", "serial settings"};
        return {std::nullopt, kFields[offset - 2]};
    }
    if (offset < 32) {
        return {std::nullopt, "init command"};
    }
    return {std::nullopt, offset < 34 ? "image length" : "frame count"};
}

std::string recordField(std::size_t at) {
    using R = RecordView;
    if (at < 2) {
        return "Tx/Rx";
    }
    if (at < 4) {
        return "next offset";
    }
    if (at < 20) {
        return "name";
    }
    if (at < 28) {
        return "header";
    }
    if (at < 30) {
        return "segment count";
    }
    if (at < R::kSlotsOffset) {
        return "array count";
    }
    if (at < R::kTailOffset) {
        return "segment " + std::to_string((at - R::kSlotsOffset) / kSlotSize + 1);
    }
    if (at < R::kBccOffset) {
        return "tail";
    }
    return at < R::kResponseOffset ? "BCC" : "immediate response";
}

Place placeOf(std::size_t offset) {
    if (offset < kHeaderSize) {
        return headerPlace(offset);
    }
    const std::size_t inRecords = offset - kHeaderSize;
    return {static_cast<int>(inRecords / kRecordSize), recordField(inRecords % kRecordSize)};
}

// The place whose bytes a difference in words accounts for.
Place placeOfDifference(const Difference& d) {
    if (d.record) {
        std::string field = d.field;
        if (field.rfind("BCC", 0) == 0) {
            field = "BCC";
        }
        return {d.record, field};
    }
    static const std::pair<const char*, const char*> kBasic[] = {
        {"COM port", "channel"},
        {"Channel", "channel"},
        {"Basic parameter Station", "station"},
        {"Basic parameter Monitor Entry", "monitor entry"},
        {"Basic parameter Type", "type"},
        {"Basic parameter Init Command", "init command"},
    };
    for (const auto& [field, place] : kBasic) {
        if (d.field == field) {
            return {std::nullopt, place};
        }
    }
    return {std::nullopt, "serial settings"};  // Baud Rate, Data Bit, Parity, Stop Bit, word
}

std::string hexOf(const FrameDocument& doc, std::size_t offset, std::size_t length) {
    const std::size_t shown = std::min(length, kRunBytesShown);
    return bytesToHex(std::span<const std::uint8_t>(doc.data() + offset, shown)) +
           (shown < length ? "..." : "");
}

std::string comWords(int comPort) {
    const std::string_view name = comPortName(comPort);
    return name.empty() ? std::string("none") : std::string(name);
}

}  // namespace

DocumentDiff diffDocuments(const FrameDocument& a, int comA, const FrameDocument& b, int comB) {
    DocumentDiff diff;
    CompareWords w;
    w.wordsOnly = true;
    w.ownSides = true;
    w.againstModule = false;
    std::vector<Difference>& out = diff.differences;
    if (comA != comB) {
        out.push_back({Difference::Kind::Values,
                       std::nullopt,
                       {},
                       "COM port",
                       comWords(comA),
                       comWords(comB),
                       {}});
    }
    if (a.channel() != b.channel()) {
        out.push_back({Difference::Kind::Values,
                       std::nullopt,
                       {},
                       "Channel",
                       std::string(channelName(a.channel())),
                       std::string(channelName(b.channel())),
                       {}});
    }
    std::vector<Difference> basic = compareBasicParameters(a, b, w);
    out.insert(out.end(), basic.begin(), basic.end());
    // Records a frame occupies in either document: every byte of one that is defined on one
    // side only is accounted for by that.
    std::vector<bool> whole(kRecordCount, false);
    for (int i = 0; i < kRecordCount; ++i) {
        ConstRecordView ra = a.record(i);
        ConstRecordView rb = b.record(i);
        if (ra.isDefined() && rb.isDefined()) {
            compareFrameRecords(ra, rb, i, ra.name(), w, false, out);
        } else if (ra.isDefined() || rb.isDefined()) {
            whole[static_cast<std::size_t>(i)] = true;
            const auto kind =
                ra.isDefined() ? Difference::Kind::OnlyInFirst : Difference::Kind::OnlyInSecond;
            out.push_back({kind, i, ra.isDefined() ? ra.name() : rb.name(), {}, {}, {}, {}});
        }
    }

    std::vector<Place> explained;
    for (const Difference& d : out) {
        explained.push_back(placeOfDifference(d));
    }
    auto accounted = [&](const Place& p) {
        if (p.record && whole[static_cast<std::size_t>(*p.record)]) {
            return true;
        }
        return std::ranges::find(explained, p) != explained.end();
    };
    for (std::size_t i = 0; i < kDocumentSize; ++i) {
        if (a.image()[i] == b.image()[i]) {
            continue;
        }
        const Place p = placeOf(i);
        if (accounted(p)) {
            continue;
        }
        ++diff.otherByteCount;
        ByteRun* last = diff.otherBytes.empty() ? nullptr : &diff.otherBytes.back();
        if (last != nullptr && last->offset + last->length == i && last->record == p.record &&
            last->field == p.field) {
            ++last->length;
            continue;
        }
        ByteRun run;
        run.offset = i;
        run.length = 1;
        run.record = p.record;
        run.field = p.field;
        run.defined =
            p.record && (a.record(*p.record).isDefined() || b.record(*p.record).isDefined());
        diff.otherBytes.push_back(std::move(run));
    }
    for (ByteRun& run : diff.otherBytes) {
        run.first = hexOf(a, run.offset, run.length);
        run.second = hexOf(b, run.offset, run.length);
    }
    return diff;
}

std::string byteRunText(const ByteRun& run, const CompareWords& w) {
    std::string where;
    if (run.record) {
        where = "record " + std::to_string(*run.record) +
                (run.defined ? " " + run.field : " (not defined)");
    } else {
        where = run.field;
    }
    const std::size_t last = run.offset + run.length - 1;
    where += run.length == 1 ? " byte " + std::to_string(run.offset)
                             : " bytes " + std::to_string(run.offset) + ".." + std::to_string(last);
    return where + ": " + w.first + " " + run.first + ", " + w.second + " " + run.second;
}

}  // namespace tarn
