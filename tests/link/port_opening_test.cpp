#include "link/port_opening.h"

#include <gtest/gtest.h>

#include "link/link_fixture.h"

namespace tarn {
namespace {

struct PortOpeningTest : test::LinkFixture {
    const LineSettings line{"COM2", 9600, Parity::Odd, 7, 2};
    PortOpening opening{"COM2", 300, 40, line, "Cannot open it"};
};

TEST_F(PortOpeningTest, OpensWithTheQueuesAppliesTheSettingsAndEmptiesBothQueues) {
    EXPECT_TRUE(openLinkPort(ctx, opening));
    EXPECT_EQ(port.log,
              (std::vector<std::string>{"open COM2 300 40", "settings", "flush 0", "flush 1"}));
    EXPECT_EQ(port.applied, line);
    EXPECT_TRUE(port.isOpen());
    EXPECT_TRUE(ui.messages.empty());
}

// Every step that fails says so once under "Communication Error" and leaves the port closed;
// nothing is written to the line.
TEST_F(PortOpeningTest, EachFailedStepIsOneWarningAndAClosedPort) {
    const struct {
        const char* what;
        void (*inject)(test::ScriptedPort&, PortOpening&);
        std::string text;
    } cases[] = {
        {"open with a reason",
         [](test::ScriptedPort& p, PortOpening&) {
             p.failOpen = true;
             p.openFailureText = "/dev/ttyS1: Permission denied";
         },
         "Cannot open it\n/dev/ttyS1: Permission denied"},
        {"open without a reason",
         [](test::ScriptedPort& p, PortOpening&) {
             p.failOpen = true;
             p.openFailureText = "";
         },
         "Cannot open it"},
        {"no settings", [](test::ScriptedPort&, PortOpening& o) { o.settings.reset(); },
         "DCB Error"},
        {"apply", [](test::ScriptedPort& p, PortOpening&) { p.failApply = true; },
         "SET COMM STATE Error"},
        {"flush transmit", [](test::ScriptedPort& p, PortOpening&) { p.failFlushTransmit = true; },
         "System Error"},
        {"flush receive", [](test::ScriptedPort& p, PortOpening&) { p.failFlushReceive = true; },
         "System Error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::VirtualClock clock;
        test::ScriptedPort p(clock);
        test::RecordingUi u;
        bool busy = false;
        LinkContext cx(p, clock, u, busy);
        PortOpening o = opening;
        c.inject(p, o);
        EXPECT_FALSE(openLinkPort(cx, o));
        ASSERT_EQ(u.messages.size(), 1u);
        EXPECT_EQ(u.messages[0], (test::RecordedMessage{c.text, "Communication Error",
                                                        Icon::Warning, Buttons::Ok}));
        EXPECT_FALSE(p.isOpen());
        EXPECT_TRUE(p.written.empty());
    }
}

// A port that says why it did not take the settings (a device server naming the setting)
// has that reason on the second line.
TEST_F(PortOpeningTest, SettingsRefusedWithAReasonSayItOnTheSecondLine) {
    struct ReasonPort : test::ScriptedPort {
        using ScriptedPort::ScriptedPort;
        std::string settingsFailure() const override { return "the server refused parity odd"; }
    };
    ReasonPort p(clock);
    p.failApply = true;
    LinkContext cx(p, clock, ui, busy);
    EXPECT_FALSE(openLinkPort(cx, opening));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], warningBox("SET COMM STATE Error\nthe server refused parity odd",
                                         "Communication Error"));
    EXPECT_FALSE(p.isOpen());
}

}  // namespace
}  // namespace tarn
