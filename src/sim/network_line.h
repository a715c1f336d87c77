#pragma once

// tarn-sim on a serial device server: the simulator connects to tcp://HOST:PORT or
// rfc2217://HOST:PORT (setting the server's port to the module's 38400 8N1 over RFC 2217) and
// serves the module there, as it would on a serial device. The connection is the network
// link port's; a thread carries the bytes between it and one end of a socket pair, whose
// other end the server reads and writes like a device.

#include <string>

#include "serial/port_address.h"
#include "sim/line_device.h"

namespace tarn::sim {

// Opens `name` (a network address). False with `error` set on failure.
bool openNetworkLine(const std::string& name, LineDevice& line, std::string& error);

}  // namespace tarn::sim
