#include "serial/telnet_codec.h"

#include <libtelnet.h>

#include "serial/com_port_control.h"

namespace tarn {

namespace {

// Data must pass unchanged: binary both ways. Go-ahead is useless on a serial stream. Echo
// and every other option are refused: an echoing server would mix our own requests into
// the module's answers.
bool supported(std::uint8_t option, bool ours, TelnetCodec::Role role) {
    if (option == TELNET_TELOPT_BINARY || option == TELNET_TELOPT_SGA) {
        return true;
    }
    // A client sends COM port control, a server takes it.
    return option == rfc2217::kComPortOption && ours == (role == TelnetCodec::Role::Client);
}

constexpr telnet_telopt_t kNoOptions[] = {{-1, 0, 0}};

}  // namespace

TelnetCodec::TelnetCodec(Role role)
    : role_(role),
      // The negotiation is ours (proxy mode): the library would not tell of a refusal.
      telnet_(telnet_init(kNoOptions, &TelnetCodec::onEvent, TELNET_FLAG_PROXY, this)) {}

TelnetCodec::~TelnetCodec() {
    if (telnet_ != nullptr) {
        telnet_free(telnet_);
    }
}

void TelnetCodec::start() {
    offer(true, TELNET_TELOPT_BINARY);
    offer(false, TELNET_TELOPT_BINARY);
    offer(role_ == Role::Client, rfc2217::kComPortOption);
}

void TelnetCodec::offer(bool ours, std::uint8_t option) {
    OptionState& o = (ours ? us_ : him_)[option];
    if (o.on || o.asked) {
        return;
    }
    o.asked = true;
    telnet_negotiate(telnet_, ours ? TELNET_WILL : TELNET_DO, option);
}

// RFC 854's rule against loops: answer only a request that changes an option's state, and
// take an answer to our own request as it is.
void TelnetCodec::negotiated(bool ours, bool enable, std::uint8_t option) {
    OptionState& o = (ours ? us_ : him_)[option];
    const unsigned char yes = ours ? TELNET_WILL : TELNET_DO;
    const unsigned char no = ours ? TELNET_WONT : TELNET_DONT;
    if (enable && !supported(option, ours, role_)) {
        telnet_negotiate(telnet_, no, option);
        return;
    }
    if (enable != o.on) {
        o.on = enable;
        if (!o.asked) {
            telnet_negotiate(telnet_, enable ? yes : no, option);
        }
    }
    o.asked = false;
    // For a client the server's DO/DONT decides, for a server the client's WILL/WONT.
    if (option == rfc2217::kComPortOption && ours == (role_ == Role::Client)) {
        comPort_ = enable ? Agreement::Agreed : Agreement::Refused;
    }
}

void TelnetCodec::receive(const std::uint8_t* bytes, std::size_t count, std::string& data) {
    data_ = &data;
    telnet_recv(telnet_, reinterpret_cast<const char*>(bytes), count);
    data_ = nullptr;
}

void TelnetCodec::sendData(std::span<const std::uint8_t> bytes) {
    telnet_send(telnet_, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void TelnetCodec::sendComPort(std::uint8_t command, std::span<const std::uint8_t> value) {
    std::string body(1, static_cast<char>(command));
    body.append(reinterpret_cast<const char*>(value.data()), value.size());
    telnet_subnegotiation(telnet_, rfc2217::kComPortOption, body.data(), body.size());
}

std::string TelnetCodec::takeOutgoing() {
    std::string out;
    out.swap(outgoing_);
    return out;
}

std::vector<ComPortMessage> TelnetCodec::takeComPortMessages() {
    std::vector<ComPortMessage> out;
    out.swap(messages_);
    return out;
}

void TelnetCodec::onEvent(telnet_t* /*telnet*/, telnet_event_t* event, void* self) {
    static_cast<TelnetCodec*>(self)->handle(*event);
}

void TelnetCodec::handle(const telnet_event_t& event) {
    switch (event.type) {
        case TELNET_EV_DATA:
            if (data_ != nullptr) {
                data_->append(event.data.buffer, event.data.size);
            }
            break;
        case TELNET_EV_SEND:
            outgoing_.append(event.data.buffer, event.data.size);
            break;
        case TELNET_EV_DO:
        case TELNET_EV_DONT:
            negotiated(true, event.type == TELNET_EV_DO, event.neg.telopt);
            break;
        case TELNET_EV_WILL:
        case TELNET_EV_WONT:
            negotiated(false, event.type == TELNET_EV_WILL, event.neg.telopt);
            break;
        case TELNET_EV_SUBNEGOTIATION:
            if (event.sub.telopt == rfc2217::kComPortOption && event.sub.size > 0) {
                const auto* b = reinterpret_cast<const std::uint8_t*>(event.sub.buffer);
                messages_.push_back({b[0], std::vector<std::uint8_t>(b + 1, b + event.sub.size)});
            }
            break;
        case TELNET_EV_ERROR:
            if (error_.empty()) {
                error_ = event.error.msg != nullptr ? event.error.msg : "Telnet protocol error";
            }
            break;
        default:
            break;  // warnings, other commands, other options' subnegotiations
    }
}

}  // namespace tarn
