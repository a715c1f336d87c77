#pragma once

// tarn-frame ports: the serial devices present and what COM1..COM4 stand for, with where
// each came from; --set COMn PATH and --unset COMn change the assignments kept in the user's
// settings (the ones the editor's Port dialog keeps).

#include <iosfwd>
#include <vector>

#include "serial/port_resolver.h"
#include "serial/serial_devices.h"

namespace CLI {
class App;
}

namespace tarn {

struct CliRun;

void addPortsCommand(CLI::App& app, CliRun& run);

// The list `tarn-frame ports` prints.
void printDevices(std::ostream& out, const std::vector<SerialDevice>& devices);
void printComPorts(std::ostream& out, const PortOverrides& overrides, const SavedPorts& saved);

}  // namespace tarn
