/*
 * Decides which device a COM port stands for and where that choice came from. resolveComPortSource
 * holds the order of precedence, and the other resolve functions lead to it for COM ports, keeping
 * either the whole result or just the device. Nothing is cached: the environment is read again on
 * each call that gets that far.
 */
#include "serial/port_resolver.h"

#include <cstdlib>

namespace tarn {

std::string_view portSourceWord(PortSource source) {
    switch (source) {
        case PortSource::Option:
            return "option";
        case PortSource::Environment:
            return "environment";
        case PortSource::Saved:
            return "saved";
        case PortSource::Default:
            // Leaves the switch for the shared return below, which also covers a value outside the
            // enum.
            break;
    }
    return "default";
}

std::string comStandsFor(std::string_view comName, const ResolvedPort& resolved) {
    return std::string(comName) + " stands for " + resolved.device + " (" +
           std::string(portSourceWord(resolved.source)) + ").";
}

std::string comPortVariable(int comPort) {
    return "TARN_" + std::string(comPortName(comPort));
}

std::string defaultComDevice(int comPort) {
    return "/dev/ttyS" + std::to_string(comPort);
}

ResolvedPort resolveComPortSource(int comPort, const PortOverrides& overrides,
                                  const SavedPorts& saved) {
    // A number without a COM name gets an empty device, and this return comes before the number is
    // used as an index.
    if (comPortName(comPort).empty()) {
        return {};
    }
    const auto index = static_cast<std::size_t>(comPort);
    if (!overrides[index].empty()) {
        return {overrides[index], PortSource::Option};
    }
    const std::string variable = comPortVariable(comPort);
    // A variable set to an empty text counts as not set, so the saved assignment is tried next.
    if (const char* fromEnv = std::getenv(variable.c_str()); fromEnv != nullptr && *fromEnv) {
        return {fromEnv, PortSource::Environment};
    }
    if (!saved[index].empty()) {
        return {saved[index], PortSource::Saved};
    }
    return {defaultComDevice(comPort), PortSource::Default};
}

std::string resolveComPort(int comPort, const PortOverrides& overrides, const SavedPorts& saved) {
    return resolveComPortSource(comPort, overrides, saved).device;
}

ComPortPaths resolveComPorts(const PortOverrides& overrides, const SavedPorts& saved) {
    ComPortPaths paths;
    for (int i = 0; i < kComPortCount; ++i) {
        paths[static_cast<std::size_t>(i)] = resolveComPort(i, overrides, saved);
    }
    return paths;
}

ResolvedPort resolvePortName(std::string_view portName, const PortOverrides& overrides,
                             const SavedPorts& saved) {
    const int index = comPortIndex(portName);
    // Not a COM name: the text itself is the device and is reported as Option, without a look at
    // overrides, environment or saved ports.
    if (index < 0) {
        return {std::string(portName), PortSource::Option};
    }
    return resolveComPortSource(index, overrides, saved);
}

std::string resolvePortDevice(std::string_view portName, const PortOverrides& overrides,
                              const SavedPorts& saved) {
    return resolvePortName(portName, overrides, saved).device;
}

}  // namespace tarn
