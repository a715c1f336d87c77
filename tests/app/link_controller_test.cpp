// The link controller without a window: the connection it reports, the CPU status text, the
// busy rule for the dialogs' exchanges, and the end of the connection whoever closes the port.

#include <gtest/gtest.h>
#include <type_traits>

#include "app/link_controller.h"
#include "link/link_context.h"
#include "link/run_stop.h"
#include "state/program_state.h"
#include "support/recording_ui.h"
#include "support/scripted_port.h"
#include "support/virtual_clock.h"

namespace tarn::test {
namespace {

// Keeps one line per message and per connection change, in the order they happen.
class EventLog : public RecordingUi {
  public:
    Answer showMessage(std::string_view text, std::string_view caption, Icon icon,
                       Buttons buttons) override {
        events.push_back("message " + std::string(text));
        return RecordingUi::showMessage(text, caption, icon, buttons);
    }
    std::vector<std::string> events;
};

class LinkControllerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        QObject::connect(&link, &LinkController::connectionChanged, [this](bool connected) {
            ui.events.push_back(connected ? "connected" : "not connected");
            statusSeen.push_back(link.statusText().toStdString());
        });
    }
    void connect() {
        port.answer(ack("y79"));
        ASSERT_TRUE(link.connectModule());
        ui.events.clear();
        statusSeen.clear();
    }

    VirtualClock clock;
    ScriptedPort port{clock};
    ProgramState state;
    EventLog ui;
    LinkController link{state, port, clock, ui};
    std::vector<std::string> statusSeen;
};

// A controller always has a port and a clock: no exchange can find them missing and return
// false without a word.
static_assert(!std::is_constructible_v<LinkController, ProgramState&, Ui&>);
static_assert(std::is_constructible_v<LinkController, ProgramState&, LinkPort&, Clock&, Ui&>);

TEST_F(LinkControllerTest, ExchangesRunOnItsPortAndClockWhichTheStateNamesWhileItLives) {
    EXPECT_EQ(state.linkPort, &port);
    EXPECT_EQ(state.clock, &clock);
    const LinkPort* seenPort = nullptr;
    std::uint32_t seenTime = 0;
    clock.time = 4242;
    EXPECT_TRUE(link.run([&](LinkContext& ctx) {
        seenPort = &ctx.port;
        seenTime = ctx.clock.now();
        return true;
    }));
    EXPECT_EQ(seenPort, &port);
    EXPECT_EQ(seenTime, 4242u);
    EXPECT_FALSE(link.portOpen());
    port.answer(ack("y79"));
    ASSERT_TRUE(link.connectModule());
    EXPECT_TRUE(link.portOpen());

    // A state that outlives its controller points at nothing.
    ProgramState longer;
    {
        LinkController shortLived(longer, port, clock, ui);
        EXPECT_EQ(longer.linkPort, &port);
    }
    EXPECT_EQ(longer.linkPort, nullptr);
    EXPECT_EQ(longer.clock, nullptr);
}

TEST(CpuStatusTextTest, OneTextPerCpuMode) {
    EXPECT_EQ(cpuStatusText(0), "CPU : Single");
    EXPECT_EQ(cpuStatusText(1), "CPU : Redundancy-A");
    EXPECT_EQ(cpuStatusText(2), "CPU : Redundancy-B");
    EXPECT_EQ(cpuStatusText(3), "");
}

TEST_F(LinkControllerTest, ConnectReportsTheConnectionAfterItsMessage) {
    state.cpuMode = 1;
    ui.cpuChoice = 2;
    port.answer(ack("v76"));
    port.answer(ack("y79"));
    EXPECT_TRUE(link.connectModule());
    EXPECT_TRUE(link.connected());
    EXPECT_EQ(ui.events,
              std::vector<std::string>({"message Connection is completed.", "connected"}));
    EXPECT_EQ(statusSeen, std::vector<std::string>({"CPU : Redundancy-B"}));
    EXPECT_FALSE(state.linkBusy);
}

TEST_F(LinkControllerTest, AFailedConnectReportsNothing) {
    port.answer(nak("DCxx"));
    EXPECT_FALSE(link.connectModule());
    EXPECT_FALSE(link.connected());
    EXPECT_EQ(link.statusText(), "");
    ASSERT_FALSE(ui.events.empty());
    for (const std::string& e : ui.events) {
        EXPECT_EQ(e.rfind("message ", 0), 0u) << e;  // messages only, no connection change
    }
}

TEST_F(LinkControllerTest, DisconnectEndsTheConnectionBeforeTheFinalMessage) {
    connect();
    port.answer(ack("y79"));
    link.disconnectModule();
    EXPECT_EQ(ui.events,
              std::vector<std::string>({"not connected", "message Disconnection is completed."}));
    EXPECT_EQ(statusSeen, std::vector<std::string>({""}));
    EXPECT_FALSE(link.connected());
}

TEST_F(LinkControllerTest, APortThatStaysOpenKeepsTheConnection) {
    connect();
    port.failDtr = true;
    port.answer(ack("y79"));
    link.disconnectModule();
    EXPECT_TRUE(link.connected());
    EXPECT_EQ(link.statusText(), "CPU : Single");
    EXPECT_EQ(ui.events, std::vector<std::string>({"message Disconnection is completed."}));
}

TEST_F(LinkControllerTest, AnExchangeThatClosesThePortEndsTheConnectionBeforeItsMessage) {
    connect();
    // As the send monitor's Cancel does, or an exchange that finds the device gone.
    EXPECT_FALSE(link.run([](LinkContext& ctx) {
        ctx.port.close();
        ctx.ui.showMessage("Port closed.", "Test", Icon::Warning);
        return false;
    }));
    EXPECT_EQ(ui.events, std::vector<std::string>({"not connected", "message Port closed."}));
    EXPECT_FALSE(link.connected());

    // And one that closes it without a word is noticed when it ends.
    connect();
    EXPECT_TRUE(link.run([](LinkContext& ctx) {
        ctx.port.close();
        return true;
    }));
    EXPECT_EQ(ui.events, std::vector<std::string>({"not connected"}));
}

// A device that goes during an exchange (an adapter unplugged) is of no more use: its port is
// closed, and the connection has ended when the one message that says so appears; Disconnect
// then has nothing to say goodbye to.
TEST_F(LinkControllerTest, ADeviceThatIsGoneClosesThePortAndEndsTheConnectionBeforeItsMessage) {
    connect();
    port.gone = true;
    port.goneText = "/dev/pts/9: the device is gone (the line hung up)";
    EXPECT_FALSE(link.run([](LinkContext& ctx) { return stopChannel(ctx, 2, 232, false); }));
    EXPECT_EQ(ui.events,
              std::vector<std::string>({"not connected",
                                        "message Time Out Error\n/dev/pts/9: the device is gone "
                                        "(the line hung up)"}));
    EXPECT_EQ(statusSeen, std::vector<std::string>({""}));  // "CPU : Single" goes with it
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(link.connected());

    ui.events.clear();
    link.disconnectModule();
    EXPECT_TRUE(ui.events.empty());
    EXPECT_FALSE(link.connected());
}

TEST_F(LinkControllerTest, DisconnectAfterThePortClosedOnItsOwnEndsTheConnection) {
    connect();
    port.close();  // closed outside any exchange
    link.disconnectModule();
    EXPECT_FALSE(link.connected());
    EXPECT_EQ(ui.events, std::vector<std::string>({"not connected"}));
    EXPECT_EQ(port.frames().size(), 1u);  // the connect frame: no goodbye on a closed port
}

TEST_F(LinkControllerTest, NoSecondExchangeWhileOneRuns) {
    connect();
    const std::size_t framesBefore = port.frames().size();
    int inner = 0;
    bool innerResult = true;
    // A dialog's command arriving while the first exchange serves the window messages.
    ui.onServe = [&](int) {
        innerResult = link.run([&](LinkContext&) {
            ++inner;
            return true;
        });
    };
    EXPECT_TRUE(link.run([&](LinkContext& ctx) {
        EXPECT_TRUE(state.linkBusy);
        ctx.serveMessages();
        return true;
    }));
    EXPECT_EQ(inner, 0);
    EXPECT_FALSE(innerResult);
    EXPECT_EQ(port.frames().size(), framesBefore);
    EXPECT_FALSE(state.linkBusy);
    EXPECT_FALSE(link.busy());

    // Exchanges run inside one run() may call one another.
    EXPECT_TRUE(link.run([](LinkContext& ctx) {
        ExchangeGuard nested(ctx);
        return static_cast<bool>(nested);
    }));
}

}  // namespace
}  // namespace tarn::test

namespace tarn::test {
namespace {

// Exit and the window's close end the session as Disconnect does, saying nothing unless it
// fails; then every message of the failed disconnect appears, in order.
TEST_F(LinkControllerTest, LeavingDisconnectsQuietlyUnlessItFails) {
    link.leaveModule();  // not connected: nothing at all
    EXPECT_TRUE(port.written.empty());
    EXPECT_TRUE(ui.events.empty());

    connect();
    const std::size_t sent = port.frames().size();
    port.answer(ack("y79"));
    link.leaveModule();
    ASSERT_EQ(port.bodies().size(), sent + 1);
    EXPECT_EQ(port.bodies().back(), "yDFF");
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(ui.events, std::vector<std::string>({"not connected"}));

    connect();
    port.answerNothing();
    link.leaveModule();
    EXPECT_FALSE(link.connected());
    EXPECT_EQ(ui.events,
              std::vector<std::string>({"not connected", "message " + test::timeOutText("COM1"),
                                        "message Disconnection is not completed."}));
}

}  // namespace
}  // namespace tarn::test
