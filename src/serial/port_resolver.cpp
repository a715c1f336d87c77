#include "serial/port_resolver.h"

#include <cstdlib>

namespace tarn {

int comPortIndex(std::string_view portName) {
    if (portName.size() == 4 && portName.substr(0, 3) == "COM" && portName[3] >= '1' &&
        portName[3] <= '4') {
        return portName[3] - '1';
    }
    return -1;
}

std::string resolveComPort(int comPort, const PortOverrides& overrides) {
    if (comPort < 0 || comPort > 3) {
        return {};
    }
    const auto index = static_cast<std::size_t>(comPort);
    if (!overrides[index].empty()) {
        return overrides[index];
    }
    const std::string variable = "TARN_COM" + std::to_string(comPort + 1);
    if (const char* fromEnv = std::getenv(variable.c_str()); fromEnv != nullptr && *fromEnv) {
        return fromEnv;
    }
    return "/dev/ttyS" + std::to_string(comPort);
}

ComPortPaths resolveComPorts(const PortOverrides& overrides) {
    ComPortPaths paths;
    for (int i = 0; i < 4; ++i) {
        paths[static_cast<std::size_t>(i)] = resolveComPort(i, overrides);
    }
    return paths;
}

std::string resolvePortDevice(std::string_view portName, const PortOverrides& overrides) {
    int index = comPortIndex(portName);
    return index < 0 ? std::string(portName) : resolveComPort(index, overrides);
}

}  // namespace tarn
