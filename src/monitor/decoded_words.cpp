/*
 * Puts decoded fields and near frames into short English phrases. fieldMeaning() and nearText()
 * add `first` to positions within the decoded bytes before offsetText() writes them, so the reader
 * sees capture offsets.
 */
#include "monitor/decoded_words.h"

#include <cstdio>

#include "text/hex_text.h"

namespace tarn {

std::string offsetText(std::uint64_t offset, OffsetBase base) {
    // Room for the 20 digits of the largest 64-bit decimal and the terminator. Six digits is a
    // minimum width, so larger offsets are not cut.
    char text[24];
    std::snprintf(text, sizeof text, base == OffsetBase::Hex ? "%06llx" : "%06llu",
                  static_cast<unsigned long long>(offset));
    return text;
}

std::string hexPairs(std::span<const std::uint8_t> bytes, std::string_view separator) {
    std::string out;
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        if (k > 0) {
            out += separator;
        }
        appendHexPair(out, bytes[k], HexCase::Lower);
    }
    return out;
}

std::string fieldName(const DecodedField& f) {
    if (f.kind == FieldKind::Constant) {
        return "SG" + std::to_string(f.segment) + " " + f.label;
    }
    return f.label;
}

std::string fieldMeaning(const DecodedField& f, OffsetBase base, std::uint64_t first) {
    // A field of width 0 has no bytes by design and is not called missing.
    const bool missing = f.bytes.empty() && f.width > 0;
    const bool short_ = !f.bytes.empty() && f.bytes.size() < f.width;
    switch (f.kind) {
        case FieldKind::Header:
        case FieldKind::Constant:
        case FieldKind::Tail:
            if (missing) {
                return "missing";
            }
            // A difference counts only within the bytes present. A field at offset 4 with 2 of its
            // 4 bytes and differsAt 6 fails 6 < 6 and is reported as "cut short".
            if (f.differsAt && *f.differsAt < f.offset + f.bytes.size()) {
                return "differs at " + offsetText(first + *f.differsAt, base);
            }
            return short_ ? "cut short" : "matches";
        case FieldKind::Array:
        case FieldKind::Bcc: {
            if (missing) {
                return "missing";
            }
            std::string text;
            // Bad hex digits take precedence over a value. With neither, the text stays empty
            // unless the field is short.
            if (f.notHexAt) {
                text = "not hex digits from " + offsetText(first + *f.notHexAt, base);
            } else if (!f.value.empty()) {
                text = "= 0x" + hexPairs(f.value, "");
            }
            if (short_) {
                // A short field with the value 01 reads "= 0x01 (cut short)".
                text += text.empty() ? "cut short" : " (cut short)";
            }
            return text;
        }
        case FieldKind::Extra:
            return "past the frame's layout";
        case FieldKind::Response:
            return f.responseRecord >= 0
                       ? "answered by " + std::to_string(f.responseRecord) + " " + f.response
                       : "no frame is named " + f.response;
    }
    return {};
}

std::string nearText(const DecodedFrame& piece, std::span<const std::uint8_t> bytes,
                     OffsetBase base, std::uint64_t first) {
    if (piece.kind != PieceKind::Near) {
        return {};
    }
    if (!piece.expected) {
        return "ends at " + offsetText(first + piece.nearAt, base) + ", before its layout";
    }
    // The bounds check keeps a position past the end from being read; 0 is shown in that case.
    const std::uint8_t found = piece.nearAt < bytes.size() ? bytes[piece.nearAt] : 0;
    return "byte " + offsetText(first + piece.nearAt, base) + " is " + hexPairs({&found, 1}) +
           ", expected " + hexPairs({&*piece.expected, 1});
}

}  // namespace tarn
