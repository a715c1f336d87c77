/*
 * Turns decoded capture pieces into three output forms: a brief terminal line, CSV rows and a JSON
 * object. The three renderers take the same piece, its fields, the capture bytes and a style, and
 * share the time and wording helpers, so they differ in layout rather than in what a field means.
 * Piece and field offsets index the given bytes; the style's first offset is added only when an
 * offset is printed. No state is kept between calls.
 */
#include "cli/decoded_text.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "cli/terminal_text.h"
#include "document/parameter_words.h"
#include "editing/json_fields.h"
#include "monitor/capture_times.h"
#include "monitor/decoded_words.h"
#include "text/csv_text.h"

namespace tarn {

namespace {

// The bytes of a "no frame" piece a line shows before "…".
constexpr std::size_t kBriefBytes = 16;

std::string asText(std::span<const std::uint8_t> bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Escaping comes before quoting, so control bytes from the capture reach the terminal as visible
// text.
std::string quoted(std::span<const std::uint8_t> bytes) {
    return '"' + printable(asText(bytes)) + '"';
}

std::string relativeSeconds(std::int64_t us) {
    char text[40];
    // The sign is written apart from the digits because integer division drops it below one
    // second: -250000 us gives quotient 0 and remainder 250000, printed as "-0.250000".
    const char* sign = us < 0 ? "-" : "";
    const std::int64_t a = us < 0 ? -us : us;
    std::snprintf(text, sizeof text, "%s%lld.%06lld", sign, static_cast<long long>(a / 1'000'000),
                  static_cast<long long>(a % 1'000'000));
    return text;
}

// How a field is named at the start of its brief text.
std::string fieldHead(const DecodedField& f) {
    switch (f.kind) {
        case FieldKind::Header:
            return "H";
        case FieldKind::Constant:
            return "SG" + std::to_string(f.segment);
        case FieldKind::Array:
            return printableLatin1(f.name.empty() ? "(no name)" : f.name);
        case FieldKind::Tail:
            return "T";
        case FieldKind::Bcc:
            return "BCC";
        case FieldKind::Extra:
            return "+";
        case FieldKind::Response:
            return "->";
    }
    // Reached only by a kind without a case above, which then gets an empty head. With no default
    // label, compilers that warn about unhandled enumerators can point here when FieldKind grows.
    return {};
}

std::string fieldKindName(FieldKind kind) {
    switch (kind) {
        case FieldKind::Header:
            return "header";
        case FieldKind::Constant:
            return "constant";
        case FieldKind::Array:
            return "array";
        case FieldKind::Tail:
            return "tail";
        case FieldKind::Bcc:
            return "bcc";
        case FieldKind::Extra:
            return "extra";
        case FieldKind::Response:
            return "response";
    }
    return {};
}

}  // namespace

std::string lineTime(std::int64_t us, const PieceStyle& style) {
    if (!style.known) {
        return "-";
    }
    // The zero point is subtracted only for relative times; wall times are passed on as they are.
    return style.wall ? localTimeText(us, "%H:%M:%S", 6) : relativeSeconds(us - style.zeroUs);
}

std::string fullTime(std::int64_t us, const PieceStyle& style) {
    if (!style.known) {
        return {};
    }
    return style.wall ? localTimeText(us, "%Y-%m-%d %H:%M:%S", 6)
                      : relativeSeconds(us - style.zeroUs);
}

std::string briefLine(const DecodedFrame& piece, const std::vector<DecodedField>& fields,
                      std::span<const std::uint8_t> bytes, const PieceStyle& style) {
    std::string line = lineTime(piece.timeUs, style) + " " +
                       offsetText(style.firstOffset + piece.offset) + " " +
                       printableLatin1(pieceLabel(piece));
    if (piece.kind == PieceKind::NoFrame) {
        // The piece must lie inside bytes, since subspan does not check its range. A 20-byte piece
        // shows its first 16 bytes followed by the ellipsis, while the count in parentheses still
        // says 20.
        const auto shown =
            bytes.subspan(piece.offset, std::min<std::size_t>(piece.length, kBriefBytes));
        line += " (" + std::to_string(piece.length) +
                (piece.length == 1 ? " byte) | " : " bytes) | ") + hexPairs(shown) +
                (piece.length > kBriefBytes ? " \u2026" : "");
        return line;
    }
    const std::string near = nearText(piece, bytes, OffsetBase::Hex, style.firstOffset);
    if (!near.empty()) {
        line += " (" + near + ")";
    }
    for (const DecodedField& f : fields) {
        line += " | " + fieldHead(f);
        switch (f.kind) {
            case FieldKind::Array:
            case FieldKind::Bcc:
                if (!f.bytes.empty()) {
                    // A check code sent as hex digits is readable text and is quoted, like array
                    // data; a binary one is shown as byte pairs.
                    line += " " + (f.kind == FieldKind::Array || f.hexDigits ? quoted(f.bytes)
                                                                             : hexPairs(f.bytes));
                }
                break;
            case FieldKind::Response:
                line += " " + printableLatin1(f.response);
                if (f.responseRecord < 0) {
                    line += " (no frame of that name)";
                }
                // Skips the meaning appended below, as the response name and the note above
                // already say it.
                continue;
            default:
                if (!f.bytes.empty()) {
                    line += " " + hexPairs(f.bytes);
                }
                break;
        }
        const std::string meaning = fieldMeaning(f, OffsetBase::Hex, style.firstOffset);
        // The literal must stay equal to the wording fieldMeaning uses for a field that agrees
        // with its frame; otherwise that word would follow such fields on the line. Extra bytes
        // show their hex alone.
        if (!meaning.empty() && meaning != "matches" && f.kind != FieldKind::Extra) {
            line += " " + meaning;
        }
    }
    return line;
}

std::string csvRows(const DecodedFrame& piece, const std::vector<DecodedField>& fields,
                    std::span<const std::uint8_t> bytes, const PieceStyle& style) {
    // These six columns repeat on each row of the piece, so a row can be read by itself. Record
    // and frame stay blank for an unmatched piece, and the trailing comma closes the status
    // column.
    const std::string head = csvQuoted(fullTime(piece.timeUs, style)) + "," +
                             std::to_string(style.firstOffset + piece.offset) + "," +
                             std::to_string(piece.length) + "," +
                             (piece.matched() ? std::to_string(piece.record) : "") + "," +
                             csvQuoted(latin1ToUtf8(piece.matched() ? piece.name : "")) + "," +
                             csvQuoted(pieceKindName(piece.kind)) + ",";
    if (fields.empty()) {
        // The two commas close the empty field and field_offset columns, which keeps the hex of
        // the whole piece in its own column.
        return head + ",," + hexPairs(bytes.subspan(piece.offset, piece.length)) + "," +
               csvQuoted(piece.kind == PieceKind::Near
                             ? nearText(piece, bytes, OffsetBase::Hex, style.firstOffset)
                             : "") +
               "\n";
    }
    std::string out;
    for (const DecodedField& f : fields) {
        std::string meaning = fieldMeaning(f, OffsetBase::Hex, style.firstOffset);
        out += head + csvQuoted(latin1ToUtf8(fieldName(f))) + "," +
               std::to_string(style.firstOffset + f.offset) + "," + hexPairs(f.bytes) + "," +
               csvQuoted(latin1ToUtf8(f.kind == FieldKind::Response ? meaning : meaning)) + "\n";
    }
    return out;
}

nlohmann::json pieceJson(const DecodedFrame& piece, const std::vector<DecodedField>& fields,
                         std::span<const std::uint8_t> bytes, const PieceStyle& style) {
    nlohmann::json j;
    j["offset"] = style.firstOffset + piece.offset;
    j["length"] = piece.length;
    j["status"] = pieceKindName(piece.kind);
    if (style.known) {
        j["time"] = fullTime(piece.timeUs, style);
        // With zeroUs 5000000, a piece at 17000250 gives 12000250 here and "12.000250" in "time".
        // Wall times keep the full microsecond count.
        j["time_us"] = style.wall ? piece.timeUs : piece.timeUs - style.zeroUs;
    } else {
        // Unknown times are written as null, so both keys are present in every object.
        j["time"] = nullptr;
        j["time_us"] = nullptr;
    }
    // An unmatched piece ends here with its raw bytes, so readers must not expect record, name,
    // direction or fields in it.
    if (!piece.matched()) {
        j["hex"] = hexPairs(bytes.subspan(piece.offset, piece.length), "");
        return j;
    }
    j["record"] = piece.record;
    // nlohmann::json by default throws when it dumps a string that is not valid UTF-8, so Latin-1
    // texts are converted first: byte E9 becomes C3 A9.
    j["name"] = latin1ToUtf8(piece.name);
    j["direction"] = directionName(piece.txRx);
    if (piece.kind == PieceKind::Near) {
        j["near"] = {{"offset", style.firstOffset + piece.nearAt},
                     {"expected", piece.expected ? nlohmann::json(*piece.expected) : nullptr}};
    }
    // Made an array explicitly, because a default json value is null and a piece without fields
    // would otherwise give null in place of [].
    nlohmann::json list = nlohmann::json::array();
    for (const DecodedField& f : fields) {
        nlohmann::json field;
        field["field"] = fieldKindName(f.kind);
        if (f.segment > 0) {
            field["segment"] = f.segment;
        }
        field["label"] = latin1ToUtf8(f.label);
        field["offset"] = style.firstOffset + f.offset;
        if (f.kind == FieldKind::Response) {
            field["response"] = latin1ToUtf8(f.response);
            // A negative record number means that no frame has the response's name; it is written
            // as null.
            field["record"] = f.responseRecord >= 0 ? nlohmann::json(f.responseRecord) : nullptr;
        } else {
            field["hex"] = hexPairs(f.bytes, "");
            field["width"] = f.width;
        }
        // A field of hex digits gets the place of its first problem or its decoded value, not
        // both; with neither known, both keys are left out.
        if (f.hexDigits && f.notHexAt) {
            field["not_hex_at"] = style.firstOffset + *f.notHexAt;
        } else if (f.hexDigits && !f.value.empty()) {
            field["value"] = hexPairs(f.value, "");
        }
        if (f.differsAt) {
            field["differs_at"] = style.firstOffset + *f.differsAt;
        }
        field["meaning"] = latin1ToUtf8(fieldMeaning(f, OffsetBase::Hex, style.firstOffset));
        list.push_back(std::move(field));
    }
    j["fields"] = std::move(list);
    return j;
}

}  // namespace tarn
