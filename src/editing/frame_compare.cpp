#include "editing/frame_compare.h"

#include <algorithm>

#include "document/parameter_words.h"
#include "document/serial_settings.h"
#include "editing/control_names.h"
#include "editing/frame_words.h"

namespace tarn {

namespace {

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

template <typename A, typename B>
bool sameBytes(const A& a, const B& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

// Adds the differences of one place (a frame, or none) to a list.
struct Collector {
    std::vector<Difference>& out;
    std::optional<int> record;
    std::string name;

    void values(std::string field, std::string first, std::string second) {
        out.push_back({Difference::Kind::Values,
                       record,
                       name,
                       std::move(field),
                       std::move(first),
                       std::move(second),
                       {}});
    }
    void hidden(std::string field, std::string note) {
        out.push_back(
            {Difference::Kind::Hidden, record, name, std::move(field), {}, {}, std::move(note)});
    }
    // A text field whose bytes differ: its texts, or (when only the bytes behind the
    // terminator differ and those count) that.
    void text(const CompareWords& w, std::string field, const std::string& first,
              const std::string& second) {
        if (first != second) {
            values(std::move(field), quoted(first), quoted(second));
        } else if (!w.wordsOnly) {
            hidden(std::move(field), "in the bytes after its text " + quoted(first));
        }
    }
};

void compareBcc(ConstBccView a, ConstBccView b, const CompareWords& w, Collector& add) {
    if (sameBytes(a.bytes(), b.bytes())) {
        return;
    }
    const BccFieldWords fa = bccFieldWords(a);
    const BccFieldWords fb = bccFieldWords(b);
    bool named = false;
    auto field = [&](const char* what, const std::string& x, const std::string& y) {
        if (x != y) {
            add.values(what, x.empty() ? "none" : x, y.empty() ? "none" : y);
            named = true;
        }
    };
    field("BCC", fa.rule, fb.rule);
    field("BCC data type", fa.dataType, fb.dataType);
    field("BCC range", fa.range, fb.range);
    field("BCC mask", fa.mask, fb.mask);
    field("BCC complement and control flags", fa.extra, fb.extra);
    if (!named && !w.wordsOnly) {
        add.hidden("BCC", "in a byte the settings do not show");
    }
}

struct BasicField {
    const char* name;
    std::size_t offset;  // in the basic block
    std::size_t size;
};

}  // namespace

std::string differenceText(const Difference& d, const CompareWords& w) {
    const std::string frame =
        d.record ? "Frame " + std::to_string(*d.record) + " " + quoted(d.name) : std::string();
    switch (d.kind) {
        case Difference::Kind::Values:
            return (frame.empty() ? "" : frame + ": ") + d.field + " differs (" + w.first + " " +
                   d.first + ", " + w.second + " " + d.second + ")";
        case Difference::Kind::Hidden:
            return (frame.empty() ? "" : frame + ": ") + d.field + " differs " + d.note;
        case Difference::Kind::OnlyInFirst:
            return frame + ": " +
                   (w.againstModule ? "missing in the module" : "only in " + w.first);
        case Difference::Kind::OnlyInSecond:
            if (w.againstModule) {
                return "The module holds a frame the file does not: " + quoted(d.name) +
                       " (entry " + std::to_string(d.record.value_or(0)) + " of its image)";
            }
            return frame + ": only in " + w.second;
    }
    return {};
}

std::vector<std::string> differenceTexts(const std::vector<Difference>& ds, const CompareWords& w) {
    std::vector<std::string> lines;
    lines.reserve(ds.size());
    for (const Difference& d : ds) {
        lines.push_back(differenceText(d, w));
    }
    return lines;
}

// `layout`: whether the computed fields count (they follow from the frames, so beside a
// missing or an extra frame they differ anyway).
void compareFrameRecords(ConstRecordView file, ConstRecordView module, int record,
                         const std::string& name, const CompareWords& w, bool layout,
                         std::vector<Difference>& out) {
    Collector add{out, record, name};
    if (file.txRx() != module.txRx()) {
        add.values("Tx/Rx", std::string(directionName(file.txRx())),
                   std::string(directionName(module.txRx())));
    }
    if (!sameBytes(file.nameBytes(), module.nameBytes())) {
        add.text(w, "name", file.name(), module.name());
    }
    const std::string headerA = formatHeader(file.header());
    const std::string headerB = formatHeader(module.header());
    if (w.wordsOnly ? headerA != headerB : !sameBytes(file.header(), module.header())) {
        add.values("header", headerA, headerB);
    }
    for (int k = 0; k < kSlotCount; ++k) {
        ConstSlotView a = file.slot(k);
        ConstSlotView b = module.slot(k);
        if (!sameBytes(a.bytes(), b.bytes())) {
            const std::string what = "segment " + std::to_string(k + 1);
            const std::string fa = segmentWords(a);
            const std::string fb = segmentWords(b);
            if (fa != fb) {
                add.values(what, fa, fb);
            } else if (!w.wordsOnly) {
                add.hidden(what,
                           "in bytes the segment does not show (index, size or bytes after its "
                           "text)");
            }
        }
    }
    const std::string tailA = formatTail(file.tail());
    const std::string tailB = formatTail(module.tail());
    if (w.wordsOnly ? tailA != tailB : !sameBytes(file.tail(), module.tail())) {
        add.values("tail", tailA, tailB);
    }
    compareBcc(file.bcc(), module.bcc(), w, add);
    if (!sameBytes(file.responseNameBytes(), module.responseNameBytes())) {
        add.text(w, "immediate response", file.responseName(), module.responseName());
    }
    if (layout &&
        (file.nextOffset() != module.nextOffset() || file.segmentCount() != module.segmentCount() ||
         file.arrayCount() != module.arrayCount())) {
        add.hidden("layout", "(next offset, segment or array count)");
    }
}

std::vector<Difference> compareBasicParameters(const FrameDocument& file,
                                               const FrameDocument& module, const CompareWords& w) {
    std::vector<Difference> out;
    Collector add{out, std::nullopt, {}};
    FrameDocument shown = module;
    if (!w.ownSides) {
        shown.setChannel(file.channel());
    }
    const ParameterWords a = describeParameters(file);
    const ParameterWords b = describeParameters(shown);
    auto word = [&](const char* name, const std::string& fa, const std::string& fb) {
        if (fa != fb) {
            add.values(std::string("Basic parameter ") + name, fa, fb);
            return true;
        }
        return false;
    };
    const auto ba = file.basicBlock();
    const auto bb = module.basicBlock();
    auto bytesDiffer = [&](std::size_t offset, std::size_t size) {
        return !std::equal(ba.begin() + offset, ba.begin() + offset + size, bb.begin() + offset);
    };
    static constexpr BasicField kStation{"Station", 0, 1};
    static constexpr BasicField kMonitor{"Monitor Entry", 1, 1};
    static constexpr BasicField kType{"Type", 2, 2};
    static constexpr BasicField kSerial{"serial settings", 4, 2};
    static constexpr BasicField kInit{"Init Command", 6, FrameDocument::kInitCommandSize};

    auto numbered = [&](const BasicField& f, const std::string& fa, const std::string& fb,
                        unsigned va, unsigned vb) {
        if (!bytesDiffer(f.offset, f.size)) {
            return;
        }
        if (fa != fb) {
            word(f.name, fa, fb);
        } else {
            word(f.name, std::to_string(va), std::to_string(vb));
        }
    };
    numbered(kStation, a.station, b.station, file.station(), module.station());
    numbered(kMonitor, a.monitorEntry, b.monitorEntry, file.monitorEntry(), module.monitorEntry());
    numbered(kType, a.type, b.type, file.lineType(), module.lineType());
    if (bytesDiffer(kSerial.offset, kSerial.size)) {
        bool named = word("Baud Rate", a.baud, b.baud);
        named = word("Data Bit", a.dataBits, b.dataBits) || named;
        named = word("Parity", a.parity, b.parity) || named;
        named = word("Stop Bit", a.stopBits, b.stopBits) || named;
        if (!named) {
            add.values("Basic parameter serial settings word",
                       serialSettingsText(file.serialSettings()),
                       serialSettingsText(module.serialSettings()));
        }
    }
    if (bytesDiffer(kInit.offset, kInit.size)) {
        add.text(w, "Basic parameter Init Command", file.initCommand(), module.initCommand());
    }
    return out;
}

std::vector<int> definedFrameNumbers(const FrameDocument& doc) {
    std::vector<int> numbers;
    for (int i = 0; i < kRecordCount; ++i) {
        if (doc.record(i).isDefined()) {
            numbers.push_back(i);
        }
    }
    return numbers;
}

std::vector<Difference> compareFrameData(const FrameDocument& expected, const FrameDocument& module,
                                         const std::vector<int>& numbers) {
    std::vector<Difference> out;
    const CompareWords w;
    const int fileFrames = std::min<int>(expected.frameCount(), kRecordCount);
    const int moduleFrames = std::min<int>(module.frameCount(), kRecordCount);
    for (int j = 0; j < std::max(fileFrames, moduleFrames); ++j) {
        ConstRecordView a = expected.record(j);
        ConstRecordView b = module.record(j);
        const int number =
            j < static_cast<int>(numbers.size()) ? numbers[static_cast<std::size_t>(j)] : j;
        if (j >= moduleFrames) {
            out.push_back({Difference::Kind::OnlyInFirst, number, a.name(), {}, {}, {}, {}});
        } else if (j >= fileFrames) {
            out.push_back({Difference::Kind::OnlyInSecond, j, b.name(), {}, {}, {}, {}});
        } else if (!sameBytes(a.bytes(), b.bytes())) {
            compareFrameRecords(a, b, number, a.name(), w, fileFrames == moduleFrames, out);
        }
    }
    if (out.empty() && expected.imageLength() != module.imageLength()) {
        Collector{out, std::nullopt, {}}.values("Download image length",
                                                std::to_string(expected.imageLength()),
                                                std::to_string(module.imageLength()));
    }
    return out;
}

}  // namespace tarn
