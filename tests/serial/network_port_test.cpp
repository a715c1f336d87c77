// The network port against a device server played by a thread: what it says when it will
// not open, what it puts on the wire for each operation, and how a dropped connection shows.

#include "serial/network_link_port.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "link/connection.h"
#include "link/link_context.h"
#include "serial/com_port_control.h"
#include "serial/line_settings.h"
#include "serial/link_port_factory.h"
#include "support/net_peer.h"
#include "support/recording_ui.h"
#include "support/virtual_clock.h"

namespace tarn {
namespace {

using test::NetPeer;

// Asks for the link's own queue sizes, so that the tests vary only the port object and the device
// name.
bool open(LinkPort& port, const std::string& name) {
    return port.open(name, kLinkReceiveQueue, kLinkTransmitQueue);
}

// Builds a string from byte values, zeros included. text({255, 251, 0}) is three bytes long, where
// a C string literal turned into a std::string would stop at the zero.
std::string text(std::initializer_list<int> list) {
    std::string out;
    for (int b : list) {
        out += static_cast<char>(b);
    }
    return out;
}

// COM1's settings with the rate put in by hand: the text alone would give 19200, while the link
// runs at kLinkBaud, the 38400 that the failure messages below quote.
LineSettings linkSettings() {
    LineSettings s = *buildLineSettings(linkSettingsText(0));
    s.baud = kLinkBaud;
    return s;
}

// Collects at least `count` bytes, since TCP may deliver them in pieces. It gives up after 100
// waits of up to 20 ms, about two seconds, or when a read reports the device gone, and then
// returns what it has, so the caller's comparison shows the shortfall. One read takes up to 64
// bytes, so the result can also be longer than asked for.
std::string readAll(LinkPort& port, std::size_t count) {
    std::string got;
    std::uint8_t buffer[64];
    for (int i = 0; i < 100 && got.size() < count; ++i) {
        port.waitReadable(20);
        const int n = port.read(buffer, sizeof buffer);
        if (n < 0) {
            break;
        }
        got.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
    }
    return got;
}

// Three different steps fail here: the connection itself, the range check of the port number, and
// the recognition of the address form. In each case the text begins with the name as it was given,
// and the port is left closed with handle -1.
TEST(NetworkPortOpen, FailuresNameTheAddressAndWhatWentWrong) {
    const std::string refused = "tcp://127.0.0.1:" + std::to_string(test::freeLoopbackPort());
    const std::string far = "127.0.0.1 port " + refused.substr(refused.rfind(':') + 1);
    struct Case {
        std::string name;
        std::string failure;
    };
    const Case cases[] = {
        {refused, refused + ": " + far +
                      " refused the connection (Connection refused)\nIs the device server "
                      "running there, and does it serve the line on port " +
                      refused.substr(refused.rfind(':') + 1) + "?"},
        {"tcp://gw:99999", "tcp://gw:99999: the port must be a number from 1 to 65535"},
        {"/dev/ttyS0",
         "/dev/ttyS0: not a network address (expected tcp://HOST:PORT or rfc2217://HOST:PORT)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NetworkLinkPort port;
        EXPECT_FALSE(open(port, c.name));
        EXPECT_EQ(port.openFailure(), c.failure);
        EXPECT_EQ(port.handle(), -1);
        EXPECT_FALSE(port.isOpen());
    }
}

// The .invalid domain is reserved and never resolves. The reason in the brackets comes from the
// system's resolver and can differ between machines, so only the text before it and the closing
// bracket are compared.
TEST(NetworkPortOpen, ANameThatDoesNotResolve) {
    NetworkLinkPort port;
    EXPECT_FALSE(open(port, "rfc2217://tarn-no-such-host.invalid:2217"));
    const std::string failure = port.openFailure();
    const std::string start =
        "rfc2217://tarn-no-such-host.invalid:2217: the host name tarn-no-such-host.invalid "
        "does not resolve (";
    EXPECT_EQ(failure.substr(0, start.size()), start) << failure;
    EXPECT_EQ(failure.back(), ')');
}

TEST(NetworkPortOpen, AServerThatTakesNoConnectionInTime) {
    // A listener whose queue is full takes no further connection: its SYNs go unanswered.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port number stays 0, so bind picks a free one; getsockname then reads it back for the
    // address.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // A backlog of 0 leaves room for a single waiting connection. Nothing here calls accept, so
    // `first` takes that place and must stay open until the second attempt is over.
    ASSERT_EQ(::listen(fd, 0), 0);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    const std::string name = "tcp://127.0.0.1:" + std::to_string(ntohs(a.sin_port));
    NetworkLinkPort first;
    ASSERT_TRUE(open(first, name));

    NetworkLinkPort::Limits limits;
    // The short limit keeps the test quick, and the failure text must quote this same number.
    limits.connectMs = 300;
    NetworkLinkPort port(limits);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(open(port, name));
    // The bound is far above 300 ms to allow for a slow machine, yet well below the time a
    // system's own connect timeout would take.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(port.openFailure(), name + ": no answer from 127.0.0.1 port " +
                                      std::to_string(ntohs(a.sin_port)) +
                                      " within 300 ms (is the host up, and no firewall in "
                                      "between?)");
    ::close(fd);
}

TEST(NetworkPortOpen, Rfc2217NeedsAServerThatTakesUpComPortControl) {
    NetPeer refusing(NetPeer::Mode::Rfc2217, {.refuseComPort = true});
    NetPeer raw(NetPeer::Mode::Rfc2217, {.ignoreTelnet = true});
    ASSERT_TRUE(refusing.ok() && raw.ok());
    const std::string p1 = std::to_string(refusing.port());
    const std::string p2 = std::to_string(raw.port());

    NetworkLinkPort::Limits limits;
    limits.negotiateMs = 300;
    NetworkLinkPort port(limits);
    EXPECT_FALSE(open(port, refusing.address()));
    EXPECT_EQ(port.openFailure(),
              refusing.address() + ": the device server at 127.0.0.1 port " + p1 +
                  " refused RFC 2217 COM port control; a port the server serves as raw TCP is "
                  "opened as tcp://127.0.0.1:" +
                  p1);
    // The same port object is used again after a failed open, so the second text must replace the
    // first.
    EXPECT_FALSE(open(port, raw.address()));
    EXPECT_EQ(port.openFailure(),
              raw.address() + ": the device server at 127.0.0.1 port " + p2 +
                  " did not take up RFC 2217 COM port control within 300 ms; a port the server "
                  "serves as raw TCP is opened as tcp://127.0.0.1:" +
                  p2);
    EXPECT_EQ(port.handle(), -1);
    // Both servers must see their connection end: an open that fails during the negotiation may
    // not leave the socket behind.
    EXPECT_TRUE(refusing.ended());
    EXPECT_TRUE(raw.ended());
}

// Follows the failure through connectLink into the one message the user sees. Its text is put
// together from "Can't open port", the port's own openFailure and a last line saying what the COM
// port stood for and where that came from.
TEST(NetworkPortOpen, ConnectSaysCantOpenPortThenWhatWentWrongAndWhatComStandsFor) {
    const std::string name = "tcp://127.0.0.1:" + std::to_string(test::freeLoopbackPort());
    // The override sits in the second place because connectLink is called with index 1, which is
    // COM2.
    NamedLinkPort port(PortSetup{{"", name, "", ""}, nullptr, nullptr});
    test::VirtualClock clock{0};
    test::RecordingUi ui;
    bool busy = false;
    LinkContext ctx(port, clock, ui, busy);
    int cpuMode = 0;
    EXPECT_FALSE(connectLink(ctx, 1, cpuMode));
    ASSERT_EQ(ui.messages.size(), 1u);
    const std::string far = "127.0.0.1 port " + name.substr(name.rfind(':') + 1);
    EXPECT_EQ(ui.messages[0].text,
              "Can't open port\n" + name + ": " + far +
                  " refused the connection (Connection refused)\nIs the device server running "
                  "there, and does it serve the line on port " +
                  name.substr(name.rfind(':') + 1) + "?\nCOM2 stands for " + name + " (option).");
    EXPECT_EQ(ui.messages[0].caption, "Communication Error");
    EXPECT_EQ(ui.messages[0].icon, Icon::Warning);
    EXPECT_FALSE(port.isOpen());
}

// Follows a whole session on the wire: the negotiation, then five settings in a fixed order, then
// DTR and the flushes. The far end's decoded requests are compared as well as its raw bytes, so
// both the meaning and the framing are checked.
TEST(NetworkPortWire, Rfc2217SetsTheLineAndWaitsForTheServersWord) {
    NetPeer peer(NetPeer::Mode::Rfc2217);
    ASSERT_TRUE(peer.ok());
    NetworkLinkPort port;
    ASSERT_TRUE(open(port, peer.address())) << port.openFailure();
    // The offers open the conversation: binary both ways, then COM port control.
    EXPECT_EQ(peer.raw().substr(0, 9), text({255, 251, 0, 255, 253, 0, 255, 251, 44}));

    // The three values differ from the link's usual 8, none and 1, so that defaults sent by
    // mistake would show.
    LineSettings s = linkSettings();
    s.dataBits = 7;
    s.parity = Parity::Odd;
    s.stopBits = 2;
    ASSERT_TRUE(port.applySettings(s)) << port.settingsFailure();
    // The baud rate travels as four bytes, highest first: 38400 is 0x9600, hence 0, 0, 0x96, 0.
    // The other settings are one byte each.
    const std::vector<ComPortMessage> expected = {
        {1, {0, 0, 0x96, 0}}, {2, {7}}, {3, {2}}, {4, {2}}, {5, {1}}};
    EXPECT_EQ(peer.requests(), expected);
    // The same baud request as it looks on the wire, between the Telnet bytes that start and end a
    // subnegotiation.
    EXPECT_NE(peer.raw().find(text({255, 250, 44, 1, 0, 0, 0x96, 0, 255, 240})), std::string::npos);

    // DTR and the flushes go to the server's port.
    EXPECT_TRUE(port.raiseDtr());
    EXPECT_TRUE(port.dropDtr());
    EXPECT_TRUE(port.flush(Queue::Transmit));
    EXPECT_TRUE(port.flush(Queue::Receive));
    // The requests for DTR and the flushes may still be on their way when the calls return, so the
    // test gives the server up to about a second to collect all nine, five settings and four more.
    for (int i = 0; i < 200 && peer.requests().size() < 9; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const std::vector<ComPortMessage> after = peer.requests();
    ASSERT_EQ(after.size(), 9u);
    // Skips the five settings already checked. The order is that of the calls: DTR on, DTR off,
    // transmit queue, receive queue.
    EXPECT_EQ(std::vector<ComPortMessage>(after.begin() + 5, after.end()),
              (std::vector<ComPortMessage>{{5, {8}}, {5, {9}}, {12, {2}}, {12, {1}}}));
}

// A setting counts as taken only when the server's answer names the value asked for. An answer of
// 9600 fails with both rates in the text; no answer at all fails once the limit of 200 ms is up.
TEST(NetworkPortWire, Rfc2217RefusesSettingsTheServerDidNotTake) {
    NetPeer other(NetPeer::Mode::Rfc2217, {.baudTaken = 9600});
    NetPeer silent(NetPeer::Mode::Rfc2217, {.answerSettings = false});
    ASSERT_TRUE(other.ok() && silent.ok());
    NetworkLinkPort::Limits limits;
    limits.answerMs = 200;
    NetworkLinkPort port(limits);
    ASSERT_TRUE(open(port, other.address()));
    EXPECT_FALSE(port.applySettings(linkSettings()));
    EXPECT_EQ(port.settingsFailure(), other.address() +
                                          ": the device server set 9600 baud where 38400 baud "
                                          "was asked for");
    // The port is still open to the first server here. Opening it again must give a working
    // connection to the second one without a close in between.
    ASSERT_TRUE(open(port, silent.address()));
    EXPECT_FALSE(port.applySettings(linkSettings()));
    EXPECT_EQ(port.settingsFailure(),
              silent.address() + ": the device server did not confirm 38400 baud within 200 ms");
}

// Here the open succeeds and the settings fail, so the message starts with SET COMM STATE Error
// instead of "Can't open port". connectLink must close the port again, which the server sees as
// the end of its connection.
TEST(NetworkPortWire, ConnectSaysWhichSettingTheServerDidNotTake) {
    NetPeer peer(NetPeer::Mode::Rfc2217, {.baudTaken = 9600});
    ASSERT_TRUE(peer.ok());
    NamedLinkPort port(PortSetup{{peer.address(), "", "", ""}, nullptr, nullptr});
    test::VirtualClock clock{0};
    test::RecordingUi ui;
    bool busy = false;
    LinkContext ctx(port, clock, ui, busy);
    int cpuMode = 0;
    EXPECT_FALSE(connectLink(ctx, 0, cpuMode));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0],
              (test::RecordedMessage{"SET COMM STATE Error\n" + peer.address() +
                                         ": the device server set 9600 baud where 38400 baud "
                                         "was asked for",
                                     "Communication Error", Icon::Warning, Buttons::Ok}));
    EXPECT_FALSE(port.isOpen());
    EXPECT_TRUE(peer.ended());
}

// Telnet gives 0xFF a meaning of its own, so the RFC 2217 mode has to double it on the way out and
// undo that on the way in, while raw TCP must leave it as it is.
TEST(NetworkPortWire, ByteFfCrossesUnchangedBothWays) {
    for (const NetPeer::Mode mode : {NetPeer::Mode::Raw, NetPeer::Mode::Rfc2217}) {
        const bool telnet = mode == NetPeer::Mode::Rfc2217;
        SCOPED_TRACE(telnet ? "rfc2217" : "tcp");
        NetPeer peer(mode);
        ASSERT_TRUE(peer.ok());
        NetworkLinkPort port;
        ASSERT_TRUE(open(port, peer.address()));
        const std::string raw0 = peer.raw();  // the negotiation, when there is one
        const std::uint8_t out[] = {'A', 0xFF, 'B'};
        port.write(out);
        EXPECT_EQ(peer.received(3), text({'A', 255, 'B'}));
        // received() gives the data as the far end understands it, raw() the bytes that crossed.
        // After the negotiation is cut off, the three bytes written are four on the Telnet wire
        // and three on the raw one.
        EXPECT_EQ(peer.raw().substr(raw0.size()),
                  telnet ? text({'A', 255, 255, 'B'}) : text({'A', 255, 'B'}));

        peer.send(text({'x', 255, 'y'}));
        EXPECT_EQ(readAll(port, 3), text({'x', 255, 'y'}));
        if (telnet) {
            // One doubled 0xFF in two pieces is one byte.
            peer.sendRaw(text({255}));
            // Sent apart from the first half, the second 0xFF may arrive in a later receive, so
            // the decoder has to remember between receives that it is inside an escape. Two bytes
            // must come out of the three sent.
            peer.sendRaw(text({255, 'z'}));
            EXPECT_EQ(readAll(port, 2), text({255, 'z'}));
        }
    }
}

// Raw TCP has no channel for settings, DTR or flushes, so these calls report success and send
// nothing.
TEST(NetworkPortWire, RawTcpLeavesTheLineToTheServer) {
    NetPeer peer(NetPeer::Mode::Raw);
    ASSERT_TRUE(peer.ok());
    NetworkLinkPort port;
    ASSERT_TRUE(open(port, peer.address()));
    EXPECT_TRUE(port.applySettings(linkSettings()));
    EXPECT_TRUE(port.raiseDtr());
    EXPECT_TRUE(port.dropDtr());
    EXPECT_TRUE(port.flush(Queue::Receive));
    // Written last on purpose: TCP keeps the order, so anything the calls before it had sent would
    // stand in front of the "!" in raw().
    port.writeChar('!');
    EXPECT_EQ(peer.received(1), "!");
    EXPECT_EQ(peer.raw(), "!");  // nothing but the data
    EXPECT_EQ(port.deviceName(), peer.address());
}

// A server that floods the connection while nothing reads it (during the negotiation, while
// settings wait for their answers) fills no more memory than a serial port's buffer would:
// the oldest bytes beyond 1 MiB are dropped and told as an overrun, the newest kept.
TEST(NetworkPortWire, AFloodWhileNothingReadsKeepsOnlyTheNewestMegabyte) {
    NetPeer peer(NetPeer::Mode::Raw);
    ASSERT_TRUE(peer.ok());
    NetworkLinkPort port;
    ASSERT_TRUE(open(port, peer.address()));
    // Eight times what the port may keep, so seven of the eight MiB have to be dropped.
    std::string flood(8 << 20, '\0');
    for (std::size_t i = 0; i < flood.size(); ++i) {
        // The pattern repeats every 251 bytes, which does not divide a MiB, so the wrong stretch
        // of the flood cannot pass for the right one: the first MiB starts with 0, the last with
        // 7340032 % 251 = 39.
        flood[i] = static_cast<char>(i % 251);
    }
    std::atomic<bool> sent{false};
    // The flood needs a thread of its own, as a send this large can block until the port, on the
    // test's thread, takes bytes in.
    std::thread sender([&] {
        peer.sendRaw(flood);
        sent = true;
    });
    int bits = 0;
    for (int i = 0; i < 20000 && !sent; ++i) {
        bits |= port.takeError();  // takes in what arrived, reads nothing
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    sender.join();
    // Bytes can still lie in the socket after the last send has returned; these calls take them in
    // before the result is judged.
    for (int i = 0; i < 200; ++i) {
        bits |= port.takeError();
    }
    // Overrun must be the only bit seen: losing bytes does not make the device count as gone.
    EXPECT_EQ(bits, kLineErrorOverrun);
    std::string got;
    std::uint8_t buffer[65536];
    for (int n; (n = port.read(buffer, sizeof buffer)) > 0;) {
        got.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
    }
    ASSERT_EQ(got.size(), std::size_t{1} << 20);
    // Compared inside EXPECT_TRUE so that a failure does not print a megabyte of bytes.
    EXPECT_TRUE(got == flood.substr(flood.size() - got.size()));
}

// Covers an orderly close in both modes and a reset over raw TCP. Each must end in a negative
// read, the gone bit and a text that names the far end and the reason.
TEST(NetworkPortGone, AConnectionThatEndsIsADeviceGoneNamingTheFarEndAndTheReason) {
    struct Case {
        NetPeer::Mode mode;
        bool reset;
        const char* reason;
    };
    const Case cases[] = {
        {NetPeer::Mode::Raw, false, "the server closed the connection"},
        {NetPeer::Mode::Rfc2217, false, "the server closed the connection"},
        {NetPeer::Mode::Raw, true, "Connection reset by peer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        NetPeer peer(c.mode);
        ASSERT_TRUE(peer.ok());
        NetworkLinkPort port;
        ASSERT_TRUE(open(port, peer.address()));
        // What the server sent before it went is still read.
        peer.send("last");
        peer.goAway(c.reset);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // A reset can discard data that was not yet read, so "last" is expected only after an
        // orderly close.
        if (!c.reset) {
            EXPECT_EQ(readAll(port, 4), "last");
        }
        std::uint8_t b = 0;
        int n = 0;
        // Drains whatever is left until a read turns negative. Up to 100 rounds allow for the end
        // of the connection arriving late.
        for (int i = 0; i < 100 && n >= 0; ++i) {
            port.waitReadable(20);
            n = port.readChar(b);
        }
        EXPECT_LT(n, 0);
        EXPECT_EQ(port.takeError(), kLineErrorGone);
        EXPECT_EQ(port.lineFailure(), peer.address() +
                                          ": the device is gone (the connection to 127.0.0.1 "
                                          "port " +
                                          std::to_string(peer.port()) + " ended: " + c.reason +
                                          ")");
        // A lost connection does not close the port by itself; the owner still has to call close.
        EXPECT_TRUE(port.isOpen());
        EXPECT_TRUE(port.close());
    }
}

// What the server wrote as plain text before it hung up is added to the reason, without its line
// end. applySettings must notice the lost connection and report that, not a missing answer, and
// lineFailure must give the same text.
TEST(NetworkPortGone, AServerThatSaysWhyBeforeItEndsTheConnectionIsQuoted) {
    NetPeer peer(NetPeer::Mode::Rfc2217);
    ASSERT_TRUE(peer.ok());
    NetworkLinkPort port;
    ASSERT_TRUE(open(port, peer.address()));
    peer.sendRaw("Port's device already in use\r\n");
    peer.goAway();
    EXPECT_FALSE(port.applySettings(linkSettings()));
    const std::string expected = peer.address() +
                                 ": the device is gone (the connection to 127.0.0.1 port " +
                                 std::to_string(peer.port()) +
                                 " ended: the server closed the connection); it said \"Port's "
                                 "device already in use\"";
    EXPECT_EQ(port.settingsFailure(), expected);
    EXPECT_EQ(port.lineFailure(), expected);
}

// Closing must reach the server, and the same object must be able to open again. The count of 2
// proves a second connection was made, and the byte that follows proves it carries data.
TEST(NetworkPortGone, ClosingEndsTheServersSideAndReopeningMakesANewConnection) {
    NetPeer peer(NetPeer::Mode::Rfc2217);
    ASSERT_TRUE(peer.ok());
    NetworkLinkPort port;
    ASSERT_TRUE(open(port, peer.address()));
    EXPECT_TRUE(port.close());
    EXPECT_TRUE(peer.ended());
    ASSERT_TRUE(open(port, peer.address()));
    EXPECT_EQ(peer.accepted(), 2);
    port.writeChar('k');
    EXPECT_EQ(peer.received(1), "k");
}

}  // namespace
}  // namespace tarn
