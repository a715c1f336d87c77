/*
 * Keeps the edited COM choice and device assignments apart from the saved ones. Edits go to held_,
 * while saved_ stays the baseline that changes() compares with. Lookups go through the shared
 * resolver, so an assignment held here still ranks below an option or an environment variable.
 */
#include "serial/port_selection.h"

namespace tarn {

// held_ starts equal to saved_, so changes() reports nothing until assign() alters an entry.
PortSelection::PortSelection(int comPort, int cpuMode, PortOverrides overrides, SavedPorts saved)
    : comPort_(comPort >= 0 && comPort <= 2 ? comPort : 3),
      redundancy_(cpuMode != 0),
      overrides_(std::move(overrides)),
      saved_(saved),
      held_(saved) {}

void PortSelection::choose(int comPort) {
    if (comPort >= 0 && comPort <= 3) {
        comPort_ = comPort;
    }
}

const std::string& PortSelection::assignment(int comPort) const {
    return held_.at(static_cast<std::size_t>(comPort));
}

void PortSelection::assign(int comPort, std::string_view text) {
    if (comPort >= 0 && comPort <= 3) {
        held_[static_cast<std::size_t>(comPort)] = trimmedAssignment(text);
    }
}

ResolvedPort PortSelection::resolution(int comPort) const {
    // An entry that cannot be assigned counts as none in this copy, so half-typed text falls
    // through to the default device while held_ keeps it.
    SavedPorts usable = held_;
    for (std::string& device : usable) {
        if (!isAssignable(device)) {
            device.clear();
        }
    }
    return resolveComPortSource(comPort, overrides_, usable);
}

ResolvedPort PortSelection::unassignedResolution(int comPort) const {
    return resolveComPortSource(comPort, overrides_, SavedPorts{});
}

int PortSelection::firstUnassignable() const {
    for (int i = 0; i < 4; ++i) {
        if (!isAssignable(held_[static_cast<std::size_t>(i)])) {
            return i;
        }
    }
    return -1;
}

PortChanges PortSelection::changes() const {
    PortChanges changes{};
    for (std::size_t i = 0; i < held_.size(); ++i) {
        if (held_[i] != saved_[i]) {
            // A cleared assignment goes out as an empty string, which is distinct from no value
            // (unchanged).
            changes[i] = held_[i];
        }
    }
    return changes;
}

std::string sourceDetail(int comPort, const ResolvedPort& resolved) {
    switch (resolved.source) {
        case PortSource::Option:
            return "option --com" + std::to_string(comPort + 1);
        case PortSource::Environment:
            return "environment " + comPortVariable(comPort);
        case PortSource::Saved:
        case PortSource::Default:
            break;
    }
    return std::string(portSourceWord(resolved.source));
}

}  // namespace tarn
