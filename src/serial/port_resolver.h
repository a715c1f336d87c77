#pragma once

// Which device "COM1".."COM4" stands for on this machine: a front end's --comN option,
// else the environment variable TARN_COMn, else /dev/ttyS0../dev/ttyS3.

#include <array>
#include <string>
#include <string_view>

#include "serial/com_port.h"

namespace tarn {

// Paths given on the command line for COM1..COM4; empty = not given.
using PortOverrides = std::array<std::string, kComPortCount>;

// The device for comPort 0..3.
std::string resolveComPort(int comPort, const PortOverrides& overrides = {});

// The devices COM1..COM4 stand for, as the Port dialog shows them; the result can be given
// to QSerialLinkPort as its overrides.
using ComPortPaths = std::array<std::string, kComPortCount>;
ComPortPaths resolveComPorts(const PortOverrides& overrides = {});

// The device for a port name; a name other than COM1..COM4 is taken as a device path.
std::string resolvePortDevice(std::string_view portName, const PortOverrides& overrides = {});

}  // namespace tarn
