#pragma once

// What a program knows about its COM ports: the --comN options, the user's assignments and
// the devices present. The front end fills it at start-up; the link port and the Port
// dialog resolve every name through it, so all programs use one order.

#include <string>
#include <string_view>

#include "serial/port_resolver.h"

namespace tarn {

class PortAssignments;
class SerialDeviceLister;

struct PortSetup {
    PortOverrides overrides;
    PortAssignments* assignments = nullptr;       // null: nothing saved, nothing can be assigned
    const SerialDeviceLister* devices = nullptr;  // null: the devices present are not known

    // The assignments as kept now (empty without a store).
    SavedPorts saved() const;
    ResolvedPort resolve(int comPort) const;
    // The device for "COM1".."COM4"; any other name is taken as a device path.
    ResolvedPort resolveName(std::string_view portName) const;
};

}  // namespace tarn
