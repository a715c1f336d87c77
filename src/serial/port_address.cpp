/*
 * Turns a device name into either a serial path or a network address, without opening anything.
 * parsePortAddress asks isNetworkName whether the text starts with a scheme, picks the kind from
 * that scheme and leaves the rest to splitHostPort. Failures are not thrown but land in the
 * problem field, so a caller has to look there before using host and port.
 */
#include "serial/port_address.h"

#include <algorithm>
#include <cctype>

namespace tarn {

namespace {

constexpr std::string_view kSchemeEnd = "://";
constexpr std::string_view kExpected = "expected tcp://HOST:PORT or rfc2217://HOST:PORT";

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool hostCharacter(unsigned char c) {
    // Names, IPv4 and (inside brackets) IPv6 addresses; no blanks, controls or URL syntax.
    return std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_' || c == ':' || c == '%';
}

// Splits "HOST:PORT" or "[V6]:PORT"; false with `problem` set when it is neither.
bool splitHostPort(std::string_view rest, PortAddress& a) {
    std::string_view host;
    std::string_view port;
    if (!rest.empty() && rest.front() == '[') {
        const std::size_t close = rest.find(']');
        // The length test comes before rest[close + 1] so that nothing is read past the end. For
        // "[::1]:4000" close is 4, the host is the three characters inside the brackets and the
        // port starts at 6.
        if (close == std::string_view::npos || close + 1 >= rest.size() || rest[close + 1] != ':') {
            a.problem =
                "an IPv6 address is written in brackets with a port after it, as in "
                "tcp://[::1]:4000";
            return false;
        }
        host = rest.substr(1, close - 1);
        port = rest.substr(close + 2);
    } else {
        const std::size_t colon = rest.rfind(':');
        if (colon == std::string_view::npos) {
            a.problem = "no port number (" + std::string(kExpected) + ")";
            return false;
        }
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
        // The split is at the last colon, so "::1:4000" gives the host "::1". A colon left in the
        // host means an IPv6 address without brackets, where the port cannot be told from the last
        // group.
        if (host.find(':') != std::string_view::npos) {
            a.problem = "an IPv6 address is written in brackets, as in tcp://[::1]:4000";
            return false;
        }
    }
    if (host.empty()) {
        a.problem = "no host (" + std::string(kExpected) + ")";
        return false;
    }
    if (!std::all_of(host.begin(), host.end(), [](char c) { return hostCharacter(c); })) {
        a.problem = "the host may hold only letters, digits, '-', '.', '_' and, for IPv6, ':'";
        return false;
    }
    unsigned long number = 0;
    // At most five digits keep std::stoul from overflowing: the largest value it can see is 99999,
    // which the range test below rejects.
    const bool digits =
        !port.empty() && port.size() <= 5 &&
        std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
    if (digits) {
        number = std::stoul(std::string(port));
    }
    if (!digits || number < 1 || number > 65535) {
        a.problem = "the port must be a number from 1 to 65535";
        return false;
    }
    // Written only after the checks have passed, so a failed split leaves the host empty and the
    // port 0.
    a.host = std::string(host);
    a.port = static_cast<std::uint16_t>(number);
    return true;
}

}  // namespace

bool isNetworkName(std::string_view name) {
    const std::size_t end = name.find(kSchemeEnd);
    if (end == std::string_view::npos || end == 0) {
        return false;
    }
    const std::string_view scheme = name.substr(0, end);
    return std::all_of(scheme.begin(), scheme.end(), [](unsigned char c) {
        return std::isalnum(c) != 0 || c == '+' || c == '-' || c == '.';
    });
}

PortAddress parsePortAddress(std::string_view name) {
    PortAddress a;
    if (!isNetworkName(name)) {
        a.device = std::string(name);
        return a;
    }
    const std::size_t end = name.find(kSchemeEnd);
    const std::string scheme = lower(name.substr(0, end));
    std::string_view rest = name.substr(end + kSchemeEnd.size());
    if (scheme == "tcp") {
        a.kind = PortKind::Tcp;
    } else if (scheme == "rfc2217") {
        a.kind = PortKind::Rfc2217;
    } else {
        // Tcp here makes network() true for the unknown scheme; the problem text marks the address
        // as unusable.
        a.kind = PortKind::Tcp;
        a.problem = "unknown kind of address " + scheme + ":// (" + std::string(kExpected) + ")";
        return a;
    }
    // A trailing slash is how a URL is often written; nothing else may follow the port.
    if (!rest.empty() && rest.back() == '/') {
        rest.remove_suffix(1);
    }
    // The result can be dropped because a failed split has already set a.problem.
    splitHostPort(rest, a);
    return a;
}

std::string hostAndPort(const PortAddress& address) {
    const bool v6 = address.host.find(':') != std::string::npos;
    return (v6 ? "[" + address.host + "]" : address.host) + " port " + std::to_string(address.port);
}

}  // namespace tarn
