// The Telnet side of the device-server port, byte for byte: literal bytes as the RFCs write
// them (IAC 255, SB 250, SE 240, WILL 251, WONT 252, DO 253, DONT 254; COM-PORT-OPTION 44).

#include "serial/telnet_codec.h"

#include <gtest/gtest.h>

#include "serial/com_port_control.h"
#include "serial/link_port.h"

namespace tarn {
namespace {

// Taking ints lets letters and values such as 255 stand in one list, and appending byte by byte
// keeps zeros, at which a plain C string would end.
std::string bytes(std::initializer_list<int> list) {
    std::string out;
    for (int b : list) {
        out += static_cast<char>(b);
    }
    return out;
}

// Returns only the data decoded from this call. The codec keeps its state between calls, so a test
// can split a sequence over two of them, and any reply waits for takeOutgoing().
std::string receive(TelnetCodec& codec, const std::string& in) {
    std::string data;
    codec.receive(reinterpret_cast<const std::uint8_t*>(in.data()), in.size(), data);
    return data;
}

void sendData(TelnetCodec& codec, const std::string& text) {
    codec.sendData({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

TEST(TelnetCodec, AClientOffersBinaryBothWaysAndComPortControl) {
    TelnetCodec client(TelnetCodec::Role::Client);
    client.start();
    EXPECT_EQ(client.takeOutgoing(), bytes({255, 251, 0, 255, 253, 0, 255, 251, 44}));
    EXPECT_EQ(client.comPort(), TelnetCodec::Agreement::Pending);

    // The server agrees; it also offers echo, which would mix our requests into its answers.
    receive(client, bytes({255, 253, 44, 255, 251, 0, 255, 253, 0, 255, 251, 1}));
    EXPECT_EQ(client.comPort(), TelnetCodec::Agreement::Agreed);
    // The server's three agreements confirm what start() offered and get no reply; only the new
    // offer, option 1, is answered. The offers themselves were taken out above, so they don't show
    // up again here.
    EXPECT_EQ(client.takeOutgoing(), bytes({255, 254, 1}));  // DONT ECHO, nothing else
}

TEST(TelnetCodec, AServerThatAsksFirstIsAnsweredAndARefusalIsSeen) {
    TelnetCodec asked(TelnetCodec::Role::Client);
    // start() was not called, so this DO is a request rather than an answer, and agreeing takes a
    // WILL 44 in return.
    receive(asked, bytes({255, 253, 44}));  // DO COM-PORT-OPTION before any offer
    EXPECT_EQ(asked.comPort(), TelnetCodec::Agreement::Agreed);
    EXPECT_EQ(asked.takeOutgoing(), bytes({255, 251, 44}));

    TelnetCodec refused(TelnetCodec::Role::Client);
    refused.start();
    refused.takeOutgoing();
    // Here DONT 44 answers the WILL 44 that start() queued.
    receive(refused, bytes({255, 254, 44}));
    EXPECT_EQ(refused.comPort(), TelnetCodec::Agreement::Refused);
}

TEST(TelnetCodec, ByteFfIsDoubledBothWays) {
    TelnetCodec client(TelnetCodec::Role::Client);
    sendData(client, bytes({'A', 255, 'B', 255, 255}));
    EXPECT_EQ(client.takeOutgoing(), bytes({'A', 255, 255, 'B', 255, 255, 255, 255}));

    EXPECT_EQ(receive(client, bytes({'x', 255, 255, 'y'})), bytes({'x', 255, 'y'}));
    // An IAC IAC split across two reads is still one data byte.
    EXPECT_EQ(receive(client, bytes({'z', 255})), "z");
    // The first 255 completes the pair begun in the read before and gives one data byte; 0, 13 and
    // 10 pass through unchanged.
    EXPECT_EQ(receive(client, bytes({255, 0, 13, 10})), bytes({255, 0, 13, 10}));
}

TEST(TelnetCodec, ComPortControlSubnegotiationsBothWays) {
    TelnetCodec client(TelnetCodec::Role::Client);
    const std::uint8_t baud255[] = {0, 0, 0, 255};
    client.sendComPort(rfc2217::kSetBaudRate, baud255);
    // The value's last byte is 255, so three 255s stand in a row: two are the doubled data byte,
    // the third begins the closing IAC SE.
    EXPECT_EQ(client.takeOutgoing(), bytes({255, 250, 44, 1, 0, 0, 0, 255, 255, 255, 240}));

    // Answers interleaved with data, a doubled 0xFF inside one.
    const std::string data =
        receive(client, bytes({'a', 255, 250, 44,  101, 0,  0,   255, 255, 0,
                               255, 240, 'b', 255, 250, 44, 106, 2,   255, 240}));
    EXPECT_EQ(data, "ab");
    // The answer to request 1 carries code 101. Its value arrives as 0, 0, 255, 255, 0 and is four
    // bytes once the pair is undone.
    const std::vector<ComPortMessage> expected = {{101, {0, 0, 255, 0}}, {106, {2}}};
    EXPECT_EQ(client.takeComPortMessages(), expected);
    // Taking the messages empties the queue, so each is handed over once.
    EXPECT_TRUE(client.takeComPortMessages().empty());
    EXPECT_EQ(client.error(), "");
}

TEST(ComPortControl, LineSettingsBecomeRequestsAndWords) {
    LineSettings s;
    s.baud = 38400;
    s.dataBits = 7;
    s.parity = Parity::Even;
    s.stopBits = 2;
    // The baud rate goes out as four bytes, highest first: 38400 is 0x9600, hence 00 00 96 00.
    const std::vector<ComPortMessage> expected = {
        {1, {0x00, 0x00, 0x96, 0x00}}, {2, {7}}, {3, {3}}, {4, {2}}, {5, {1}}};
    const std::vector<ComPortMessage> requests = rfc2217::settingsRequests(s);
    EXPECT_EQ(requests, expected);
    std::vector<std::string> words;
    for (const ComPortMessage& m : requests) {
        // A request is turned into its confirmation first, since describe() is worded for answer
        // codes such as 103 and 104 below.
        words.push_back(rfc2217::describe(rfc2217::confirmation(m)));
    }
    EXPECT_EQ(words, (std::vector<std::string>{"38400 baud", "7 data bits", "parity even",
                                               "2 stop bits", "no flow control"}));
    struct Case {
        Parity parity;
        std::uint8_t code;
    };
    for (const Case c : {Case{Parity::None, 1}, Case{Parity::Odd, 2}, Case{Parity::Mark, 4},
                         Case{Parity::Space, 5}}) {
        s.parity = c.parity;
        // Index 2 is the parity request, after baud rate and data bits. Even, code 3, is covered
        // by the list above.
        EXPECT_EQ(rfc2217::settingsRequests(s)[2].value, std::vector<std::uint8_t>{c.code});
    }
    EXPECT_EQ(rfc2217::describe({104, {1}}), "1 stop bit");
    // A parity code without a name is shown by its number.
    EXPECT_EQ(rfc2217::describe({103, {9}}), "parity code 9");
}

TEST(ComPortControl, LineStateReportsBecomeErrorBits) {
    EXPECT_EQ(rfc2217::lineErrorBits(0x00), 0);
    EXPECT_EQ(rfc2217::lineErrorBits(0x01), 0);  // data ready is no error
    EXPECT_EQ(rfc2217::lineErrorBits(0x02), kLineErrorOverrun);
    // 0x0E is 0x02 + 0x04 + 0x08, so three errors reported at once must all come through.
    EXPECT_EQ(rfc2217::lineErrorBits(0x0E), kLineErrorOverrun | kLineErrorParity | kLineErrorFrame);
}

}  // namespace
}  // namespace tarn
