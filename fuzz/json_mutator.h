#pragma once

// Structure-aware mutation of the JSON text form: the text is parsed, a few of its values are
// changed (numbers to neighbours and limits, texts to the words the form uses or to values
// found elsewhere in the same text, lists and objects shortened, lengthened or crossed with
// another text's) and the result is written out again. Nearly every mutant is JSON with the
// keys the importer knows, so the runs get past the parser to the checks of every field
// instead of stopping at the first misplaced character.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace tarn::fuzz {

// Changes characters in place (libFuzzer's own mutation); gives the new size.
using ByteMutator =
    std::function<std::size_t(std::uint8_t* data, std::size_t size, std::size_t maxSize)>;

// The text with one to three of its values changed; nothing when `text` is no JSON.
std::optional<std::string> mutateJsonText(std::string_view text, std::minstd_rand& random,
                                          const ByteMutator& bytes);

// `into` with a part of `from` put in: a frame, or the value of a key both have; nothing
// when either is no JSON object.
std::optional<std::string> crossJsonTexts(std::string_view into, std::string_view from,
                                          std::minstd_rand& random);

}  // namespace tarn::fuzz
