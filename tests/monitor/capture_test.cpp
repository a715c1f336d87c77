// Both capture loops against a scripted port on a virtual clock: what goes on the wire, what
// is stored and shown, every message, and how the loops wait.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "link/link_codec.h"
#include "link/link_context.h"
#include "link/response.h"
#include "monitor/capture_times.h"
#include "monitor/monitor_session.h"
#include "monitor/receive_capture.h"
#include "monitor/send_capture.h"
#include "recording_display.h"
#include "serial/line_settings.h"
#include "support/recording_ui.h"
#include "support/scripted_port.h"

namespace tarn::test {
namespace {

// The length comes from the view, so a string literal passed in ends at its first zero byte; data
// with zeros inside needs a std::string built with a length.
std::vector<std::uint8_t> bytesOf(std::string_view s) {
    return {s.begin(), s.end()};
}

// The local time zone for as long as it lives.
class TimeZone {
  public:
    explicit TimeZone(const char* zone) {
        // The old value is copied into a string, since the pointer getenv returns may no longer be
        // valid after the setenv below.
        if (const char* was = std::getenv("TZ"); was != nullptr) {
            saved_ = was;
        }
        // The last argument makes setenv overwrite a zone that is already set. tzset then makes
        // the C library take up the change, as not every local time function reads TZ again by
        // itself.
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZone() {
        // A TZ that was not set before is removed again rather than set to an empty text, which
        // would be a different state for the tests that follow.
        saved_ ? setenv("TZ", saved_->c_str(), 1) : unsetenv("TZ");
        tzset();
    }
    // A copy would put the old zone back a second time, possibly while another zone is meant to be
    // in force.
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;

  private:
    std::optional<std::string> saved_;
};

TEST(TimeOfDayText, TheLocalDateAndTimeToTheMillisecond) {
    struct Case {
        const char* zone;
        std::int64_t wallUs;
        const char* text;
    };
    // In a POSIX zone text the sign counts westward, so CET-1 is one hour ahead of UTC; the last
    // case passes midnight that way, from 23:59:59.999 on 2 January to 00:59:59.999 on the 3rd.
    // Microseconds are cut, not rounded: 250'999 gives .250. Times before 1970 go down to the
    // earlier millisecond, so -1 is the last one of 1969.
    const Case cases[] = {
        {"UTC0", 0, "1970-01-01 00:00:00.000"},
        {"UTC0", 1798898607'250'999, "2027-01-02 14:03:27.250"},
        {"UTC0", -1, "1969-12-31 23:59:59.999"},
        {"CET-1", 1798898607'250'999, "2027-01-02 15:03:27.250"},
        {"CET-1", 1798934399'999'000, "2027-01-03 00:59:59.999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TimeZone zone(c.zone);
        EXPECT_EQ(timeOfDayText(c.wallUs), c.text);
    }
}

// Each test scripts the port's answers or plans bytes, sets a hook that presses Stop, and then
// runs a whole capture loop on the virtual clock. The loops run on the test's own thread, so the
// window service is the only place where a test can act during a capture.
class CaptureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Polls beyond the script get an empty data response; bytes planned for the line
        // arrive once the capture has started (Start empties the receive queue).
        port.responder = [](const std::vector<std::uint8_t>&) {
            return std::optional<Reply>(Reply{{0, dataResponseText(false, 0, {})}});
        };
        // At call 1 the planned bytes are queued before serveHook runs, so a hook acting on that
        // same call comes after them. serveHook is looked up at each call, which lets a test set
        // it after SetUp.
        ui.onServe = [this](int call) {
            if (call == 1) {
                for (const auto& [bytes, delay] : planned) {
                    port.arrive(bytes, delay);
                }
            }
            if (serveHook) {
                serveHook(call);
            }
        };
    }
    // Stop is pressed at the window service after `passes` passes; the pass it is pressed in
    // still runs to its end.
    void stopAfter(int passes) {
        // There is one serveHook, so this replaces a hook set earlier, and a later assignment
        // replaces this one. With passes = 3, Stop is pressed at call 4, and a receive capture
        // polls four times.
        serveHook = [this, passes](int call) {
            if (call > passes) {
                session.pressStop();
            }
        };
    }
    void plan(std::string bytes, std::uint32_t delayMs) {
        planned.emplace_back(std::move(bytes), delayMs);
    }
    // Returns only when the capture has ended. The answers and whatever ends the loop (a hook, a
    // NAK or silence) must therefore be set up before the call.
    void startReceive(ReceiveMonitorSettings settings = {}) {
        session.pressStart();
        session.beginCapture();
        runReceiveCapture(ctx, session, settings, receiveStats);
    }
    void startSend() {
        session.pressStart();
        session.beginCapture();
        runSendCapture(ctx, session, sendStats);
    }
    std::string stored() const {
        auto b = session.buffer().bytes();
        return {b.begin(), b.end()};
    }

    // Members are built in the order they are declared: the clock has to come before the port, the
    // context after the four things it is given, and the display before the session.
    VirtualClock clock;
    ScriptedPort port{clock};
    RecordingUi ui;
    bool busy = false;
    LinkContext ctx{port, clock, ui, busy};
    RecordingDisplay display;
    MonitorSession session{MonitorKind::Receive, display};
    ReceiveStats receiveStats;
    SendStats sendStats;
    std::vector<std::pair<std::string, std::uint32_t>> planned;
    std::function<void(int)> serveHook;
};

TEST_F(CaptureTest, ReceiveRequestsAndSequenceWithFlagsZeroAndEleven) {
    // "00": every request carries sequence 0.
    const auto ab = bytesOf("AB");
    // Three answers are scripted for four polls; the fourth gets the empty response from SetUp, so
    // nothing is added to the stored bytes.
    port.answer(dataResponseText(false, 0, ab));
    port.answer(dataResponseText(false, 0, ab));
    port.answer(dataResponseText(false, 0, ab));
    stopAfter(3);
    // The 3 shows up as the digit after z40 in the request. It is followed by 55 for the RS-232
    // side and then by the two digits of the sequence, 00 in each of the four polls.
    startReceive({3, kChannel232});
    // The pass in which Stop is pressed still polls.
    EXPECT_EQ(port.bodies(), std::vector<std::string>(4, "z40355003C"));
    EXPECT_EQ(stored(), "ABABAB");
    EXPECT_EQ(display.text, "A B A B A B ");
    EXPECT_EQ(port.log[0], "dtr+");
    EXPECT_EQ(port.errorReads, 2);  // twice before the loop; no idle read needed
    EXPECT_TRUE(ui.messages.empty());
}

// The sequence in a request follows the answer before it: flagged answers numbered 0, 1 and 2 lead
// to requests 01, 02 and 03.
TEST_F(CaptureTest, ReceiveSequenceRunsWhileTheFlagIsEleven) {
    const auto a = bytesOf("A");
    for (int i = 0; i < 3; ++i) {
        port.answer(dataResponseText(true, i, a));
    }
    // The flag is down here, so although this answer carries number 3 the next request goes back
    // to 00 instead of on to 04.
    port.answer(dataResponseText(false, 3, a));
    port.answer(dataResponseText(false, 0, a));
    stopAfter(5);
    startReceive({0, kChannel422});
    std::vector<std::string> want;
    for (const char* seq : {"00", "01", "02", "03", "00", "00"}) {
        want.push_back(std::string("z40066") + seq + "3C");  // area 66 for the RS-422 side
    }
    EXPECT_EQ(port.bodies(), want);
    EXPECT_EQ(stored(), "AAAAA");
}

TEST_F(CaptureTest, ReceiveBlockLengthZeroAndNakFourAPollAgainSilently) {
    // The empty block and the three NAKs use up one poll each, the fifth poll brings the Z, and
    // the sixth belongs to the pass in which Stop is pressed.
    port.answer(dataResponseText(false, 0, {}));
    port.answer(nak("4A00"));
    port.answer(nak("0200"));
    port.answer(nak("0300"));
    port.answer(dataResponseText(false, 0, bytesOf("Z")));
    stopAfter(5);
    startReceive();
    EXPECT_EQ(port.bodies().size(), 6u);
    EXPECT_EQ(stored(), "Z");
    EXPECT_TRUE(ui.messages.empty());
    // Only the answer with data made a chunk; an empty block leaves no entry with a length of 0.
    EXPECT_EQ(session.buffer().chunks().size(), 1u);
}

TEST_F(CaptureTest, ReceiveNakMessagesEndTheCapture) {
    struct Case {
        std::string response;
        const char* text;
    };
    const Case cases[] = {
        {nak("0100"), " Error : 0x01 "},
        {nak("1000"), "BCC Error"},              // '1' + '0' = 0x61, the pair says 00
        {nak("1061"), "NAK is recived."},        // EOT as the sixth character
        {nak("1061X"), "EOT is not recieved."},  // no EOT there
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case has its own port, messages and session, so neither a queued answer nor a stop
        // flag carries over from the case before.
        VirtualClock clk;
        ScriptedPort p(clk);
        RecordingUi u;
        bool b = false;
        LinkContext cx(p, clk, u, b);
        RecordingDisplay d;
        MonitorSession s(MonitorKind::Receive, d);
        ReceiveStats st;
        p.answer(c.response);
        // This answer stays unused: Stop is not pressed here, so the single request counted below
        // shows that the NAK itself ended the loop.
        p.answer(dataResponseText(false, 0, bytesOf("never")));
        s.beginCapture();
        runReceiveCapture(cx, s, {}, st);
        EXPECT_EQ(p.bodies().size(), 1u);
        ASSERT_EQ(u.messages.size(), 1u);
        EXPECT_EQ(u.messages[0],
                  (RecordedMessage{c.text, "Response : NAK", Icon::Information, Buttons::Ok}));
        EXPECT_EQ(s.buffer().count(), 0u);
    }
}

TEST_F(CaptureTest, ReceiveTimeOutAfterTenSecondsAndOtherAnswersIgnored) {
    // An answer of no known kind is passed over without a message and polled again; it is the
    // silence after the second request that ends the capture.
    port.answer("\x02garbage\x04");
    port.answerNothing();
    startReceive();
    EXPECT_EQ(port.bodies().size(), 2u);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, test::timeOutText());
    EXPECT_EQ(ui.messages[0].caption, "No Response");
    // Ten seconds, then as long as a late answer is waited for to be dropped.
    EXPECT_GT(clock.time, 10000u);
    EXPECT_LE(clock.time, 10100u + kLateAnswerLimit);
    EXPECT_GT(port.errorReads, 2);  // the error state is read after reads that bring nothing
}

TEST_F(CaptureTest, ReceiveKeepsOneHundredThirtyOneCharactersAndDropsBadBcc) {
    // 60 data bytes make a 131-character response; nine more characters before the EOT are
    // dropped, and the response still counts.
    std::vector<std::uint8_t> sixty(60, 'q');
    std::string longer = dataResponseText(false, 0, sixty);
    // Inserted before the last character, the EOT, so the nine extra characters lie beyond the 131
    // that are kept: 131 + 9 = 140.
    longer.insert(longer.size() - 1, "123456789");
    ASSERT_EQ(longer.size(), 140u);
    port.answer(longer);
    std::string bad = dataResponseText(false, 0, bytesOf("BAD"));
    // The second to last character is the final BCC digit, just before the EOT. Swapping it this
    // way gives a different digit whatever it was, so the check is sure to fail.
    bad[bad.size() - 2] = bad[bad.size() - 2] == '0' ? '1' : '0';  // BCC off by one digit
    port.answer(bad);
    port.answer(dataResponseText(false, 0, bytesOf("ok")));
    stopAfter(3);
    startReceive();
    EXPECT_EQ(stored(), std::string(60, 'q') + "ok");
    // Only the answer with the wrong BCC counts as dropped; the overlong one was cut but used. The
    // four polls are three scripted answers and the pass in which Stop is pressed.
    EXPECT_EQ(receiveStats.droppedResponses, 1u);
    EXPECT_EQ(receiveStats.polls, 4u);
}

TEST_F(CaptureTest, ReceiveStopsAtTheEndOfTheBuffer) {
    // Of 3 + 4 bytes only 5 fit, so the second answer is stored in part and the loop ends by
    // itself, without Stop and without a third poll. What was stored is still shown in full.
    MonitorSession small(MonitorKind::Receive, display, CaptureBuffer(5));
    port.answer(dataResponseText(false, 0, bytesOf("abc")));
    port.answer(dataResponseText(false, 0, bytesOf("defg")));
    port.answer(dataResponseText(false, 0, bytesOf("never")));
    small.beginCapture();
    runReceiveCapture(ctx, small, {}, receiveStats);
    EXPECT_EQ(port.bodies().size(), 2u);
    EXPECT_EQ(small.buffer().count(), 5u);
    EXPECT_EQ(small.live().displayCount(), 5u);
}

TEST_F(CaptureTest, ReceiveCancelDropsDtrAndLeavesThePortOpen) {
    // Set directly instead of opening the port, so that the log below holds only the steps of the
    // cancel.
    port.portOpen = true;
    cancelReceiveMonitor(ctx);
    EXPECT_EQ(port.log, (std::vector<std::string>{"notify-off", "dtr-"}));
    EXPECT_TRUE(port.isOpen());
}

// --- the send monitor ---

TEST_F(CaptureTest, SendSettingsTextAndTheThirtyEightFourHundredPatch) {
    // The values are positions in lists, in the order speed, stop bits, parity, data bits. The {0,
    // 0, 2, 1} further down thus reads 9600, 1 stop bit, odd, 8 data bits. The port number counts
    // from 0, so 1 is COM2.
    SendMonitorSettings s{1, 1, 1, 0};  // 19200, 2 stop bits, even, 7 data bits
    EXPECT_EQ(sendSettingsText(1, s), "COM2:19200,e,7,2");
    auto line = sendLineSettings(1, s);
    ASSERT_TRUE(line);
    EXPECT_EQ(*line, (LineSettings{"COM2", 19200, Parity::Even, 7, 2}));
    SendMonitorSettings fast;  // the start values: 38400, 1, none, 8
    // For 38400 the text names 4800, and sendLineSettings puts in the real speed afterwards. The
    // text alone therefore does not tell the speed of the line.
    EXPECT_EQ(sendSettingsText(0, fast), "COM1:4800,n,8,1");
    EXPECT_EQ(sendLineSettings(0, fast)->baud, 38400);
    EXPECT_EQ(sendSettingsText(3, {0, 0, 2, 1}), "COM4:9600,o,8,1");
    EXPECT_FALSE(sendLineSettings(7, fast));  // no such port: the text is not accepted
}

TEST_F(CaptureTest, SendOpensTheClosedPortWithItsSettings) {
    ASSERT_TRUE(openSendMonitorPort(ctx, 1, {1, 1, 1, 0}));
    EXPECT_EQ(port.log,
              (std::vector<std::string>{"open COM2 10000 32", "settings", "flush 0", "flush 1"}));
    EXPECT_EQ(*port.applied, (LineSettings{"COM2", 19200, Parity::Even, 7, 2}));
    // An open port is used as it is.
    port.log.clear();
    // The settings differ from those of the first call on purpose: the empty log shows that they
    // are not applied to a port that is already open.
    ASSERT_TRUE(openSendMonitorPort(ctx, 1, {0, 0, 0, 0}));
    EXPECT_TRUE(port.log.empty());
}

TEST_F(CaptureTest, SendOpenFailuresCloseThePortAgain) {
    struct Case {
        const char* text;
        std::function<void(ScriptedPort&)> arrange;
    };
    // The cases follow the order of the steps in opening: open, apply the settings, then the two
    // flushes. Whichever step fails, there is one message and the port ends up closed.
    const Case cases[] = {
        {"Can't open port.\n/dev/null: No such file or directory",
         [](ScriptedPort& p) { p.failOpen = true; }},
        {"SET COMM STATE Error", [](ScriptedPort& p) { p.failApply = true; }},
        {"System Error", [](ScriptedPort& p) { p.failFlushTransmit = true; }},
        {"System Error", [](ScriptedPort& p) { p.failFlushReceive = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        VirtualClock clk;
        ScriptedPort p(clk);
        RecordingUi u;
        bool b = false;
        LinkContext cx(p, clk, u, b);
        c.arrange(p);
        EXPECT_FALSE(openSendMonitorPort(cx, 0, {}));
        ASSERT_EQ(u.messages.size(), 1u);
        EXPECT_EQ(u.messages[0],
                  (RecordedMessage{c.text, "Communication Error", Icon::Warning, Buttons::Ok}));
        EXPECT_FALSE(p.isOpen());
    }
    // A settings text the line layer does not take: "DCB Error".
    EXPECT_FALSE(openSendMonitorPort(ctx, 5, {}));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "DCB Error");
    EXPECT_FALSE(port.isOpen());
}

TEST_F(CaptureTest, SendCapturesEverythingShowsAllPendingAndNeverWrites) {
    port.portOpen = true;
    plan("first", 10);
    plan(std::string(500, 'x'), 30);
    // The length is given because the data starts with a zero byte, where a plain literal would
    // end.
    plan(std::string("\x00\r\x18", 3), 200);
    stopAfter(40);
    startSend();
    EXPECT_EQ(stored(), "first" + std::string(500, 'x') + std::string("\x00\r\x18", 3));
    EXPECT_TRUE(port.written.empty());
    EXPECT_EQ(session.live().displayCount(), session.buffer().count());
    // 5 + 500 + 3 = 508 bytes are shown, and byte 400 starts page two.
    EXPECT_EQ(display.page, 2u);
    EXPECT_EQ(session.buffer().chunks().size(), 3u);
    // Arrival times are in microseconds while the plan is in milliseconds: 10 ms gives 10'000.
    // Each of the three bursts has its own chunk, so their times stay apart.
    EXPECT_EQ(session.buffer().chunks()[0].arrivalUs, 10'000u);
    EXPECT_EQ(session.buffer().chunks()[2].arrivalUs, 200'000u);
    // "flush 1" at Start and at the loop's start, DTR up.
    EXPECT_EQ(std::vector<std::string>(port.log.begin(), port.log.begin() + 3),
              (std::vector<std::string>{"flush 1", "dtr+", "flush 1"}));
}

TEST_F(CaptureTest, SendWaitsForDataAndServesTheWindowAtLeastEveryFiftyMs) {
    port.portOpen = true;
    std::vector<std::uint32_t> serveTimes;
    serveHook = [&](int) {
        serveTimes.push_back(clock.time);
        if (clock.time > 2000) {
            session.pressStop();
        }
    };
    plan("late", 1500);
    startSend();
    EXPECT_EQ(stored(), "late");
    // The limit holds during the silence before the data too. Stop is only noticed when the window
    // is served, so a longer gap would make the button feel dead.
    for (std::size_t i = 1; i < serveTimes.size(); ++i) {
        EXPECT_LE(serveTimes[i] - serveTimes[i - 1], 50u) << i;
    }
    // About one pass per 50 ms of silence: waiting, not spinning.
    EXPECT_LE(sendStats.passes, 2000u / 50 + 5);
}

TEST_F(CaptureTest, SendPacesASlowTrickleInsteadOfOnePassPerCharacter) {
    port.portOpen = true;
    // One character every millisecond for a second.
    for (int i = 0; i < 1000; ++i) {
        plan(std::string(1, static_cast<char>('a' + i % 26)), static_cast<std::uint32_t>(i));
    }
    // The last character is due at 999 ms, so stopping after 1100 ms leaves time to collect it.
    serveHook = [&](int) {
        if (clock.time > 1100) {
            session.pressStop();
        }
    };
    startSend();
    EXPECT_EQ(session.buffer().count(), 1000u);
    // One pass for each character would take about 1000 passes; sleeping between passes lets
    // several characters gather for one read. The 30 is slack for the start and the end.
    EXPECT_LE(sendStats.passes, 1100u / kSendPassMs + 30);
    EXPECT_GT(clock.sleeps, 0);
}

TEST_F(CaptureTest, SendFullBufferDropsDtrAndEndsWhenAllIsShown) {
    MonitorSession small(MonitorKind::Send, display, CaptureBuffer(8));
    port.portOpen = true;
    plan("0123456789", 5);
    plan("more", 60);
    small.beginCapture();
    runSendCapture(ctx, small, sendStats);
    EXPECT_EQ(small.buffer().count(), 8u);
    EXPECT_EQ(small.live().displayCount(), 8u);
    // Nobody pressed Stop: the loop set the flag itself once the 8 stored bytes were shown. The
    // last two characters of the first burst did not fit and are lost.
    EXPECT_TRUE(small.stopFlag);
    EXPECT_EQ(port.log.back(), "dtr-");  // down once the buffer is full
}

TEST_F(CaptureTest, SendOverrunEmptiesTheQueueAndGoesOn) {
    port.portOpen = true;
    serveHook = [&](int call) {
        if (call == 1) {
            port.pendingError = kLineErrorOverrun;
        } else if (call == 3) {
            // Sent two services after the overrun, so finding it stored shows that the capture
            // went on with the same port.
            port.arrive("after", 10);
        } else if (call > 10) {
            session.pressStop();
        }
    };
    startSend();
    EXPECT_EQ(sendStats.overruns, 1u);
    EXPECT_EQ(stored(), "after");
}

TEST_F(CaptureTest, SendDeviceGoneEndsTheCaptureWithAMessage) {
    port.portOpen = true;
    plan("ab", 5);
    serveHook = [&](int call) {
        if (call == 3) {
            port.gone = true;
        }
    };
    // 2 January 2027, 14:03:27 UTC when the clock stood at 0.
    clock.wallStart = 1798898607'000'000;
    {
        // The message is worded while the capture runs, so the zone has to be set around startSend
        // only. The clock stands 72 ms after its start when the loss is noticed, hence
        // 14:03:27.072.
        TimeZone utc("UTC0");
        startSend();
    }
    // The two bytes that came before the loss stay in the buffer, and the message counts them.
    EXPECT_EQ(stored(), "ab");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Communication Error");
    EXPECT_EQ(ui.messages[0].text, "The serial device is gone.\nThe line was lost at 2027-01-02 14:03:27.072, with 2 "
              "bytes captured.");
    EXPECT_TRUE(session.stopFlag);
}

TEST_F(CaptureTest, SendCancelClosesThePort) {
    port.portOpen = true;
    cancelSendMonitor(ctx);
    // Unlike the receive monitor's cancel, this one also closes the port, after the notification
    // is off and DTR is down.
    EXPECT_EQ(port.log, (std::vector<std::string>{"notify-off", "dtr-", "close"}));
    EXPECT_FALSE(port.isOpen());
}

}  // namespace
}  // namespace tarn::test
