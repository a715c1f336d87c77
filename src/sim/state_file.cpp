/*
 * Saves a module's state as JSON and reads it back, with byte blocks as hex strings. Reading
 * checks every number and block size against the limits of the state's arrays and builds the
 * result in a copy, so a bad file changes nothing. Helpers report trouble by returning false or
 * throwing, and both end as an error text that the file-level functions complete with the path.
 * Writer and reader must agree on the keys and on what a missing one means.
 */
#include "sim/state_file.h"

#include <QByteArray>
#include <QSaveFile>
#include <nlohmann/json.hpp>

#include "document/whole_file.h"
#include "sim/sim_hex.h"

namespace tarn::sim {

namespace {

using nlohmann::json;

// The largest state the simulator writes (56 slots, each with two full images and a full
// library, in hex) is under 10 MB.
constexpr std::size_t kMaxStateFileSize = 16 * 1024 * 1024;

// A template because it serves fixed-size blocks as well as vectors. Its digits must be ones that
// fromHex accepts.
template <typename Bytes>
std::string toHex(const Bytes& bytes) {
    std::string s;
    for (auto b : bytes) {
        appendHex(s, static_cast<std::uint8_t>(b));
    }
    return s;
}

// "0AFF" gives the bytes 0A and FF; "0AF" fails for its odd length and "0aFF" for its small
// letter. An empty string is valid and gives no bytes. After a failure `out` may hold the pairs
// before the bad one.
bool fromHex(const std::string& s, std::vector<std::uint8_t>& out) {
    if (s.size() % 2 != 0) {
        return false;
    }
    out.clear();
    for (std::size_t i = 0; i < s.size(); i += 2) {
        auto b = readHex(s, i);
        if (!b) {
            return false;
        }
        out.push_back(*b);
    }
    return true;
}

// Only a missing key gives the fallback. A value outside a byte throws, so 256 is refused instead
// of wrapping to 0; stateFromJson catches it.
std::uint8_t byteAt(const json& j, const char* key, std::uint8_t fallback) {
    if (!j.contains(key)) {
        return fallback;
    }
    int v = j.at(key).get<int>();
    if (v < 0 || v > 255) {
        throw std::out_of_range(std::string(key) + " out of range");
    }
    return static_cast<std::uint8_t>(v);
}

}  // namespace

// Each slot carries its own number, so the reader does not depend on their order.
std::string stateToJson(const ModuleState& state) {
    json slotList = json::array();
    for (int i = 0; i < kSlots; ++i) {
        const SlotState& s = state.slot[static_cast<std::size_t>(i)];
        json sides = json::array();
        for (const SideState& side : s.sides) {
            sides.push_back({{"basic", toHex(side.basic)},
                             {"image", toHex(side.image)},
                             {"running", side.running}});
        }
        json slot = {{"slot", i},
                     {"present", s.present},
                     {"sides", sides},
                     {"mode",
                      {{"location", s.mode.location},
                       {"rs232c", s.mode.mode232},
                       {"rs422", s.mode.mode422},
                       {"channelOperation", s.mode.channelOperation}}}};
        // Leaving the key out is how "no library" is stored; the reader clears the library when it
        // is missing.
        if (s.library.written) {
            slot["library"] = {{"type", s.library.type}, {"image", toHex(s.library.image)}};
        }
        slotList.push_back(slot);
    }
    json root = {{"modeSwitch", state.modeSwitch},
                 {"osDescription", state.osDescription},
                 {"slots", slotList}};
    return root.dump(1) + "\n";
}

bool stateFromJson(const std::string& text, ModuleState& state, std::string& error) {
    // All changes go to this copy, and each failing return or exception leaves the caller's state
    // as it was.
    ModuleState next = state;
    try {
        json root = json::parse(text);
        next.modeSwitch = byteAt(root, "modeSwitch", next.modeSwitch);
        if (root.contains("osDescription")) {
            next.osDescription = root.at("osDescription").get<std::string>();
        }
        // "slots" is required, as at() throws without it, but the list may be partial: slots not
        // named keep what they had.
        for (const json& slot : root.at("slots")) {
            int i = slot.at("slot").get<int>();
            if (i < 0 || i >= kSlots) {
                error = "slot " + std::to_string(i) + " out of range";
                return false;
            }
            SlotState& s = next.slot[static_cast<std::size_t>(i)];
            s.present = slot.value("present", true);
            if (slot.contains("sides")) {
                const json& sides = slot.at("sides");
                if (sides.size() != kSides) {
                    error = "slot " + std::to_string(i) + ": two sides expected";
                    return false;
                }
                for (std::size_t k = 0; k < kSides; ++k) {
                    SideState& side = s.sides[k];
                    std::vector<std::uint8_t> basic;
                    std::vector<std::uint8_t> image;
                    // The order matters: sizes are checked only once decoding has worked, and the
                    // exact length of "basic" is what keeps the unchecked std::copy below inside
                    // its fixed array.
                    if (!fromHex(sides[k].at("basic").get<std::string>(), basic) ||
                        basic.size() != kBasicSize ||
                        !fromHex(sides[k].at("image").get<std::string>(), image) ||
                        image.size() < 4 || image.size() > kMaxImage) {
                        error = "slot " + std::to_string(i) + ": bad basic block or image";
                        return false;
                    }
                    std::copy(basic.begin(), basic.end(), side.basic.begin());
                    side.image = std::move(image);
                    side.running = sides[k].value("running", false);
                }
            }
            // Without "mode" the slot keeps its present one; with it the whole mode is replaced,
            // and missing fields become 0, or 1 for channelOperation.
            if (slot.contains("mode")) {
                const json& m = slot.at("mode");
                s.mode = OperationMode{byteAt(m, "location", 0), byteAt(m, "rs232c", 0),
                                       byteAt(m, "rs422", 0), byteAt(m, "channelOperation", 1)};
            }
            // Cleared first, so that a library from the state passed in does not survive a file
            // that has none for this slot.
            s.library = {};
            if (slot.contains("library")) {
                const json& lib = slot.at("library");
                s.library.written = true;
                s.library.type = byteAt(lib, "type", 0);
                if (!fromHex(lib.at("image").get<std::string>(), s.library.image) ||
                    s.library.image.size() > kMaxLibrary) {
                    error = "slot " + std::to_string(i) + ": bad library image";
                    return false;
                }
            }
        }
    } catch (const std::exception& e) {
        // Malformed JSON, missing keys, wrong types and byteAt's range errors all arrive here.
        error = e.what();
        return false;
    }
    state = std::move(next);
    return true;
}

// `state` changes only on success. The size limit goes to the reader, so an oversized file is
// refused before any parsing.
bool loadState(const std::string& path, ModuleState& state, std::string& error) {
    const InputText text = readInputFile(QString::fromStdString(path), kMaxStateFileSize);
    if (text.outcome == InputRead::TooLarge) {
        error = path + ": too large for a state file (" + text.reason + ")";
        return false;
    }
    if (text.outcome != InputRead::Read) {
        error = "cannot read " + path + ": " + text.reason;
        return false;
    }
    if (!stateFromJson(text.bytes, state, error)) {
        // Puts the path before the parser's text, as in "sim.json: slot 60 out of range".
        error = path + ": " + error;
        return false;
    }
    return true;
}

// QSaveFile writes to a temporary file and replaces the target only in commit(), the last step of
// the chain; if an earlier one fails, the previous state file stays as it was.
bool saveState(const std::string& path, const ModuleState& state, std::string& error) {
    QSaveFile file(QString::fromStdString(path));
    std::string text = stateToJson(state);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !file.commit()) {
        error = "cannot write " + path + ": " + file.errorString().toStdString();
        return false;
    }
    return true;
}

}  // namespace tarn::sim
