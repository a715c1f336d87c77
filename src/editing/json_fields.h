#pragma once

// Reading and writing the fields of the JSON text form: texts byte for character, hex runs,
// "keep" runs, and a reader whose every error names the key it is about.

#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "seams/user_seam.h"

namespace tarn {

using Json = nlohmann::ordered_json;

// Each byte as the Unicode character of the same number (Latin-1), in UTF-8.
std::string latin1ToUtf8(std::string_view bytes);
// The bytes back; nothing when a character lies above U+00FF.
std::optional<std::string> utf8ToLatin1(std::string_view utf8);

// Any even number of hex digits, 00 included (unlike a constant).
std::optional<std::vector<std::uint8_t>> bytesOfHex(std::string_view text);

// Runs of bytes where `original` differs from `rebuilt`, as {"offset": "hex"}.
Json keepOf(std::span<const std::uint8_t> rebuilt, std::span<const std::uint8_t> original);

class JsonReader {
  public:
    explicit JsonReader(Ui& ui) : ui_(ui) {}

    // Shows "PATH: PROBLEM" and gives false.
    bool fail(const std::string& path, const std::string& problem);

    // Every key of `obj` must be one of `allowed`; every one of `required` must be there.
    bool keys(const Json& obj, const std::string& path,
              std::initializer_list<std::string_view> allowed,
              std::initializer_list<std::string_view> required);

    bool integer(const Json& obj, std::string_view key, const std::string& path, long min, long max,
                 long& out);

    // A text of at most `limit` characters, each a Latin-1 character other than NUL.
    bool text(const Json& obj, std::string_view key, const std::string& path, std::size_t limit,
              std::string& out);

    // Exactly `count` bytes as hex digits.
    bool hex(const Json& obj, std::string_view key, const std::string& path, std::size_t count,
             std::vector<std::uint8_t>& out);

    // A name from `names` (giving the codes 1, 2, ...) or an integer code 0..max.
    bool named(const Json& obj, std::string_view key, const std::string& path,
               std::span<const std::string_view> names, long max, long& out);

    // Applies the optional "keep" runs of `obj` to `block`.
    bool keep(const Json& obj, const std::string& path, std::span<std::uint8_t> block);

    static std::string join(const std::string& path, std::string_view key);

  private:
    Ui& ui_;
};

}  // namespace tarn
