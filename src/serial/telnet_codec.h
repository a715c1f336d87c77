#pragma once

// The Telnet side of a connection to a serial device server (libtelnet underneath): data
// bytes with 0xFF doubled both ways, option negotiation (binary both ways, suppress go-ahead,
// and the COM port control option; everything else refused), and the COM port control
// subnegotiations. It only turns bytes into bytes: the caller moves them over the socket.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct telnet_t;
union telnet_event_t;

namespace tarn {

// One COM-PORT-OPTION subnegotiation: its command and the value bytes after it.
struct ComPortMessage {
    std::uint8_t command = 0;
    std::vector<std::uint8_t> value;

    friend bool operator==(const ComPortMessage&, const ComPortMessage&) = default;
};

class TelnetCodec {
  public:
    // A client offers to send COM port control (WILL); a server asks for it (DO).
    enum class Role { Client, Server };
    enum class Agreement { Pending, Agreed, Refused };

    explicit TelnetCodec(Role role);
    ~TelnetCodec();
    TelnetCodec(const TelnetCodec&) = delete;
    TelnetCodec& operator=(const TelnetCodec&) = delete;

    // Queues this side's opening offers.
    void start();
    // Bytes from the connection: the data they carry is appended to `data`; the answers
    // the protocol needs are queued for sending.
    void receive(const std::uint8_t* bytes, std::size_t count, std::string& data);
    // Queues data bytes, 0xFF doubled.
    void sendData(std::span<const std::uint8_t> bytes);
    // Queues IAC SB COM-PORT-OPTION command value IAC SE, 0xFF in the value doubled.
    void sendComPort(std::uint8_t command, std::span<const std::uint8_t> value);
    // What is to be written to the connection, taken out.
    std::string takeOutgoing();
    bool hasOutgoing() const { return !outgoing_.empty(); }

    // Whether the other side agreed to COM port control.
    Agreement comPort() const { return comPort_; }
    // The COM port control subnegotiations received, taken out.
    std::vector<ComPortMessage> takeComPortMessages();
    // The first protocol error the other side made (empty while there is none).
    const std::string& error() const { return error_; }

  private:
    struct OptionState {
        bool on = false;
        bool asked = false;  // our request is out, its answer not in
    };

    static void onEvent(telnet_t* telnet, telnet_event_t* event, void* self);
    void handle(const telnet_event_t& event);
    void offer(bool ours, std::uint8_t option);
    void negotiated(bool ours, bool enable, std::uint8_t option);

    Role role_;
    telnet_t* telnet_ = nullptr;
    std::string outgoing_;
    std::string* data_ = nullptr;  // where receive() puts data while it runs
    Agreement comPort_ = Agreement::Pending;
    std::array<OptionState, 256> us_{};   // options this side performs
    std::array<OptionState, 256> him_{};  // options the other side performs
    std::vector<ComPortMessage> messages_;
    std::string error_;
};

}  // namespace tarn
