#pragma once

// The far end of a network link port: a serial device server on 127.0.0.1, played by a
// thread. It accepts one connection at a time and serves it as raw TCP, or as Telnet with
// COM port control, answering each setting with the value it took (or one it was told to
// take instead). It keeps the data it received and, for the wire tests, the raw bytes.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "serial/telnet_codec.h"

namespace tarn::test {

// A port on 127.0.0.1 that nothing listens on now (the system's pick of a free one).
std::uint16_t freeLoopbackPort();

class NetPeer {
  public:
    enum class Mode { Raw, Rfc2217 };
    struct Behaviour {
        bool refuseComPort = false;  // answer WILL COM-PORT-OPTION with DONT
        bool ignoreTelnet = false;   // never answer the negotiation (a raw port)
        bool answerSettings = true;  // confirm the settings
        // Instead of the baud rate asked for, confirm this one (0: as asked).
        std::uint32_t baudTaken = 0;
    };

    explicit NetPeer(Mode mode);
    NetPeer(Mode mode, Behaviour behaviour);
    ~NetPeer();
    NetPeer(const NetPeer&) = delete;
    NetPeer& operator=(const NetPeer&) = delete;

    bool ok() const { return listen_ >= 0; }
    std::uint16_t port() const { return port_; }
    // "tcp://127.0.0.1:PORT" or "rfc2217://127.0.0.1:PORT".
    std::string address() const;

    // Data to the port (Telnet: 0xFF doubled); waits until the port's side has it.
    void send(const std::string& bytes);
    // Bytes put on the connection as they are, bypassing the Telnet side.
    void sendRaw(const std::string& bytes);
    // A COM port control message (a line-state report, say) to the port.
    void sendComPort(std::uint8_t command, const std::vector<std::uint8_t>& value);
    // Ends the connection: closed (an end of stream), or reset.
    void goAway(bool reset = false);

    // Waits up to `ms` until at least `count` data bytes have arrived; the data so far.
    std::string received(std::size_t count = 1, int ms = 2000);
    // Every byte that came over the connection, Telnet commands included.
    std::string raw();
    // The COM port control requests received, in order.
    std::vector<ComPortMessage> requests();
    // Connections accepted so far; whether the current one has ended (the port closed it).
    int accepted() const { return accepted_; }
    bool ended(int ms = 2000);

  private:
    void run();
    void serve(const std::uint8_t* bytes, std::size_t n);
    void writeAll(const std::string& bytes);
    void waitDelivered();
    void waitConnected();

    Mode mode_;
    Behaviour behaviour_;
    int listen_ = -1;
    int wake_[2] = {-1, -1};
    std::uint16_t port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> accepted_{0};
    std::atomic<bool> ended_{false};
    std::atomic<int> leave_{0};  // goAway(): 1 close, 2 reset
    std::mutex mutex_;           // guards what follows
    int conn_ = -1;
    std::unique_ptr<TelnetCodec> telnet_;
    bool refused_ = false;
    std::string data_;
    std::string raw_;
    std::vector<ComPortMessage> requests_;
};

}  // namespace tarn::test
