#pragma once

// The link port over a TCP connection to a serial device server: raw TCP ("tcp://HOST:PORT",
// the server holds the line settings) or Telnet with COM port control
// ("rfc2217://HOST:PORT": the line settings and DTR are set on the server's port, 0xFF is
// doubled both ways). Plain sockets and poll(): no event loop, no thread of its own, so it
// waits and reads exactly as the serial port does and may be handed between threads.
//
// A connection that ends (the server closed it, reset it, or the network failed) makes the
// port "gone", as an unplugged adapter does: what arrived before is still read, then reads
// report it, waits return at once, and lineFailure() names the far end and the reason.

#include <memory>
#include <string>
#include <vector>

#include "serial/addressed_link_port.h"
#include "serial/port_address.h"
#include "serial/telnet_codec.h"

namespace tarn {

class NetworkLinkPort : public AddressedLinkPort {
  public:
    // How long the port waits for the far end, in milliseconds.
    struct Limits {
        int connectMs = 10000;   // the connection to be made
        int negotiateMs = 3000;  // the server to take up COM port control
        int answerMs = 3000;     // the server to confirm the line settings
        int writeMs = 10000;     // the server to take what is written
        int closeMs = 200;       // the server to end its side after ours
    };

    NetworkLinkPort();
    explicit NetworkLinkPort(Limits limits);
    ~NetworkLinkPort() override;

    // Opens a network address; a COM name or device path is refused.
    bool open(std::string_view portName, int receiveQueue, int transmitQueue) override;
    bool openResolved(const ResolvedPort& resolved, std::string_view comName, int receiveQueue,
                      int transmitQueue) override;
    std::string openFailure() const override { return openFailure_; }
    std::string lineFailure() const override { return lineFailure_; }
    std::string deviceName() const override { return name_; }
    // Raw TCP: nothing to set. RFC 2217: sets the server's port and waits for it to confirm
    // each setting; false when it sets another value or confirms nothing in time
    // (settingsFailure() says which).
    bool applySettings(const LineSettings& settings) override;
    std::string settingsFailure() const override { return settingsFailure_; }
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
    std::int16_t handle() const override { return handle_; }
    bool waitReadable(int ms) override;

    // The connection's socket, for a caller that waits on it together with other
    // descriptors (tarn-sim's bridge); -1 while closed or once the connection has ended.
    int descriptor() const { return fd_; }

  private:
    bool failOpen(const std::string& what, const ResolvedPort& resolved, std::string_view comName);
    bool negotiate(std::string& failure);
    // Takes in what the connection has without waiting.
    void pump();
    void take(const std::uint8_t* bytes, std::size_t count);
    void dropOverrun();  // the oldest unread bytes beyond the limit
    void sendRaw(std::string_view bytes);
    void sendTelnet();  // writes what the Telnet side has queued
    void control(std::uint8_t value);
    void lose(const std::string& reason);
    std::size_t available() const { return rx_.size() - rxPos_; }
    bool usable() const { return fd_ >= 0 && !gone_; }

    Limits limits_;
    PortAddress address_;
    std::string name_;
    int fd_ = -1;
    std::int16_t handle_ = -1;
    std::unique_ptr<TelnetCodec> telnet_;  // RFC 2217 only
    std::string rx_;  // data taken from the connection and not yet read, from rxPos_
    std::size_t rxPos_ = 0;
    bool gone_ = false;
    int errors_ = 0;           // line errors the server reported, until takeError()
    bool collecting_ = false;  // applySettings waits for these answers
    std::vector<ComPortMessage> answers_;
    std::string openFailure_;
    std::string lineFailure_;
    std::string settingsFailure_;
};

}  // namespace tarn
