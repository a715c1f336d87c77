#pragma once

// The one place that knows every kind of link port. A program opens its link through a
// NamedLinkPort: at each open the name ("COM1".."COM4", a device path or a network address)
// is resolved once, through the program's PortSetup, to a kind and an address, and the port
// of that kind is made (or kept from the last open) and opened on it.

#include <memory>
#include <string>

#include "serial/addressed_link_port.h"
#include "serial/port_setup.h"

namespace tarn {

// The port for a kind of address: QSerialLinkPort for a serial device, NetworkLinkPort for
// tcp:// and rfc2217://.
std::unique_ptr<AddressedLinkPort> makeLinkPort(PortKind kind, const PortSetup& setup);

class NamedLinkPort : public LinkPort {
  public:
    explicit NamedLinkPort(PortSetup setup);
    // Every open opens `device` (a path or an address), whatever port name the link asks
    // for: a device named for its own sake, not as what a COM port stands for.
    NamedLinkPort(PortSetup setup, std::string device);
    ~NamedLinkPort() override;

    bool open(std::string_view portName, int receiveQueue, int transmitQueue) override;
    std::string openFailure() const override;
    std::string lineFailure() const override;
    std::string deviceName() const override;
    bool applySettings(const LineSettings& settings) override;
    std::string settingsFailure() const override;
    bool flush(Queue queue) override;
    void writeChar(std::uint8_t c) override;
    void write(std::span<const std::uint8_t> bytes) override;
    int readChar(std::uint8_t& c) override;
    int read(std::uint8_t* buffer, int count) override;
    int takeError() override;
    bool raiseDtr() override;
    bool dropDtr() override;
    bool disableNotifications() override;
    bool close() override;
    std::int16_t handle() const override;
    bool waitReadable(int ms) override;
    void releaseThread() override;
    void adoptThread() override;

    // The port the last open made; null before the first open.
    LinkPort* current() const { return port_.get(); }

  private:
    PortSetup setup_;
    std::string device_;  // empty: open the name asked for
    PortKind kind_ = PortKind::Serial;
    std::unique_ptr<AddressedLinkPort> port_;
};

}  // namespace tarn
