#include "serial/port_resolver.h"

#include <cstdlib>

namespace tarn {

std::string resolveComPort(int comPort, const PortOverrides& overrides) {
    const std::string_view name = comPortName(comPort);
    if (name.empty()) {
        return {};
    }
    const auto index = static_cast<std::size_t>(comPort);
    if (!overrides[index].empty()) {
        return overrides[index];
    }
    const std::string variable = "TARN_" + std::string(name);
    if (const char* fromEnv = std::getenv(variable.c_str()); fromEnv != nullptr && *fromEnv) {
        return fromEnv;
    }
    return "/dev/ttyS" + std::to_string(comPort);
}

ComPortPaths resolveComPorts(const PortOverrides& overrides) {
    ComPortPaths paths;
    for (int i = 0; i < kComPortCount; ++i) {
        paths[static_cast<std::size_t>(i)] = resolveComPort(i, overrides);
    }
    return paths;
}

std::string resolvePortDevice(std::string_view portName, const PortOverrides& overrides) {
    int index = comPortIndex(portName);
    return index < 0 ? std::string(portName) : resolveComPort(index, overrides);
}

}  // namespace tarn
