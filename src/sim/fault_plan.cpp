/*
 * Turns fault descriptions into Fault records and finds the one that applies to a request.
 * parseFault cuts the text at its separators and looks the kind and the action up in two tables,
 * which also supply default values and number bases. The parsed faults are added to a FaultPlan,
 * whose match compares kind, area and frame, with a wildcard for each. Whether an action takes the
 * place of the normal answer is told by replacesAnswer.
 */
#include "sim/fault_plan.h"

#include <array>
#include <charconv>
#include <utility>

namespace tarn::sim {

namespace {

// Read both ways: parseFault goes from name to kind, kindName from kind to name.
constexpr std::array<std::pair<const char*, RequestKind>, 8> kKinds{{
    {"connect", RequestKind::Connect},
    {"disconnect", RequestKind::Disconnect},
    {"cpu", RequestKind::Cpu},
    {"run", RequestKind::Run},
    {"stop", RequestKind::Stop},
    {"write", RequestKind::Write},
    {"read", RequestKind::Read},
    {"any", RequestKind::Any},
}};

// How an action treats its "=VALUE": needsValue refuses a missing one, otherwise defaultValue
// stands in, and hexValue reads it in base 16 and limits it to 0xFF.
struct ActionInfo {
    const char* name;
    FaultAction action;
    bool needsValue;
    unsigned defaultValue;
    bool hexValue;
};

constexpr std::array<ActionInfo, 12> kActions{{
    {"silent", FaultAction::Silent, false, 0, false},
    {"delay", FaultAction::Delay, true, 0, false},
    {"nak", FaultAction::Nak, true, 0, true},
    {"echo", FaultAction::Echo, false, 0, false},
    {"bcc", FaultAction::Bcc, false, 0, false},
    {"noeot", FaultAction::NoEot, false, 0, false},
    {"dropeot", FaultAction::DropEot, false, 0, false},
    {"truncate", FaultAction::Truncate, false, 0, false},
    {"inflate", FaultAction::Inflate, false, 0xFF, true},
    {"empty", FaultAction::Empty, false, 0, false},
    {"garbage", FaultAction::Garbage, false, 8, false},
    {"close", FaultAction::Close, false, 0, false},
}};

bool parseNumber(const std::string& s, unsigned& out, int base) {
    if (s.empty()) {
        return false;
    }
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out, base);
    // The whole string must be consumed, so "8x" fails. For an unsigned target from_chars takes no
    // sign, and in base 16 no "0x" prefix.
    return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

const char* kindName(RequestKind kind) {
    for (const auto& [name, k] : kKinds) {
        if (k == kind) {
            return name;
        }
    }
    return "?";
}

bool replacesAnswer(FaultAction action) {
    return action == FaultAction::Silent || action == FaultAction::Nak ||
           action == FaultAction::Garbage || action == FaultAction::Close;
}

// "write.22#3:silent" splits at the colon into "write.22#3" and "silent"; the target then loses
// "#3" (frame 3) and ".22" (area "22"), which leaves "write" for the kind table. `error` is
// written only on failure.
std::optional<Fault> parseFault(const std::string& text, std::string& error) {
    Fault f;
    auto colon = text.find(':');
    if (colon == std::string::npos) {
        error = "fault '" + text + "': expected KIND[.AREA][#N]:ACTION[=VALUE]";
        return std::nullopt;
    }
    std::string target = text.substr(0, colon);
    std::string action = text.substr(colon + 1);

    // The frame is cut off before the area is looked for, or the area would come out as "22#3" and
    // fail the length check.
    auto hash = target.find('#');
    if (hash != std::string::npos) {
        unsigned n = 0;
        // 0 is refused because a stored frame of 0 means every frame; leaving out "#N" is the way
        // to ask for that.
        if (!parseNumber(target.substr(hash + 1), n, 10) || n == 0) {
            error = "fault '" + text + "': frame number must be 1 or more";
            return std::nullopt;
        }
        f.frame = static_cast<int>(n);
        target.resize(hash);
    }
    auto dot = target.find('.');
    if (dot != std::string::npos) {
        f.area = target.substr(dot + 1);
        target.resize(dot);
        // An empty area after the dot is refused too, since "" would match any area.
        if (f.area.size() != 2) {
            error = "fault '" + text + "': area must be two characters such as 22";
            return std::nullopt;
        }
    }
    bool kindFound = false;
    for (const auto& [name, k] : kKinds) {
        if (target == name) {
            f.kind = k;
            kindFound = true;
        }
    }
    if (!kindFound) {
        error = "fault '" + text + "': unknown request kind '" + target + "'";
        return std::nullopt;
    }

    std::string value;
    auto eq = action.find('=');
    if (eq != std::string::npos) {
        value = action.substr(eq + 1);
        action.resize(eq);
    }
    for (const auto& info : kActions) {
        if (action != info.name) {
            continue;
        }
        f.action = info.action;
        f.value = info.defaultValue;
        // "garbage" and "garbage=" both give the default 8, while "delay=" is refused like
        // "delay". "nak=1F" is read as hex and gives 31; "nak=100" is over one byte and refused.
        if (value.empty()) {
            if (info.needsValue) {
                error = "fault '" + text + "': " + info.name + " needs a value";
                return std::nullopt;
            }
        } else if (!parseNumber(value, f.value, info.hexValue ? 16 : 10) ||
                   (info.hexValue && f.value > 0xFF)) {
            error = "fault '" + text + "': bad value '" + value + "'";
            return std::nullopt;
        }
        return f;
    }
    error = "fault '" + text + "': unknown action '" + action + "'";
    return std::nullopt;
}

// The order of adding decides: a broad fault such as "any:silent" hides every fault added after
// it, so narrower ones go first. The result points into the plan's vector, and a later add may
// leave it dangling.
const Fault* FaultPlan::match(RequestKind kind, const std::string& area, int frame) const {
    for (const auto& f : faults_) {
        if (f.kind != RequestKind::Any && f.kind != kind) {
            continue;
        }
        if (!f.area.empty() && f.area != area) {
            continue;
        }
        if (f.frame != 0 && f.frame != frame) {
            continue;
        }
        return &f;
    }
    return nullptr;
}

}  // namespace tarn::sim
