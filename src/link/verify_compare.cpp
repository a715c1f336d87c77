/*
 * Turns byte differences between two documents into lines a user can read. Raw bytes decide
 * whether something differs, and the decoded words only describe it; where both sides read alike,
 * a fallback line still reports the difference. Basic parameters are compared field by field at
 * fixed offsets in the basic block. Frames are paired by their position in the image and then
 * compared part by part, using the record numbers from definedFrameNumbers for their labels.
 */
#include "link/verify_compare.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "document/parameter_words.h"
#include "editing/bcc_names.h"
#include "editing/control_names.h"

namespace tarn {

namespace {

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// Compares the lengths too, so a range that is merely a prefix of the other counts as different.
template <typename A, typename B>
bool sameBytes(const A& a, const B& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

std::string differs(const std::string& what, const std::string& file, const std::string& module) {
    return what + " differs (file " + file + ", module " + module + ")";
}

// "0x", four digits and the terminator take 7 of the 8 bytes; a 16-bit value never needs more
// digits.
std::string hexWord(std::uint16_t word) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%04X", word);
    return buf;
}

// A text field whose texts agree but whose bytes behind the terminator do not.
std::string textDiffers(const std::string& what, const std::string& file,
                        const std::string& module) {
    if (file == module) {
        return what + " differs in the bytes after its text " + quoted(file);
    }
    return differs(what, quoted(file), quoted(module));
}

// Shows kind and text, and the size only for an array. Two slots with different bytes can
// therefore give the same words, which compareFrame has to handle.
std::string segmentWords(ConstSlotView s) {
    if (s.isNull()) {
        return "null";
    }
    std::string words = std::string(segmentKindName(s.kindValue())) + " " + quoted(s.text());
    if (s.isArray()) {
        words += " size " + std::to_string(s.size());
    }
    return words;
}

// A rule without a name is shown by its number, so an unexpected value from a module still gives a
// readable line.
std::string ruleWords(std::uint8_t rule) {
    std::optional<std::string_view> name = bccRuleName(rule);
    return name ? std::string(*name) : "rule " + std::to_string(rule);
}

// The differences of one frame, each prefixed with `label`.
// `layout`: whether the computed fields count (they follow from the frames, so beside a
// missing or an extra frame they differ anyway).
void compareFrame(ConstRecordView file, ConstRecordView module, const std::string& label,
                  bool layout, std::vector<std::string>& out) {
    auto add = [&](std::string text) { out.push_back(label + ": " + text); };
    if (file.txRx() != module.txRx()) {
        add(differs("Tx/Rx", std::string(directionName(file.txRx())),
                    std::string(directionName(module.txRx()))));
    }
    if (!sameBytes(file.nameBytes(), module.nameBytes())) {
        add(textDiffers("name", file.name(), module.name()));
    }
    if (!sameBytes(file.header(), module.header())) {
        add(differs("header", formatHeader(file.header()), formatHeader(module.header())));
    }
    for (int k = 0; k < kSlotCount; ++k) {
        ConstSlotView a = file.slot(k);
        ConstSlotView b = module.slot(k);
        if (!sameBytes(a.bytes(), b.bytes())) {
            const std::string what = "segment " + std::to_string(k + 1);
            const std::string fa = segmentWords(a);
            const std::string fb = segmentWords(b);
            // Equal words mean the difference lies in bytes segmentWords leaves out; printing both
            // sides would show the same text twice.
            add(fa == fb ? what +
                               " differs in bytes the segment does not show ("
                               "index, size or bytes after its text)"
                         : differs(what, fa, fb));
        }
    }
    if (!sameBytes(file.tail(), module.tail())) {
        add(differs("tail", formatTail(file.tail()), formatTail(module.tail())));
    }
    if (!sameBytes(file.bcc().bytes(), module.bcc().bytes())) {
        const std::uint8_t ra = file.bcc().rule();
        const std::uint8_t rb = module.bcc().rule();
        // The rule is named when it differs; otherwise the difference is in the other BCC bytes,
        // and the line says so without values.
        add(ra != rb ? differs("BCC", ruleWords(ra), ruleWords(rb))
                     : "BCC settings differ (data type, range or mask)");
    }
    if (!sameBytes(file.responseNameBytes(), module.responseNameBytes())) {
        add(textDiffers("immediate response", file.responseName(), module.responseName()));
    }
    // These three values are compared one by one because they are computed and not typed by the
    // user. The caller passes `layout` false when the frame counts differ.
    if (layout &&
        (file.nextOffset() != module.nextOffset() || file.segmentCount() != module.segmentCount() ||
         file.arrayCount() != module.arrayCount())) {
        add("layout differs (next offset, segment or array count)");
    }
}

struct BasicField {
    const char* name;
    std::size_t offset;  // in the basic block
    std::size_t size;
};

}  // namespace

std::vector<std::string> compareBasicParameters(const FrameDocument& file,
                                                const FrameDocument& module) {
    std::vector<std::string> out;
    // The module's parameters in the words of the file's side.
    FrameDocument shown = module;
    // Changes only the copy, so that both descriptions use the same side's wording. The byte
    // comparison below still reads the untouched `module`.
    shown.setChannel(file.channel());
    const ParameterWords a = describeParameters(file);
    const ParameterWords b = describeParameters(shown);
    // Adds a line only when the two texts differ and tells whether it did; the serial settings
    // rely on that result.
    auto word = [&](const char* name, const std::string& fa, const std::string& fb) {
        if (fa != fb) {
            out.push_back(differs(std::string("Basic parameter ") + name, fa, fb));
            return true;
        }
        return false;
    };
    const auto ba = file.basicBlock();
    const auto bb = module.basicBlock();
    // Both blocks are read over the same range, so offset plus size must stay within the basic
    // block.
    auto bytesDiffer = [&](std::size_t offset, std::size_t size) {
        return !std::equal(ba.begin() + offset, ba.begin() + offset + size, bb.begin() + offset);
    };
    static constexpr BasicField kStation{"Station", 0, 1};
    static constexpr BasicField kMonitor{"Monitor Entry", 1, 1};
    static constexpr BasicField kType{"Type", 2, 2};
    static constexpr BasicField kSerial{"serial settings", 4, 2};
    static constexpr BasicField kInit{"Init Command", 6, FrameDocument::kInitCommandSize};

    // The bytes decide first, then the words. If both values read alike, the raw numbers are shown
    // instead: raw values 3 and 7 with the same description give "(file 3, module 7)".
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
        // word() stands left of || on purpose. The other way round, a differing baud rate would
        // short-circuit the later calls and their lines would be lost.
        named = word("Data Bit", a.dataBits, b.dataBits) || named;
        named = word("Parity", a.parity, b.parity) || named;
        named = word("Stop Bit", a.stopBits, b.stopBits) || named;
        // The word differs but none of the four settings does, so the raw word is shown in hex to
        // keep the difference from vanishing.
        if (!named) {
            out.push_back(differs("Basic parameter serial settings word",
                                  hexWord(file.serialSettings()),
                                  hexWord(module.serialSettings())));
        }
    }
    if (bytesDiffer(kInit.offset, kInit.size)) {
        out.push_back(
            textDiffers("Basic parameter Init Command", file.initCommand(), module.initCommand()));
    }
    return out;
}

// The position in the result is the image entry and the value is the record number, in ascending
// order because the records are scanned from 0.
std::vector<int> definedFrameNumbers(const FrameDocument& doc) {
    std::vector<int> numbers;
    for (int i = 0; i < kRecordCount; ++i) {
        if (doc.record(i).isDefined()) {
            numbers.push_back(i);
        }
    }
    return numbers;
}

std::vector<std::string> compareFrameData(const FrameDocument& expected,
                                          const FrameDocument& module,
                                          const std::vector<int>& numbers) {
    std::vector<std::string> out;
    // The counts are capped at the number of records, which keeps record(j) in range whatever
    // count an unpacked image carries.
    const int fileFrames = std::min<int>(expected.frameCount(), kRecordCount);
    const int moduleFrames = std::min<int>(module.frameCount(), kRecordCount);
    // Runs to the larger count so that surplus frames on either side are reported. Pairing is by
    // position: if the module lacks the second of three frames, entry 1 is compared with the
    // file's third frame and entry 2 is reported as missing.
    for (int j = 0; j < std::max(fileFrames, moduleFrames); ++j) {
        ConstRecordView a = expected.record(j);
        ConstRecordView b = module.record(j);
        // With numbers {0, 5}, entry 1 is labelled Frame 5. An entry beyond the list falls back to
        // its own index.
        const int number =
            j < static_cast<int>(numbers.size()) ? numbers[static_cast<std::size_t>(j)] : j;
        const std::string label = "Frame " + std::to_string(number) + " " + quoted(a.name());
        if (j >= moduleFrames) {
            out.push_back(label + ": missing in the module");
        } else if (j >= fileFrames) {
            out.push_back("The module holds a frame the file does not: " + quoted(b.name()) +
                          " (entry " + std::to_string(j) + " of its image)");
        } else if (!sameBytes(a.bytes(), b.bytes())) {
            // A differing frame count shifts the computed offsets anyway, so they are compared
            // only when the counts match.
            compareFrame(a, b, label, fileFrames == moduleFrames, out);
        }
    }
    // A last check for images whose frames gave no line; beside a reported difference the length
    // would add nothing.
    if (out.empty() && expected.imageLength() != module.imageLength()) {
        out.push_back(differs("Download image length", std::to_string(expected.imageLength()),
                              std::to_string(module.imageLength())));
    }
    return out;
}

}  // namespace tarn
