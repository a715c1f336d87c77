#pragma once

// What a device name stands for: a serial device path, or a serial device server on the
// network, reached as raw TCP ("tcp://HOST:PORT": the server holds the line settings) or
// as Telnet with COM port control ("rfc2217://HOST:PORT": the tool sets the line).

#include <cstdint>
#include <string>
#include <string_view>

namespace tarn {

enum class PortKind { Serial, Tcp, Rfc2217 };

struct PortAddress {
    PortKind kind = PortKind::Serial;
    std::string device;  // Serial: the device path as named
    std::string host;    // Tcp, Rfc2217: a host name or address (an IPv6 one without brackets)
    std::uint16_t port = 0;
    // A network name that cannot be used: what is wrong with it. Empty otherwise.
    std::string problem;

    bool network() const { return kind != PortKind::Serial; }

    friend bool operator==(const PortAddress&, const PortAddress&) = default;
};

// Takes "tcp://HOST:PORT" and "rfc2217://HOST:PORT" (the scheme in any case; an IPv6 host in
// brackets) as network addresses; a name with another "SCHEME://" is a network name with a
// problem; anything else is a serial device path.
PortAddress parsePortAddress(std::string_view name);

// True for a name that parsePortAddress takes as a network name (good or not).
bool isNetworkName(std::string_view name);

// "HOST port PORT" ("[::1] port 4000"), as messages name the far end.
std::string hostAndPort(const PortAddress& address);

}  // namespace tarn
