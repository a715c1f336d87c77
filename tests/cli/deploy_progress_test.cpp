// The lines a deploy shows while its ports run: one per port, redrawn in place on a terminal,
// the sessions' messages above them.

#include "cli/deploy_progress.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tarn {
namespace {

TEST(DeployProgress, ALineSaysSlotStepRateSpeedAndTimeLeft) {
    struct Case {
        PortProgress p;
        std::string line;
    };
    PortProgress transfer;
    transfer.slot = 5;
    transfer.done = 1;
    transfer.count = 8;
    transfer.step = "write frames";
    transfer.percent = 53;
    transfer.bytesPerSecond = 1843.4;
    transfer.secondsLeft = 80;
    PortProgress waiting;
    waiting.slot = 0;
    waiting.count = 3;
    waiting.step = "stop";
    PortProgress ended;
    ended.step = "done: 2 of 8 failed";
    const Case cases[] = {
        {transfer, "COM2    slot 5 (2 of 8)  write frames  53%  1843 B/s  1 min 20 s left"},
        {waiting, "COM2    slot 0 (1 of 3)  stop"},
        {ended, "COM2    done: 2 of 8 failed"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(progressLine("COM2", 6, c.p), c.line);
    }
    EXPECT_EQ(durationWords(44.6), "45 s");
    EXPECT_EQ(durationWords(125), "2 min 5 s");
    EXPECT_EQ(durationWords(7500), "2 h 5 min");
    EXPECT_EQ(durationWords(-3), "0 s");
}

TEST(DeployProgress, OffATerminalOnlyTheMessagesArePrintedWithTheirPort) {
    std::ostringstream err;
    DeployBoard board(err, false, true);
    const int a = board.addPort("COM1");
    const int b = board.addPort("tcp://rack2:4001");
    PortProgress p;
    p.step = "connecting";
    board.update(a, p);
    board.message(b, "Connect: Connection is completed.");
    board.toolLine(a, "slot 3: segment 1 differs");
    board.finish();
    EXPECT_EQ(err.str(),
              "tcp://rack2:4001: Connect: Connection is completed.\n"
              "tarn-frame: COM1: slot 3: segment 1 differs\n");

    // One port: the lines are as a command of one port prints them.
    std::ostringstream one;
    DeployBoard single(one, false, false);
    single.message(single.addPort("COM1"), "Connect: Connection is completed.");
    EXPECT_EQ(one.str(), "Connect: Connection is completed.\n");
}

TEST(DeployProgress, OnATerminalTheLinesAreRedrawnBelowEachMessage) {
    std::ostringstream err;
    DeployBoard board(err, true, true, 30);
    const int a = board.addPort("COM1");
    const int b = board.addPort("COM2");
    PortProgress p;
    p.step = "connecting";
    board.update(a, p);
    EXPECT_EQ(err.str(), "COM1  connecting\nCOM2\n");
    err.str("");
    board.message(b, "Connect: Connection is completed.");
    // Up two lines, erase them, the message, the lines again.
    EXPECT_EQ(err.str(),
              "\x1b[2F\x1b[J"
              "COM2: Connect: Connection is completed.\n"
              "COM1  connecting\nCOM2\n");
    err.str("");
    p.slot = 12;
    p.count = 56;
    p.step = "verify frames";
    p.percent = 100;
    board.update(b, p);  // cut to 29 so that it cannot wrap on a terminal 30 wide
    EXPECT_EQ(err.str(), "\x1b[2F\x1b[JCOM1  connecting\nCOM2  slot 12 (1 of 56)  veri\n");
    err.str("");
    board.finish();
    board.message(a, "after");  // nothing is redrawn once finished
    EXPECT_EQ(err.str(),
              "\x1b[2F\x1b[JCOM1  connecting\nCOM2  slot 12 (1 of 56)  veri\nCOM1: after\n");
}

}  // namespace
}  // namespace tarn
