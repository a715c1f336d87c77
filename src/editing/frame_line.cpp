/*
 * Breaks a frame record into fields in the order they stand on the line: header, segments, then
 * the tail split at its BCC places. Each field gets a width and an offset, and the widths add up
 * to the length of the line. A segment of unknown kind still gets a field, so that readable() can
 * report the line as not fully understood.
 */
#include "editing/frame_line.h"

#include <algorithm>
#include <optional>

#include "editing/bcc_names.h"
#include "editing/bcc_settings.h"

namespace tarn {

namespace {

// The multiplication sign in Latin-1, as document texts are single bytes.
constexpr char kTimes = '\xD7';

constexpr std::uint8_t kDataTypeAscii = 1;

std::string byteCount(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " byte" : " bytes");
}

// Gives, for example, "BCC SUM 2, ASCII: 2 bytes, ^ff". A rule or data type without a name appears
// as its number, and the mask is added only for rules that read one.
std::string bccLabel(ConstBccView b) {
    std::string text = "BCC ";
    if (auto rule = bccRuleName(b.rule())) {
        text += *rule;
    } else {
        text += "rule " + std::to_string(b.rule());
    }
    text += ", ";
    if (auto type = bccDataTypeName(b.dataType())) {
        text += *type;
    } else {
        text += "data type " + std::to_string(b.dataType());
    }
    text += ": " + byteCount(bccWidth(b.dataType()));
    if (bccRuleReadsMask(b.rule())) {
        text += ", " + formatMask(b.maskOp(), b.maskValue()).value_or("mask ?");
    }
    return text;
}

LineField arrayField(int n, ConstSlotView s) {
    LineField f;
    f.kind = LineFieldKind::Array;
    f.segment = n;
    f.name = s.text();
    f.size = s.size();
    f.hexDigits = s.kind() == SegmentKind::ArrayConvert;
    // Convert sends each byte as two hex digits, so size 3 takes 6 bytes on the line; without it
    // size 3 takes 3.
    f.width = f.hexDigits ? 2 * static_cast<std::size_t>(f.size) : f.size;
    f.label = (f.name.empty() ? std::string("(no name)") : f.name) + ' ' + kTimes +
              std::to_string(f.size) + (f.hexDigits ? " Convert: " : " None: ") +
              byteCount(f.width);
    return f;
}

// The segment's field; none for a null slot.
std::optional<LineField> segmentField(int n, ConstSlotView s) {
    LineField f;
    f.segment = n;
    // Switches on the raw number, because a stored record can hold a kind that SegmentKind does
    // not name.
    switch (s.kindValue()) {
        case static_cast<std::uint16_t>(SegmentKind::Null):
            return std::nullopt;
        case static_cast<std::uint16_t>(SegmentKind::ConstAscii): {
            // The length comes from the text itself here, while a hex constant needs its stored
            // size.
            const std::string text = s.text();
            f.kind = LineFieldKind::Constant;
            f.bytes.assign(text.begin(), text.end());
            break;
        }
        case static_cast<std::uint16_t>(SegmentKind::ConstHex): {
            // A damaged size must not read past the text field.
            const std::size_t count = std::min<std::size_t>(s.size(), s.textBytes().size());
            f.kind = LineFieldKind::Constant;
            f.bytes.assign(s.textBytes().begin(),
                           s.textBytes().begin() + static_cast<std::ptrdiff_t>(count));
            break;
        }
        case static_cast<std::uint16_t>(SegmentKind::ArrayConvert):
        case static_cast<std::uint16_t>(SegmentKind::ArrayNone):
            return arrayField(n, s);
        default:
            f.kind = LineFieldKind::Unknown;
            f.label = "kind " + std::to_string(s.kindValue());
            // Returns before a width is worked out, so offsets behind such a field cannot be
            // relied on; check readable() first.
            return f;
    }
    f.width = f.bytes.size();
    return f;
}

}  // namespace

// As ASCII the one-byte check value is sent as two hex digits.
std::size_t bccWidth(std::uint8_t dataType) {
    return dataType == kDataTypeAscii ? 2 : 1;
}

const std::vector<std::uint8_t>& FrameLine::header() const {
    // The result is a reference, so the empty case needs an object that outlives the call.
    // Otherwise it points into `fields` and lasts only as long as they are unchanged.
    static const std::vector<std::uint8_t> none;
    return !fields.empty() && fields.front().kind == LineFieldKind::Header ? fields.front().bytes
                                                                           : none;
}

bool FrameLine::readable() const {
    return std::ranges::none_of(
        fields, [](const LineField& f) { return f.kind == LineFieldKind::Unknown; });
}

FrameLine frameLine(ConstRecordView r, int record) {
    FrameLine line;
    line.record = record;
    line.name = r.name();
    line.txRx = r.txRx();
    line.responseName = r.responseName();
    // Takes the offset from the length so far, so fields must be added in line order. After a
    // one-byte header, a six-byte array gets offset 1 and brings the length to 7.
    auto add = [&line](LineField f) {
        f.offset = line.length;
        line.length += f.width;
        line.fields.push_back(std::move(f));
    };

    LineField header;
    header.kind = LineFieldKind::Header;
    for (std::uint8_t b : r.header()) {
        // Bytes behind the end mark are not part of the header.
        if (b == kListEnd) {
            break;
        }
        header.bytes.push_back(b);
    }
    header.width = header.bytes.size();
    if (header.width > 0) {
        add(std::move(header));
    }
    // Null slots are skipped without renumbering: with slot 2 empty, the fields carry segments 1
    // and 3.
    for (int n = 1; n <= kSlotCount; ++n) {
        if (auto f = segmentField(n, r.slot(n - 1))) {
            add(std::move(*f));
        }
    }
    // The tail in runs of bytes between its BCC places.
    LineField run;
    run.kind = LineFieldKind::Tail;
    auto closeRun = [&] {
        // An empty run adds nothing, so a tail that starts with a BCC place, or has two in a row,
        // produces no empty fields.
        if (!run.bytes.empty()) {
            run.width = run.bytes.size();
            add(std::move(run));
        }
        // The run was moved from, so it is rebuilt with its kind before more bytes are collected.
        run = LineField{};
        run.kind = LineFieldKind::Tail;
    };
    // `j` counts BCC places as well as bytes, which keeps tailIndex equal to the position in the
    // stored tail.
    for (std::size_t j = 0; j < r.tail().size() && r.tail()[j] != kListEnd; ++j) {
        const std::uint8_t b = r.tail()[j];
        if (b == kBccMarker) {
            closeRun();
            LineField bcc;
            bcc.kind = LineFieldKind::Bcc;
            bcc.tailIndex = static_cast<int>(j);
            // The record has one set of BCC settings, so every BCC place in the tail gets the same
            // width and label.
            bcc.width = bccWidth(r.bcc().dataType());
            bcc.hexDigits = r.bcc().dataType() == kDataTypeAscii;
            bcc.label = bccLabel(r.bcc());
            add(std::move(bcc));
            run.tailIndex = static_cast<int>(j) + 1;
        } else {
            if (run.bytes.empty()) {
                run.tailIndex = static_cast<int>(j);
            }
            run.bytes.push_back(b);
        }
    }
    // Adds the bytes behind the last BCC place, or the whole tail if it has none.
    closeRun();
    return line;
}

}  // namespace tarn
