// The exchanges over a real QSerialLinkPort on a pseudo-terminal, against a small module
// played by a thread on the master side.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <chrono>
#include <mutex>

#include "link/block_transfer.h"
#include "link/connection.h"
#include "support/frame_fixtures.h"
#include "link/link_codec.h"
#include "link/link_context.h"
#include "serial/qserial_link_port.h"
#include "support/pty_peer.h"
#include "support/recording_ui.h"
#include "support/scripted_port.h"

namespace tarn {
namespace {

// Acknowledges greetings and block writes, collects written data and serves `image` to
// block reads.
struct PtyModule {
    std::mutex mutex;
    std::vector<std::uint8_t> written;
    std::vector<std::uint8_t> image;
    std::size_t served = 0;
    bool silent = false;

    std::string answer(const std::string& frame) {
        std::lock_guard lock(mutex);
        if (silent || frame.size() < 4) {
            return {};
        }
        const std::string body = frame.substr(1, frame.size() - 4);
        if (body[0] == 'y') {
            return test::ack("y79");
        }
        if (body.rfind("z2", 0) == 0) {
            for (std::size_t i = 12; i + 1 < body.size(); i += 2) {
                written.push_back(decodeHexPair(body[i], body[i + 1]));
            }
            return test::ack("z7A");
        }
        if (body.rfind("z4", 0) == 0) {
            const std::size_t n = std::min<std::size_t>(60, image.size() - served);
            std::span<const std::uint8_t> data(image.data() + served, n);
            served += n;
            const int seq = decodeHexPair(body[6], body[7]);
            return test::dataResponseText(served < image.size(), seq, data);
        }
        return test::nak("10xx");
    }
};

struct PtyLinkTest : ::testing::Test {
    test::PtyPeer peer;
    PtyModule module;
    SteadyClock clock;
    test::RecordingUi ui;
    bool busy = false;
    std::unique_ptr<QSerialLinkPort> port;
    std::unique_ptr<LinkContext> ctx;

    void SetUp() override {
        ASSERT_TRUE(peer.ok()) << "no pseudo-terminal available";
        port = std::make_unique<QSerialLinkPort>(PortOverrides{peer.slavePath(), "", "", ""});
        ctx = std::make_unique<LinkContext>(*port, clock, ui, busy);
        peer.start([this](const std::string& f) { return module.answer(f); });
    }
    void TearDown() override { peer.stop(); }
};

TEST_F(PtyLinkTest, ConnectSendReceiveDisconnect) {
    int cpuMode = 0;
    ASSERT_TRUE(connectLink(*ctx, 0, cpuMode));
    EXPECT_EQ(port->devicePath(), peer.slavePath());
    EXPECT_NE(port->handle(), -1);

    FrameDocument source;
    const auto image = test::largestImage(&source);
    ASSERT_EQ(image.size(), 24068u);
    ASSERT_TRUE(sendBlocks(*ctx, 3, "22", image, source.imageLength()));
    {
        std::lock_guard lock(module.mutex);
        EXPECT_EQ(module.written, image);
        module.image = image;
    }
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
    EXPECT_EQ(peer.frames().size(), 806u);
}

TEST_F(PtyLinkTest, HangUpEndsTheWaitWithTheReason) {
    int cpuMode = 0;
    ASSERT_TRUE(connectLink(*ctx, 0, cpuMode));
    {
        std::lock_guard lock(module.mutex);
        module.silent = true;
    }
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
              "Time Out Error.\n" + peer.slavePath() + ": the device is gone (the line hung up)");
    // Disconnect still closes the port.
    disconnectLink(*ctx);
    EXPECT_EQ(port->handle(), -1);
    EXPECT_EQ(ui.messages.back().text, "Disconnection is not completed.");
}

TEST_F(PtyLinkTest, StaleBytesBeforeOpeningAreDropped) {
    // Keep the slave open so bytes can wait in its input queue before the port opens.
    int holder = ::open(peer.slavePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(holder, 0);
    peer.send("\x06z7A\x04");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(port->open("COM1", kLinkReceiveQueue, kLinkTransmitQueue));
    ::close(holder);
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
