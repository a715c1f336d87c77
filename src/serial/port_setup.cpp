/*
 * Feeds the overrides and the current assignments to the resolver, loading the assignments anew
 * for each COM port looked up.
 */
#include "serial/port_setup.h"

#include "serial/port_assignments.h"

namespace tarn {

SavedPorts PortSetup::saved() const {
    return assignments != nullptr ? assignments->load() : SavedPorts{};
}

ResolvedPort PortSetup::resolve(int comPort) const {
    return resolveComPortSource(comPort, overrides, saved());
}

ResolvedPort PortSetup::resolveName(std::string_view portName) const {
    // A device path needs no assignments, so the store is not read for it.
    return resolvePortName(portName, overrides,
                           comPortIndex(portName) < 0 ? SavedPorts{} : saved());
}

}  // namespace tarn
