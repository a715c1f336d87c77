#pragma once

// The serial devices of this machine as QSerialPortInfo finds them (pseudo-terminals are not
// among them), with their /dev/serial/by-id names and whether a program has them open.

#include "serial/serial_devices.h"

namespace tarn {

class SystemSerialDevices : public SerialDeviceLister {
  public:
    std::vector<SerialDevice> list() const override;
};

// Whether a program is known to have `device` (a canonical path) open: the live owner of its
// lock file, else a process seen holding it. Fills the in-use fields of `d`.
void findHolder(const std::string& device, SerialDevice& d);

}  // namespace tarn
