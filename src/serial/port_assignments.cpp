/*
 * Trims and checks the text of a COM port assignment, and turns a change to one port into the
 * change set that the virtual assign takes.
 */
#include "serial/port_assignments.h"

namespace tarn {

std::string trimmedAssignment(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return std::string(text);
}

bool PortAssignments::assign(int comPort, const std::string& device) {
    // An empty device still fills its slot, which means removal; the other ports get nullopt and
    // stay as they are.
    const auto at = [&](int i) {
        return i == comPort ? std::optional<std::string>(device) : std::nullopt;
    };
    return assign(PortChanges{at(0), at(1), at(2), at(3)});
}

bool isAssignable(std::string_view device) {
    if (device.empty()) {
        return true;
    }
    if (isNetworkName(device)) {
        return parsePortAddress(device).problem.empty();
    }
    // The explicit length 3 keeps the NUL in the set.
    return device.front() == '/' &&
           device.find_first_of(std::string_view("\n\r\0", 3)) == std::string_view::npos;
}

}  // namespace tarn
