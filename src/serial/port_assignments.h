#pragma once

// The devices the user assigned to COM1..COM4, kept in the user's settings and shared by
// every program. Behind an interface so the resolver's side stays free of the settings
// library and tests can keep assignments in memory.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "serial/port_resolver.h"

namespace tarn {

// New assignments for COM1..COM4: a device, an empty text to remove the assignment, or
// nothing to leave it as it is.
using PortChanges = std::array<std::optional<std::string>, 4>;

class PortAssignments {
  public:
    virtual ~PortAssignments() = default;

    // The assignments as they are kept now; read afresh each time, since another program
    // may have changed them.
    virtual SavedPorts load() const = 0;
    // Makes all the changes or none. False when they could not be kept; failure() then says
    // why.
    virtual bool assign(const PortChanges& changes) = 0;
    // Assigns `device` to comPort 0..3; an empty device removes the assignment.
    bool assign(int comPort, const std::string& device);
    virtual std::string failure() const = 0;
    // Where the assignments are kept, for the user.
    virtual std::string location() const = 0;
    // Why the place they are kept in cannot be read or written (naming it); empty when it can.
    virtual std::string readProblem() const { return {}; }
};

// An assignment as it is kept: the text without surrounding blanks.
std::string trimmedAssignment(std::string_view text);

// Whether a (trimmed) text can be assigned: empty (no assignment), an absolute path on one
// line, or a usable network address (tcp://HOST:PORT, rfc2217://HOST:PORT).
bool isAssignable(std::string_view device);

}  // namespace tarn
