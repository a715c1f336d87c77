/*
 * Checks how a port name is split into kind, device, host and port, and what is said when a
 * network name cannot be used. The first two tests run tables through parsePortAddress, one for
 * the fields and one for the problem text. The last two cover hostAndPort, which words the far
 * end, and resolvePortName, whose result hands out the same kind of address for a COM name.
 */
#include "serial/port_address.h"

#include <gtest/gtest.h>

#include "serial/port_resolver.h"

namespace tarn {
namespace {

// Joined through std::string in the rows below, since two C strings cannot be added.
constexpr const char* kExpected = " (expected tcp://HOST:PORT or rfc2217://HOST:PORT)";

TEST(PortAddress, NamesAndWhatTheyStandFor) {
    struct Case {
        const char* name;
        PortKind kind;
        const char* device;
        const char* host;
        std::uint16_t port;
    };
    // A colon alone does not make a network name, as the by-id row shows. Schemes match in either
    // case, IPv6 brackets are dropped from the host, a zone such as %eth0 stays, and one closing
    // slash is accepted. A name without a port keeps its kind but leaves the host empty and the
    // port 0.
    const Case cases[] = {
        {"/dev/ttyUSB0", PortKind::Serial, "/dev/ttyUSB0", "", 0},
        {"/dev/serial/by-id/usb-FTDI:x", PortKind::Serial, "/dev/serial/by-id/usb-FTDI:x", "", 0},
        {"relative/path", PortKind::Serial, "relative/path", "", 0},
        {"tcp://127.0.0.1:4001", PortKind::Tcp, "", "127.0.0.1", 4001},
        {"TCP://plant-gw.example:1", PortKind::Tcp, "", "plant-gw.example", 1},
        {"tcp://moxa_7/", PortKind::Tcp, "", "", 0},  // no port: see the problems below
        {"rfc2217://10.0.0.9:65535", PortKind::Rfc2217, "", "10.0.0.9", 65535},
        {"RFC2217://[::1]:2217", PortKind::Rfc2217, "", "::1", 2217},
        {"tcp://[fe80::1%eth0]:4000/", PortKind::Tcp, "", "fe80::1%eth0", 4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PortAddress a = parsePortAddress(c.name);
        EXPECT_EQ(a.kind, c.kind);
        EXPECT_EQ(a.device, c.device);
        EXPECT_EQ(a.host, c.host);
        EXPECT_EQ(a.port, c.port);
        EXPECT_EQ(a.network(), c.kind != PortKind::Serial);
        EXPECT_EQ(isNetworkName(c.name), c.kind != PortKind::Serial);
    }
}

TEST(PortAddress, ANetworkNameThatCannotBeUsedSaysWhy) {
    struct Case {
        const char* name;
        std::string problem;
    };
    // 0 and 65536 lie just outside the range whose ends, 1 and 65535, pass in the table above. A
    // colon with nothing after it counts as a bad port, not a missing one. Without brackets,
    // ::1:4000 could be an address as a whole, so it is refused.
    const Case cases[] = {
        {"tcp://moxa_7/", std::string("no port number") + kExpected},
        {"tcp://:4000", std::string("no host") + kExpected},
        {"rfc2217://host:0", "the port must be a number from 1 to 65535"},
        {"tcp://host:65536", "the port must be a number from 1 to 65535"},
        {"tcp://host:40x", "the port must be a number from 1 to 65535"},
        {"tcp://host:", "the port must be a number from 1 to 65535"},
        {"tcp://host:4000/extra", "the port must be a number from 1 to 65535"},
        {"tcp://::1:4000", "an IPv6 address is written in brackets, as in tcp://[::1]:4000"},
        {"tcp://[::1]",
         "an IPv6 address is written in brackets with a port after it, as in "
         "tcp://[::1]:4000"},
        {"tcp://a b:4000",
         "the host may hold only letters, digits, '-', '.', '_' and, for "
         "IPv6, ':'"},
        {"tcp://user@host:4000",
         "the host may hold only letters, digits, '-', '.', '_' and, "
         "for IPv6, ':'"},
        {"telnet://host:23", std::string("unknown kind of address telnet://") + kExpected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PortAddress a = parsePortAddress(c.name);
        EXPECT_TRUE(a.network());
        EXPECT_EQ(a.problem, c.problem);
    }
    // An empty problem marks a usable address.
    EXPECT_EQ(parsePortAddress("tcp://h:1").problem, "");
}

TEST(PortAddress, FarEndInMessages) {
    EXPECT_EQ(hostAndPort(parsePortAddress("tcp://10.1.2.3:4001")), "10.1.2.3 port 4001");
    // The brackets that parsing took off are put back, which keeps the address apart from the
    // port.
    EXPECT_EQ(hostAndPort(parsePortAddress("rfc2217://[::1]:2217")), "[::1] port 2217");
}

TEST(PortAddress, TheResolverGivesTheKindOfWhatAComNameStandsFor) {
    // The first entry belongs to COM1. COM2 has an empty one and still resolves to a serial
    // device.
    const PortOverrides options = {"rfc2217://gw:2217", "", "", ""};
    const ResolvedPort com1 = resolvePortName("COM1", options);
    EXPECT_EQ(com1.address().kind, PortKind::Rfc2217);
    EXPECT_EQ(com1.address().host, "gw");
    EXPECT_EQ(resolvePortName("COM2", options).address().kind, PortKind::Serial);
    EXPECT_EQ(comStandsFor("COM1", com1), "COM1 stands for rfc2217://gw:2217 (option).");
}

}  // namespace
}  // namespace tarn
