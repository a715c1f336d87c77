/*
 * Works on the parsed tree rather than on characters. For each change the tree is flattened into a
 * list of places, one place is drawn, and the kind of value found there selects the routine that
 * alters it. Those routines draw on word tables, built at first use and kept, on number lists by
 * key, and on other values of the same tree. Places point into the tree and a change can move its
 * elements, so the list is collected afresh for every change. Crossing skips the places and copies
 * a frame or a top-level value between two trees.
 */
#include "fuzz/json_mutator.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <map>
#include <span>
#include <vector>

#include "document/frame_document.h"
#include "document/parameter_words.h"
#include "editing/bcc_names.h"
#include "editing/control_names.h"
#include "serial/com_port.h"

namespace tarn::fuzz {

namespace {

using Json = nlohmann::ordered_json;

// Numbers at and around the limits the fields have: counts, slots, records, bytes, words,
// the sides and the baud rates.
constexpr std::array<std::int64_t, 30> kNumbers = {
    0,  1,  2,  3,  4,  5,   7,   8,   9,   15,    16,    20,         23, 24,  31,
    32, 55, 56, 63, 64, 127, 128, 255, 256, 65535, 65536, 2147483647, -1, 232, 422,
};

std::vector<std::string> wordsOf(std::span<const std::string_view> list) {
    return {list.begin(), list.end()};
}

// Duplicates stay in: a word that stands in two of the lists is drawn twice as often.
std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> lists) {
    std::vector<std::string> all;
    for (const auto& list : lists) {
        all.insert(all.end(), list.begin(), list.end());
    }
    return all;
}

// The words a key of the text form takes, from the tables the program itself names things
// with (where it has one); a text under another key takes any of them.
const std::map<std::string, std::vector<std::string>>& wordsByKey() {
    static const std::map<std::string, std::vector<std::string>> all = [] {
        std::vector<std::string> directions;
        for (std::uint16_t txRx = 0; txRx < 3; ++txRx) {
            directions.emplace_back(directionName(txRx));
        }
        std::vector<std::string> ports;
        for (int com = 0; com < 4; ++com) {
            ports.emplace_back(comPortName(com));
        }
        return std::map<std::string, std::vector<std::string>>{
            {"lineType",
             joined({wordsOf(lineTypeItems(kChannel232)), wordsOf(lineTypeItems(kChannel422)),
                     wordsOf(switchedLineTypeItems(kChannel232))})},
            {"parity", wordsOf(kParityItems)},
            {"monitorEntry", wordsOf(kMonitorEntryItems)},
            {"direction", directions},
            {"comPort", ports},
            {"rule", wordsOf(bccRuleNames())},
            {"dataType", joined({wordsOf(bccDataTypeNames()), {"Convert", "None"}})},
            {"range", {"H[1]~T[0]", "H[0]~T[1]", "H[2]~T[1]", "H[1]~T[2]", "H[0]~T[0]"}},
            {"mask", {"&ff", "|0f", "^5", "&7f", "|80", "^ff"}},
            {"initCommand", {"ATZ", "ATDT0123", "", "AT&F"}},
        };
    }();
    return all;
}

// The lists of all keys in one row, so a key with many words weighs more here than one with few.
const std::vector<std::string>& anyWord() {
    static const std::vector<std::string> all = [] {
        std::vector<std::string> w;
        for (const auto& [key, list] : wordsByKey()) {
            w.insert(w.end(), list.begin(), list.end());
        }
        return w;
    }();
    return all;
}

// The numbers a key takes: the baud rates the lists offer, the sides, and the ranges of the
// counts.
std::vector<std::int64_t> numbersOf(const std::string& key) {
    // std::stoll throws on a text that does not start with a number, so each item of the baud
    // lists has to be numeric.
    if (key == "baud") {
        std::vector<std::int64_t> rates;
        for (std::uint16_t channel : {kChannel232, kChannel422}) {
            for (std::string_view rate : baudItems(channel)) {
                rates.push_back(std::stoll(std::string(rate)));
            }
        }
        return rates;
    }
    if (key == "channel") {
        return {kChannel232, kChannel422};
    }
    if (key == "dataBits") {
        return {7, 8};
    }
    if (key == "stopBits") {
        return {1, 2};
    }
    if (key == "version") {
        return {1};
    }
    if (key == "slot") {
        return {1, 2, 3, 4, 5, 6, 7, 8};
    }
    if (key == "record") {
        return {0, 1, 2, 31, 62, 63};
    }
    if (key == "station") {
        return {0, 1, 15, 31};
    }
    // Empty means the key has no fixed set; mutateNumber then goes on to neighbours and limits.
    return {};
}

// A header or tail text of up to eight places: control names, the BCC's place, characters.
std::string listText(std::minstd_rand& random) {
    std::string text;
    const int places = static_cast<int>(random() % 9);
    for (int i = 0; i < places; ++i) {
        // Codes 0 to 129, so a little past the ASCII range. A code that has no control name and is
        // a bracket or not printable adds nothing, and the text then has fewer places than were
        // drawn.
        const auto code = static_cast<std::uint8_t>(random() % 130);
        if (random() % 6 == 0) {
            text += "[BCC]";
        } else if (auto name = controlName(code, false)) {
            text += "[" + std::string(*name) + "]";
        } else if (code >= 0x20 && code < 0x7F && code != '[' && code != ']') {
            text += "[" + std::string(1, static_cast<char>(code)) + "]";
        }
    }
    return text;
}

// Every value of the text, with the key it stands under ("" in a list).
struct Place {
    // Points into the tree, not at a copy. It holds only until an object or list above the value
    // gains or loses an element.
    Json* value;
    std::string key;
};

// Parents come before their children and the root comes first, so the result is never empty. The
// recursion goes as deep as the text is nested.
void collect(Json& value, const std::string& key, std::vector<Place>& places) {
    places.push_back({&value, key});
    if (value.is_object()) {
        for (auto& item : value.items()) {
            collect(item.value(), item.key(), places);
        }
    } else if (value.is_array()) {
        for (Json& element : value) {
            // An element takes the key of its list, so the words and numbers fitting that key are
            // tried on it too.
            collect(element, key, places);
        }
    }
}

// `from` must not be empty, as the remainder would divide by zero. The result refers into `from`,
// so it has to be copied before that vector goes.
template <typename T>
const T& pick(const std::vector<T>& from, std::minstd_rand& random) {
    return from[random() % from.size()];
}

void mutateNumber(Json& value, const std::string& key, const std::vector<const Json*>& sameKey,
                  std::minstd_rand& random) {
    // A key with a fixed set gets one of its numbers half the time; otherwise it is treated like
    // any other number.
    if (const std::vector<std::int64_t> fitting = numbersOf(key);
        !fitting.empty() && random() % 2 == 0) {
        value = pick(fitting, random);
        return;
    }
    // Neighbours are worked out without overflow: a text may hold any number.
    const std::int64_t now = value.is_number_integer() ? value.get<std::int64_t>() : 0;
    // Within 2^40 either way, doubling and adding 2 stays far inside 64 bits. A number beyond that
    // always takes case 0 and is replaced from kNumbers.
    const bool small = now > -(std::int64_t{1} << 40) && now < (std::int64_t{1} << 40);
    switch (small ? random() % 5 : 0) {
        case 0:
            value = kNumbers[random() % kNumbers.size()];
            break;
        case 1:
            value = now + 1;
            break;
        case 2:
            value = now - 1;
            break;
        case 3:
            if (!sameKey.empty()) {
                value = *pick(sameKey, random);
                break;
            }
            [[fallthrough]];
        default:
            // Twice the number plus 0 to 2: 8 becomes 16, 17 or 18. Also reached from case 3 when
            // no other value shares the key.
            value = now * 2 + static_cast<std::int64_t>(random() % 3);
            break;
    }
}

void mutateText(Json& value, const std::string& key, const std::vector<const Json*>& sameKey,
                const std::vector<const Json*>& texts, std::minstd_rand& random,
                const ByteMutator& bytes) {
    const bool list = key == "header" || key == "tail";
    if (list && random() % 2 == 0) {
        value = listText(random);
        return;
    }
    const auto fitting = wordsByKey().find(key);
    // Two times in three a key with a word list gets one of its words; the rest go on to the
    // general changes, so unfitting texts are tried as well.
    if (fitting != wordsByKey().end() && random() % 3 != 0) {
        value = pick(fitting->second, random);
        return;
    }
    switch (random() % 6) {
        case 0:
            value = pick(anyWord(), random);
            break;
        case 1:
            if (!sameKey.empty()) {
                value = *pick(sameKey, random);
                break;
            }
            [[fallthrough]];
        case 2:
            // A frame's name where a response is named, and the like.
            if (!texts.empty()) {
                // The texts include the value itself, so this may leave it as it was.
                value = *pick(texts, random);
                break;
            }
            [[fallthrough]];
        case 3: {
            std::string text = value.get<std::string>();
            // Gives the byte mutator at least one character to work on.
            if (text.empty()) {
                text = "x";
            }
            const std::size_t size = text.size();
            // Room to grow: a text of 3 characters gets a buffer of 19, and the mutator is told
            // both sizes. The size it returns, at most 19 here, then cuts the buffer to the real
            // text.
            text.resize(size + 16);
            text.resize(bytes(reinterpret_cast<std::uint8_t*>(text.data()), size, text.size()));
            value = text;
            break;
        }
        case 4:
            value = "";
            break;
        default:
            value = listText(random);
            break;
    }
}

void mutateList(Json& list, std::minstd_rand& random) {
    if (list.empty()) {
        return;
    }
    const std::size_t at = random() % list.size();
    switch (random() % 4) {
        case 0:
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
            break;
        case 1:
            // The new place may be any index up to the end. The element is copied first because
            // inserting can move the one it comes from.
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(random() % (list.size() + 1)),
                        Json(list[at]));
            break;
        case 2:
            std::swap(list[at], list[random() % list.size()]);
            break;
        default:
            // Cuts the list from `at` on; with `at` 0 it becomes empty.
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(at), list.end());
            break;
    }
}

// Takes a key away, or gives the object one that an object elsewhere in the text has.
void mutateObject(Json& object, const std::vector<Place>& places, std::minstd_rand& random) {
    // An empty object has nothing to take away, so it always goes on to the adding below.
    if (!object.empty() && random() % 2 == 0) {
        auto it = object.begin();
        std::advance(it, static_cast<std::ptrdiff_t>(random() % object.size()));
        object.erase(it.key());
        return;
    }
    std::vector<const Place*> keyed;
    for (const Place& p : places) {
        // Values without a key, such as the root, cannot be added to an object, and the object is
        // not put into itself.
        if (!p.key.empty() && p.value != &object) {
            keyed.push_back(&p);
        }
    }
    if (!keyed.empty()) {
        const Place* from = pick(keyed, random);
        // The right side is evaluated first, so the copy exists before operator[] may add a key
        // and move the members; the source can be one of them. A key already there gets the new
        // value.
        object[from->key] = Json(*from->value);
    }
}

void mutateOnce(Json& root, std::minstd_rand& random, const ByteMutator& bytes) {
    std::vector<Place> places;
    collect(root, "", places);
    const Place place = places[random() % places.size()];
    std::vector<const Json*> sameKey;
    std::vector<const Json*> texts;
    for (const Place& p : places) {
        // type() tells signed, unsigned and floating numbers apart: a parsed -1 is not offered for
        // a parsed 5.
        if (p.value != place.value && p.key == place.key &&
            p.value->type() == place.value->type()) {
            sameKey.push_back(p.value);
        }
        if (p.value->is_string()) {
            texts.push_back(p.value);
        }
    }
    Json& value = *place.value;
    // Sometimes a value of another kind, as a hand-edited text may have.
    if (random() % 16 == 0) {
        static const std::array<Json, 5> others = {Json(nullptr), Json(true), Json(7), Json("7"),
                                                   Json::array()};
        value = others[random() % others.size()];
        return;
    }
    // A null fits none of these branches and stays as it is.
    if (value.is_number()) {
        mutateNumber(value, place.key, sameKey, random);
    } else if (value.is_string()) {
        mutateText(value, place.key, sameKey, texts, random, bytes);
    } else if (value.is_boolean()) {
        value = !value.get<bool>();
    } else if (value.is_array()) {
        mutateList(value, random);
    } else if (value.is_object()) {
        mutateObject(value, places, random);
    }
}

// Byte changes can leave invalid UTF-8 in a text. The replace handler writes a substitute
// character there, where the default handler would throw.
std::string written(const Json& root, std::minstd_rand& random) {
    // Both layouts: the export's own and one line.
    return root.dump(random() % 4 == 0 ? -1 : 2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace

std::optional<std::string> mutateJsonText(std::string_view text, std::minstd_rand& random,
                                          const ByteMutator& bytes) {
    // With exceptions turned off, malformed text gives a discarded value instead of a throw.
    Json root = Json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded()) {
        return std::nullopt;
    }
    const int changes = 1 + static_cast<int>(random() % 3);
    for (int i = 0; i < changes; ++i) {
        mutateOnce(root, random, bytes);
    }
    return written(root, random);
}

std::optional<std::string> crossJsonTexts(std::string_view into, std::string_view from,
                                          std::minstd_rand& random) {
    Json a = Json::parse(into.begin(), into.end(), nullptr, false);
    const Json b = Json::parse(from.begin(), from.end(), nullptr, false);
    // A discarded parse is no object either, so this covers malformed text too. An empty `b` would
    // make the remainder below divide by zero.
    if (!a.is_object() || !b.is_object() || b.empty()) {
        return std::nullopt;
    }
    const bool frames = a.contains("frames") && a["frames"].is_array() && b.contains("frames") &&
                        b.at("frames").is_array() && !b.at("frames").empty();
    if (frames && random() % 2 == 0) {
        // A frame of the other text, in the place of one of these or added.
        const Json& frame = b.at("frames")[random() % b.at("frames").size()];
        Json& list = a["frames"];
        // An empty list has no frame to replace, so the frame is added.
        if (!list.empty() && random() % 2 == 0) {
            list[random() % list.size()] = frame;
        } else {
            list.push_back(frame);
        }
        return written(a, random);
    }
    auto it = b.begin();
    std::advance(it, static_cast<std::ptrdiff_t>(random() % b.size()));
    // A key that `a` lacks is added; one it has keeps its position and takes the other value.
    a[it.key()] = it.value();
    return written(a, random);
}

}  // namespace tarn::fuzz
