#pragma once

// Which device "COM1".."COM4" stands for on this machine: a front end's --comN option, else
// the environment variable TARN_COMn, else the device the user assigned (kept in the user's
// settings), else /dev/ttyS0../dev/ttyS3. Every program resolves the names in this order.

#include <array>
#include <string>
#include <string_view>

#include "serial/com_port.h"
#include "serial/port_address.h"

namespace tarn {

// Paths given on the command line for COM1..COM4; empty = not given.
using PortOverrides = std::array<std::string, kComPortCount>;
// Devices the user assigned to COM1..COM4 in the settings; empty = none.
using SavedPorts = std::array<std::string, kComPortCount>;

// Where a resolution came from.
enum class PortSource { Option, Environment, Saved, Default };

struct ResolvedPort {
    std::string device;  // as named: a device path or a network address
    PortSource source = PortSource::Default;

    // What the name stands for: a serial device or a device server on the network.
    PortAddress address() const { return parsePortAddress(device); }

    friend bool operator==(const ResolvedPort&, const ResolvedPort&) = default;
};

// "option", "environment", "saved" or "default", as the programs report a source.
std::string_view portSourceWord(PortSource source);

// "COM1 stands for /dev/ttyUSB0 (saved).", as an open failure ends.
std::string comStandsFor(std::string_view comName, const ResolvedPort& resolved);

// "TARN_COM1".."TARN_COM4" for comPort 0..3.
std::string comPortVariable(int comPort);
// "/dev/ttyS0".."/dev/ttyS3" for comPort 0..3.
std::string defaultComDevice(int comPort);

// The device for comPort 0..3 and where it came from; an empty device for another number.
ResolvedPort resolveComPortSource(int comPort, const PortOverrides& overrides = {},
                                  const SavedPorts& saved = {});

// The device for comPort 0..3.
std::string resolveComPort(int comPort, const PortOverrides& overrides = {},
                           const SavedPorts& saved = {});

// The devices COM1..COM4 stand for.
using ComPortPaths = std::array<std::string, kComPortCount>;
ComPortPaths resolveComPorts(const PortOverrides& overrides = {}, const SavedPorts& saved = {});

// The device for a port name and where it came from; a name other than COM1..COM4 is taken
// as a device path given as an option.
ResolvedPort resolvePortName(std::string_view portName, const PortOverrides& overrides = {},
                             const SavedPorts& saved = {});

// The device for a port name; a name other than COM1..COM4 is taken as a device path.
std::string resolvePortDevice(std::string_view portName, const PortOverrides& overrides = {},
                              const SavedPorts& saved = {});

}  // namespace tarn
