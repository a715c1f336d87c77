#pragma once

// The serial devices present on this machine, as the Port dialog and `tarn-frame ports` list
// them and an open failure names them. Behind an interface so tests can feed a stand-in list.

#include <string>
#include <vector>

namespace tarn {

struct SerialDevice {
    std::string path;  // "/dev/ttyUSB0"
    std::string description;
    std::string manufacturer;
    std::string serialNumber;
    // A /dev/serial/by-id/... link to it: a name that stays when the adapter is plugged
    // in elsewhere. Empty when there is none.
    std::string stableLink;
    // Known to be open in a program: the process that has it (0 when not known).
    bool inUse = false;
    int holderPid = 0;
    std::string holderName;

    friend bool operator==(const SerialDevice&, const SerialDevice&) = default;
};

class SerialDeviceLister {
  public:
    virtual ~SerialDeviceLister() = default;
    virtual std::vector<SerialDevice> list() const = 0;
};

// "in use (process 1234, minicom)", "in use" or "" for a device not known to be in use.
std::string inUseText(const SerialDevice& device);

// The name a user would assign: the stable link when there is one, else the device path.
std::string assignableName(const SerialDevice& device);

}  // namespace tarn
