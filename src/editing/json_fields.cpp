/*
 * Converts between stored bytes and the JSON text form, and checks JSON input field by field. The
 * free functions handle Latin-1 texts, hex runs and the difference between two blocks. The
 * JsonReader methods share one pattern: check the value, report the first problem through fail
 * with the full key path, and write the output only on success. They fetch required values with
 * at(), which throws on an absent key, so keys must have accepted the object first. The reader's
 * keep applies the runs that keepOf wrote.
 */
#include "editing/json_fields.h"

#include <algorithm>

#include "editing/control_names.h"
#include "text/hex_text.h"

namespace tarn {

namespace {

constexpr std::string_view kImportCaption = "Import Error";

}  // namespace

std::string latin1ToUtf8(std::string_view bytes) {
    std::string out;
    for (char c : bytes) {
        auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += static_cast<char>(b);
        } else {
            // Two bytes carry the eight bits: 0xE9 gives 0xC3 (top two bits 3) and then 0xA9 (low
            // six bits 0x29).
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

// Nothing when a character lies above U+00FF. The parser has already checked the UTF-8.
std::optional<std::string> utf8ToLatin1(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
        } else if ((b == 0xC2 || b == 0xC3) && i + 1 < utf8.size()) {
            // Only the lead bytes C2 and C3 encode U+0080 to U+00FF, so C3 A9 gives (3 << 6) |
            // 0x29 = 0xE9. Any higher lead byte ends in nullopt.
            auto next = static_cast<unsigned char>(utf8[i + 1]);
            out += static_cast<char>(((b & 0x03) << 6) | (next & 0x3F));
            // Steps over the second byte of the pair, which would otherwise be taken for a
            // character of its own.
            ++i;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

// Any even number of hex digits, 00 included (unlike a constant).
std::optional<std::vector<std::uint8_t>> bytesOfHex(std::string_view text) {
    if (text.size() % 2 != 0) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int hi = hexDigitValue(text[i]);
        int lo = hexDigitValue(text[i + 1]);
        // A negative value marks a character that is no hex digit; the whole text is then refused,
        // not just the pair. An empty text gives an empty vector, so callers that need bytes must
        // check for that.
        if (hi < 0 || lo < 0) {
            return std::nullopt;
        }
        out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    return out;
}

// `rebuilt` must be at least as long as `original`, as only the latter bounds the loops. With
// original 01 02 03 04 and rebuilt 01 FF FF 04 the result is {"1": "0203"}; equal blocks give an
// empty object.
Json keepOf(std::span<const std::uint8_t> rebuilt, std::span<const std::uint8_t> original) {
    Json keep = Json::object();
    std::size_t i = 0;
    while (i < original.size()) {
        if (original[i] == rebuilt[i]) {
            ++i;
            continue;
        }
        std::size_t start = i;
        while (i < original.size() && original[i] != rebuilt[i]) {
            ++i;
        }
        keep[std::to_string(start)] = bytesToHex(original.subspan(start, i - start));
    }
    return keep;
}

// The constant false lets a check report and leave in one statement, `return fail(...)`. An empty
// path, the top level, is shown as "input".
bool JsonReader::fail(const std::string& path, const std::string& problem) {
    ui_.showMessage((path.empty() ? std::string("input") : path) + ": " + problem, kImportCaption,
                    Icon::Warning, Buttons::Ok);
    return false;
}

// Unknown keys are looked for before missing ones, so a misspelt required key is reported under
// the spelling the user wrote.
bool JsonReader::keys(const Json& obj, const std::string& path,
                      std::initializer_list<std::string_view> allowed,
                      std::initializer_list<std::string_view> required) {
    if (!obj.is_object()) {
        return fail(path, "must be an object");
    }
    for (const auto& item : obj.items()) {
        if (std::find(allowed.begin(), allowed.end(), item.key()) == allowed.end()) {
            return fail(join(path, item.key()), "unknown key");
        }
    }
    for (std::string_view key : required) {
        if (!obj.contains(key)) {
            return fail(join(path, key), "missing");
        }
    }
    return true;
}

bool JsonReader::integer(const Json& obj, std::string_view key, const std::string& path, long min,
                         long max, long& out) {
    const Json& v = obj.at(key);
    if (!v.is_number_integer()) {
        return fail(join(path, key), "must be an integer");
    }
    // An unsigned value is compared as unsigned first, so that 18446744073709551615 is refused and
    // not read as -1. The cast to long runs only once the value is known to be at most `max`; this
    // needs a `max` that is not negative.
    bool inRange = v.is_number_unsigned()
                       ? v.get<std::uint64_t>() <= static_cast<std::uint64_t>(max) &&
                             static_cast<long>(v.get<std::uint64_t>()) >= min
                       : v.get<std::int64_t>() >= min && v.get<std::int64_t>() <= max;
    if (!inRange) {
        return fail(join(path, key),
                    "must lie between " + std::to_string(min) + " and " + std::to_string(max));
    }
    out = static_cast<long>(v.get<std::int64_t>());
    return true;
}

// The limit is checked after the conversion, so it counts stored bytes: "é" takes two bytes in
// UTF-8 but counts as one character here.
bool JsonReader::text(const Json& obj, std::string_view key, const std::string& path,
                      std::size_t limit, std::string& out) {
    const Json& v = obj.at(key);
    if (!v.is_string()) {
        return fail(join(path, key), "must be a string");
    }
    auto bytes = utf8ToLatin1(v.get_ref<const std::string&>());
    if (!bytes) {
        return fail(join(path, key), "holds a character above U+00FF");
    }
    if (bytes->find('\0') != std::string::npos) {
        return fail(join(path, key), "holds a NUL character");
    }
    if (bytes->size() > limit) {
        return fail(join(path, key), "longer than " + std::to_string(limit) + " characters");
    }
    out = *bytes;
    return true;
}

bool JsonReader::hex(const Json& obj, std::string_view key, const std::string& path,
                     std::size_t count, std::vector<std::uint8_t>& out) {
    const Json& v = obj.at(key);
    if (!v.is_string()) {
        return fail(join(path, key), "must be a string");
    }
    auto bytes = bytesOfHex(v.get_ref<const std::string&>());
    if (!bytes || bytes->size() != count) {
        return fail(join(path, key), "must be " + std::to_string(2 * count) + " hex digits");
    }
    out = *bytes;
    return true;
}

// Codes start at 1, so the second entry of `names` gives 2. The integer form also reaches codes
// that have no name, 0 among them, which lets unusual stored values be written and read back.
bool JsonReader::named(const Json& obj, std::string_view key, const std::string& path,
                       std::span<const std::string_view> names, long max, long& out) {
    const Json& v = obj.at(key);
    if (v.is_number_integer()) {
        return integer(obj, key, path, 0, max, out);
    }
    if (v.is_string()) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (names[i] == v.get_ref<const std::string&>()) {
                out = static_cast<long>(i + 1);
                return true;
            }
        }
        return fail(join(path, key), "unknown name \"" + v.get<std::string>() + "\"");
    }
    return fail(join(path, key), "must be a string or an integer");
}

// `block` must already hold the rebuilt bytes, since only the listed runs are replaced. Runs are
// copied as they are checked, so after a false return the earlier ones are already in the block.
bool JsonReader::keep(const Json& obj, const std::string& path, std::span<std::uint8_t> block) {
    if (!obj.contains("keep")) {
        return true;
    }
    const Json& keep = obj.at("keep");
    std::string where = join(path, "keep");
    if (!keep.is_object()) {
        return fail(where, "must be an object");
    }
    for (const auto& item : keep.items()) {
        const std::string& key = item.key();
        std::size_t offset = 0;
        bool digits =
            !key.empty() && key.size() <= 5 &&
            std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; });
        // At most five plain digits get here, so stoul can neither overflow nor meet a sign or a
        // space, which it would accept.
        if (digits) {
            offset = std::stoul(key);
        }
        if (!digits || offset >= block.size()) {
            return fail(join(where, key), "not an offset in the block");
        }
        if (!item.value().is_string()) {
            return fail(join(where, key), "must be a string");
        }
        auto bytes = bytesOfHex(item.value().get_ref<const std::string&>());
        // A run may end exactly at the end of the block: in a block of 64 bytes, offset 62 takes
        // two bytes but not three. An empty run is refused.
        if (!bytes || bytes->empty() || offset + bytes->size() > block.size()) {
            return fail(join(where, key), "must be hex digits within the block");
        }
        std::ranges::copy(*bytes, block.begin() + static_cast<std::ptrdiff_t>(offset));
    }
    return true;
}

// "segments" and "size" give "segments.size"; at the top level the key stands alone, without a
// leading dot.
std::string JsonReader::join(const std::string& path, std::string_view key) {
    return path.empty() ? std::string(key) : path + "." + std::string(key);
}

}  // namespace tarn
