// The exchanges over a real QSerialLinkPort on a pseudo-terminal, against the simulator's
// protocol engine played by a thread on the master side.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "link/block_transfer.h"
#include "link/connection.h"
#include "link/link_codec.h"
#include "link/link_context.h"
#include "serial/qserial_link_port.h"
#include "support/engine_peer.h"
#include "support/frame_fixtures.h"
#include "support/recording_ui.h"

namespace tarn {
namespace {

struct PtyLinkTest : ::testing::Test {
    test::EnginePeer peer;
    SteadyClock clock;
    test::RecordingUi ui;
    bool busy = false;
    std::unique_ptr<QSerialLinkPort> port;
    std::unique_ptr<LinkContext> ctx;

    void SetUp() override {
        ASSERT_TRUE(peer.ok()) << "no pseudo-terminal available";
        port = std::make_unique<QSerialLinkPort>(PortOverrides{peer.devicePath(), "", "", ""});
        ctx = std::make_unique<LinkContext>(*port, clock, ui, busy);
    }
    void TearDown() override { peer.stop(); }
};

TEST_F(PtyLinkTest, ConnectSendReceiveDisconnect) {
    peer.start();
    int cpuMode = 0;
    ASSERT_TRUE(connectLink(*ctx, 0, cpuMode));
    EXPECT_EQ(port->devicePath(), peer.devicePath());
    EXPECT_NE(port->handle(), -1);

    FrameDocument source;
    const auto image = test::largestImage(&source);
    ASSERT_EQ(image.size(), 24068u);
    ASSERT_TRUE(sendBlocks(*ctx, 3, "22", image, source.imageLength()));
    FrameDocument doc = test::filledDocument();
    ASSERT_TRUE(receiveBlocks(*ctx, doc, 3, "22"));
    for (int i = 0; i < kRecordCount; ++i) {
        EXPECT_TRUE(std::ranges::equal(doc.record(i).bytes(), source.record(i).bytes())) << i;
    }

    disconnectLink(*ctx);
    EXPECT_EQ(port->handle(), -1);  // DTR on a pseudo-terminal counts as dropped
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().text, "Disconnection is completed.");
    EXPECT_EQ(ui.messages.size(), 2u);  // "Connection is completed." and this
    // 1 connect + 402 writes + 402 reads + 1 disconnect.
    EXPECT_EQ(peer.bodies().size(), 806u);
    peer.stop();
    EXPECT_EQ(peer.state().slot[3].sides[0].image, image);
}

TEST_F(PtyLinkTest, HangUpEndsTheWaitWithTheReason) {
    peer.fault("connect#2:silent");  // the second greeting gets no answer
    peer.start();
    int cpuMode = 0;
    ASSERT_TRUE(connectLink(*ctx, 0, cpuMode));
    std::thread hangUp([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        peer.hangUp();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(greetModule(*ctx, 'C'));
    const auto waited = std::chrono::steady_clock::now() - start;
    hangUp.join();
    EXPECT_LT(waited, std::chrono::seconds(5));
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].caption, "No Response");
    EXPECT_EQ(ui.messages[1].text,
              "Time Out Error.\n" + peer.devicePath() + ": the device is gone (the line hung up)");
    // Disconnect still closes the port, without greeting a device that is gone: the reason
    // was told once, by the exchange that found it.
    EXPECT_FALSE(disconnectLink(*ctx));
    EXPECT_EQ(port->handle(), -1);
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages.back().text, "Disconnection is not completed.");
}

TEST_F(PtyLinkTest, StaleBytesBeforeOpeningAreDropped) {
    // The peer holds the slave open, so bytes wait in its input queue before the port opens.
    peer.send("\x06z7A\x04");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(port->open("COM1", kLinkReceiveQueue, kLinkTransmitQueue));
    std::uint8_t c = 0;
    EXPECT_FALSE(port->waitReadable(50));
    EXPECT_EQ(port->readChar(c), 0);
}

TEST(QSerialLinkPort, OpenFailureNamesTheDeviceAndTheReason) {
    QSerialLinkPort port(PortOverrides{"/dev/tarn-no-such-device", "", "", ""});
    EXPECT_FALSE(port.open("COM1", kLinkReceiveQueue, kLinkTransmitQueue));
    EXPECT_EQ(port.handle(), -1);
    EXPECT_EQ(port.openFailure().rfind("/dev/tarn-no-such-device: ", 0), 0u) << port.openFailure();
    EXPECT_GT(port.openFailure().size(), std::string("/dev/tarn-no-such-device: ").size());
    std::uint8_t c = 0;
    EXPECT_LT(port.readChar(c), 0);
    EXPECT_FALSE(port.waitReadable(10));

    SteadyClock clock;
    test::RecordingUi ui;
    bool busy = false;
    LinkContext ctx(port, clock, ui, busy);
    int cpuMode = 0;
    EXPECT_FALSE(connectLink(ctx, 0, cpuMode));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Can't open port\n" + port.openFailure());
    EXPECT_EQ(ui.messages[0].caption, "Communication Error");
    EXPECT_EQ(ui.messages[0].icon, Icon::Warning);
}

}  // namespace
}  // namespace tarn
