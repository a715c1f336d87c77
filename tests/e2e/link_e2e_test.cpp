// The link exchanges over the real serial layer against tarn-sim: round trips, run/stop,
// the empty slot, and one test per fault the module can commit.

#include <QFile>
#include <functional>

#include "document/document_passes.h"
#include "document/download_image.h"
#include "document/download_image_file.h"
#include "e2e/document_maker.h"
#include "e2e/link_fixture.h"
#include "link/connection.h"
#include "link/link_codec.h"
#include "link/read_write.h"
#include "link/run_stop.h"

namespace tarn::e2e {
namespace {

// Drives the link functions over a serial device served by a tarn-sim process, and judges each
// exchange by what the functions return, what messages the UI recorded, and what state and log the
// simulator leaves behind. A test calls start before anything else, since that creates the port
// and ctx, then connects, runs its exchanges and disconnects. The module state comes from stopSim,
// so it is checked last. The round trips and the faults are tables with one row per case. bytesOf
// reads a saved image back for comparison and gives an empty vector when the file cannot be
// opened.
std::vector<std::uint8_t> bytesOf(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    QByteArray b = f.readAll();
    return std::vector<std::uint8_t>(b.begin(), b.end());
}

// One round trip: slot and channel choose the side of the module, frames and segments size the
// document, and cpuMode is passed to connect. The name becomes part of the test's name, so it must
// be unique and hold only letters, digits and underscores.
struct RoundTrip {
    const char* name;
    int slot;
    int channel;
    int frames;
    int segments;
    int cpuMode;
};

// Googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RoundTrip; failures then print the case's name instead of its raw bytes.
void PrintTo(const RoundTrip& c, std::ostream* os) {
    *os << c.name;
}

// LinkTest already brings the googletest base class, so only the parameter interface is added;
// TestWithParam would bring a second one.
class LinkRoundTripTest : public LinkTest, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(LinkRoundTripTest, WrittenDocumentReadsBackByteIdentical) {
    const RoundTrip& c = GetParam();
    start();
    ASSERT_TRUE(connect(c.cpuMode)) << allMessages();

    FrameDocument doc = newDocument();
    fillDocument(doc, c.frames, c.segments);
    doc.setChannel(static_cast<std::uint16_t>(c.channel));
    ASSERT_TRUE(transferBasicParameters(*ctx, doc, c.slot, c.channel)) << allMessages();
    ASSERT_TRUE(transferFrameData(*ctx, doc, c.slot, c.channel, dir.path())) << allMessages();
    std::vector<std::uint8_t> written = bytesOf(downloadImagePath(dir.path()));
    // The image takes 4 bytes, 72 per frame and 38 per segment. For 64 frames of 8 segments that
    // is 4 + 64 * (72 + 304) = 24068; without frames just the 4 bytes remain.
    ASSERT_EQ(written.size(), 4u + static_cast<std::size_t>(c.frames) * (72 + 38 * c.segments));

    // Starts from a fresh document, so whatever matches doc beyond the defaults came over the
    // link.
    FrameDocument back = newDocument();
    ASSERT_TRUE(receiveBasicParameters(*ctx, back, c.slot, c.channel)) << allMessages();
    ASSERT_TRUE(receiveFrameData(*ctx, back, c.slot, c.channel)) << allMessages();
    disconnectLink(*ctx);
    EXPECT_FALSE(port->isOpen());

    EXPECT_TRUE(
        std::equal(back.basicBlock().begin(), back.basicBlock().end(), doc.basicBlock().begin()));
    // The received frames are compared through the image they build, so any difference that
    // reaches the image shows up, byte for byte.
    layoutDocument(back);
    EXPECT_EQ(buildDownloadImage(back), written);
    for (const char* caption : {"Transfer Basic Parameters", "Transfer Frame Data",
                                "Receive Basic Parameters", "Receive Frame Data"}) {
        EXPECT_TRUE(shown("Completed.", caption)) << caption << "\n" << allMessages();
    }
    EXPECT_TRUE(shown("Disconnection is completed.", "Disconnect"));

    sim::ModuleState state = stopSim();
    // Index 0 is the 232 side and index 1 the 422 side: the RS-422 case looks at
    // slot[55].sides[1].
    const sim::SideState& side =
        state.slot[static_cast<std::size_t>(c.slot)].sides[c.channel == 422 ? 1 : 0];
    EXPECT_EQ(side.image, written);
    EXPECT_TRUE(std::equal(side.basic.begin(), side.basic.end(), doc.basicBlock().begin()));
    // Mode 1 must have sent the v0 selection and mode 2 the v1 selection; mode 0 is not checked
    // for one.
    if (c.cpuMode != 0) {
        std::string selection = c.cpuMode == 1 ? "<- cpu [STX]v0A6[ETX]" : "<- cpu [STX]v1A7[ETX]";
        EXPECT_NE(simLog.find(selection), std::string::npos) << simLog.substr(0, 400);
    }
}

INSTANTIATE_TEST_SUITE_P(Documents, LinkRoundTripTest,
                         ::testing::Values(RoundTrip{"largestOnRs232", 0, 232, 64, 8, 0},
                                           RoundTrip{"smallOnRs422CpuB", 55, 422, 5, 3, 2},
                                           RoundTrip{"noFramesCpuA", 17, 232, 0, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Starts both sides of slot 3 but stops just the 232 side, so the final state shows that a stop
// leaves the other side running.
TEST_F(LinkTest, RunAndStopSetTheSidesRunState) {
    start();
    ASSERT_TRUE(connect());
    runChannel(*ctx, 3, 422);
    EXPECT_TRUE(shown("Do you start the communication with rs422 port in link 3?", "Start"));
    EXPECT_TRUE(shown("OK !!", "Start")) << allMessages();
    runChannel(*ctx, 3, 232);
    EXPECT_TRUE(stopChannel(*ctx, 3, 232, true)) << allMessages();
    EXPECT_TRUE(shown("OK !!", "Stop"));
    disconnectLink(*ctx);
    sim::ModuleState state = stopSim();
    EXPECT_TRUE(state.slot[3].sides[1].running);
    EXPECT_FALSE(state.slot[3].sides[0].running);
}

TEST_F(LinkTest, EmptySlotIsRefusedWithTheModulesNak) {
    // The module has slots 0 to 9, so slot 20 below is refused for the write and for the read.
    start({"--slots", "0-9"});
    ASSERT_TRUE(connect());
    FrameDocument doc = newDocument();
    fillDocument(doc, 2, 2);
    EXPECT_FALSE(transferBasicParameters(*ctx, doc, 20, 232));
    EXPECT_EQ(ui.messages.back().text, "Invalid Slot Number!");
    EXPECT_EQ(ui.messages.back().caption, "Response NAK");
    // Copied before the read, to show that a refused read leaves the document untouched.
    FrameDocument before = doc;
    EXPECT_FALSE(receiveFrameData(*ctx, doc, 20, 232));
    EXPECT_EQ(ui.messages.back().text, "Invalid Slot Number!");
    EXPECT_EQ(doc, before);
}

// --- One test per fault -----------------------------------------------------------------

enum class Op { Connect, ConnectCpuA, Run, Stop, ReadBasic, ReadFrames, WriteFrames, Disconnect };

// The fault string goes to the simulator's --fault option, op picks the exchange that meets it,
// and text and caption are the message expected. For the caption "No Response", text holds just
// the first line, as the test appends the one with the device.
struct FaultRun {
    const char* name;
    const char* fault;
    Op op;
    std::string text;
    std::string caption;
};

void PrintTo(const FaultRun& c, std::ostream* os) {
    *os << c.name;
}

class LinkFaultTest : public LinkTest, public ::testing::WithParamInterface<FaultRun> {};

// Connect faults are settled in the first branch, which returns early. The other rows connect
// normally, because their fault names a later exchange, and then run a single operation that must
// fail.
TEST_P(LinkFaultTest, ShowsTheMessageAndKeepsWhatItMust) {
    const FaultRun& c = GetParam();
    // A time-out on the real line, its limit and the wait for a late answer on fast time while
    // the module withholds the answer (a late answer that does come is e2e_time_limit_tests').
    if (c.caption == "No Response") {
        // start() picks the clock when it builds ctx, so this has to come first.
        useFastTimeWhileWithheld();
    }
    start({"--fault", c.fault});
    // start() returns without a port or ctx if the simulator did not come up, and the code below
    // uses both.
    ASSERT_TRUE(sim && sim->started());
    // A time-out names the device on its second line.
    const std::string text =
        c.caption != "No Response"
            ? c.text
            : c.text + "\n" + sim->device().toStdString() + ": the module did not answer in time";

    // The cpu fault needs a CPU selection to spoil, so that row connects with mode 1. The check
    // for a single logged request covers it too: the selection goes out first, and its failure
    // ends the connect.
    if (c.op == Op::Connect || c.op == Op::ConnectCpuA) {
        EXPECT_FALSE(connect(c.op == Op::ConnectCpuA ? 1 : 0));
        // Guards the back() calls below, which are undefined on an empty list.
        ASSERT_FALSE(ui.messages.empty());
        EXPECT_EQ(ui.messages.back().text, text) << allMessages();
        EXPECT_EQ(ui.messages.back().caption, c.caption);
        EXPECT_FALSE(shown("Connection is completed.", "Connect"));
        EXPECT_FALSE(port->isOpen()) << "a failed connect leaves the port closed";
        EXPECT_EQ(port->handle(), -1);
        stopSim();
        // Nothing was sent after the failed request.
        EXPECT_EQ(simLog.find("] <- ", simLog.find("] <- ") + 1), std::string::npos) << simLog;
        return;
    }

    ASSERT_TRUE(connect()) << allMessages();
    // What the module holds before the faulty exchange, for the reads to fetch.
    FrameDocument stored = newDocument();
    fillDocument(stored, 3, 2);
    // Only the read rows need data in the module. Their faults name read requests, so these writes
    // go through.
    if (c.op == Op::ReadBasic || c.op == Op::ReadFrames) {
        ASSERT_TRUE(transferBasicParameters(*ctx, stored, 1, 232)) << allMessages();
        ASSERT_TRUE(transferFrameData(*ctx, stored, 1, 232, dir.path())) << allMessages();
    }
    // The run exchange asks first; the failure comes after the question.
    std::size_t before = ui.messages.size() + (c.op == Op::Run ? 1 : 0);

    // Differs from stored in its counts, 2 frames of 1 segment against 3 of 2, so a failed read
    // that still changed something would show against the copy. Its image is 4 + 2 * (72 + 38) =
    // 224 bytes, which must stay enough for the three write requests that a "#3" fault counts.
    FrameDocument working = newDocument();
    fillDocument(working, 2, 1);
    working.setStation(99);
    const FrameDocument unchanged = working;
    bool ok = true;
    switch (c.op) {
        case Op::Run:
            runChannel(*ctx, 1, 232);
            // Success is judged by the message shown, as it is for the disconnect below.
            ok = shown("OK !!", "Start");
            break;
        case Op::Stop:
            ok = stopChannel(*ctx, 1, 232, false);
            break;
        case Op::ReadBasic:
            ok = receiveBasicParameters(*ctx, working, 1, 232);
            EXPECT_EQ(working, unchanged) << "a failed read changes nothing";
            break;
        case Op::ReadFrames:
            ok = receiveFrameData(*ctx, working, 1, 232);
            EXPECT_EQ(working, unchanged) << "a failed read changes nothing";
            break;
        case Op::WriteFrames:
            ok = transferFrameData(*ctx, working, 1, 232, dir.path());
            break;
        case Op::Disconnect:
            disconnectLink(*ctx);
            ok = shown("Disconnection is completed.", "Disconnect");
            // A failed disconnect gives two messages, the time-out first and then this one. shown
            // compares exactly, so the caption must keep the link code's spelling.
            EXPECT_TRUE(shown("Disconnection is not completed.", "Disconnct")) << allMessages();
            EXPECT_FALSE(port->isOpen()) << "a failed disconnect frame does not keep the port";
            break;
        default:
            break;
    }
    EXPECT_FALSE(ok);
    // Guards the index below. A plain connect leaves one message, so a failed stop is found at
    // index 1, while a run has its question there and its failure at index 2.
    ASSERT_GT(ui.messages.size(), before);
    // The failure is reported once, where it happened.
    EXPECT_EQ(ui.messages[before].text, text) << allMessages();
    EXPECT_EQ(ui.messages[before].caption, c.caption);
    // Disconnect is the exception, with its second message and its closed port; after the other
    // failures the link stays open and is closed here.
    if (c.op != Op::Disconnect) {
        EXPECT_EQ(ui.messages.size(), before + 1) << allMessages();
        EXPECT_TRUE(port->isOpen());
        disconnectLink(*ctx);
    }

    sim::ModuleState state = stopSim();
    // The write rows store nothing beforehand, so the four bytes expected here are the image the
    // side had from the start.
    if (c.op == Op::WriteFrames) {
        // The module dropped the unfinished transfer and kept its old image.
        EXPECT_EQ(state.slot[1].sides[0].image, (std::vector<std::uint8_t>{2, 0, 0, 0}));
    }
}

// A fault names an exchange, optionally which request of it after "#", and what goes wrong:
// "write.22#3:nak=DC" refuses the third. The message depends on the exchange as well as the code,
// as nak=4B reads differently for a stop and for a frame read. Texts are compared exactly, down to
// the trailing space in "BCC is incorrect. " and the missing full stop in the stop row's time-out.
INSTANTIATE_TEST_SUITE_P(
    Faults, LinkFaultTest,
    ::testing::Values(
        FaultRun{"connectTimeOut", "connect:silent", Op::Connect, "Time Out Error.", "No Response"},
        FaultRun{"connectNak", "connect:nak=DC", Op::Connect, "Invalid Slot Number!",
                 "Response NAK"},
        FaultRun{"connectWrongEcho", "connect:echo", Op::Connect, "'Y(y)': No response!!",
                 "Response ACK"},
        FaultRun{"connectWrongBcc", "connect:bcc", Op::Connect, "BCC isn't coincident!!",
                 "Response ACK"},
        FaultRun{"connectMissingEot", "connect:noeot", Op::Connect, "EOT : No response!!",
                 "Response ACK"},
        FaultRun{"connectGarbage", "connect:garbage=12", Op::Connect, "Unknown Response !!",
                 "Response Error"},
        FaultRun{"cpuWrongEcho", "cpu:echo", Op::ConnectCpuA, "Unknown Response !!",
                 "Response Error"},
        FaultRun{"stopNoEot", "stop:dropeot", Op::Stop, "Time Out Error", "No Response"},
        FaultRun{"stopNotOnline", "stop:nak=4B", Op::Stop, "Tarn is not in online mode!",
                 "Response NAK"},
        FaultRun{"runOtherNak", "run:nak=10", Op::Run, "NAK occured !!", "Response NAK"},
        FaultRun{"runWrongEchoZ", "run:echo", Op::Run, "'Z(z)': no response!!", "Response ACK"},
        FaultRun{"writeNakOnThirdFrame", "write.22#3:nak=DC", Op::WriteFrames,
                 "Invalid Slot Number!", "Response NAK"},
        FaultRun{"writeTimeOutOnSecondFrame", "write.22#2:silent", Op::WriteFrames,
                 "Time Out Error.", "No Response"},
        FaultRun{"readWrongBcc", "read.22#2:bcc", Op::ReadFrames, "BCC is incorrect. ",
                 "Communication Error"},
        FaultRun{"readTruncated", "read.11:truncate", Op::ReadBasic, "Receive data is invalid.",
                 "Communication Error"},
        FaultRun{"readInflatedLength", "read.22:inflate", Op::ReadFrames,
                 "Receive data is invalid.", "Communication Error"},
        FaultRun{"readGarbage", "read.11:garbage", Op::ReadBasic, "Unknown Response",
                 "Communication Error"},
        FaultRun{"readNakNotInItsTable", "read.22#2:nak=4B", Op::ReadFrames, "NAK occured !!",
                 "Response NAK"},
        FaultRun{"readTimeOut", "read.22#2:silent", Op::ReadFrames, "Time Out Error.",
                 "No Response"},
        FaultRun{"disconnectTimeOut", "disconnect:silent", Op::Disconnect, "Time Out Error.",
                 "No Response"}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs on the machine's own time: on a faster clock the limits would pass sooner, and delays of
// 300 and 150 ms could become time-outs.
TEST_F(LinkTest, DelayedAnswersWithinTheLimitAreAccepted) {
    start({"--fault", "write.22#2:delay=300", "--fault", "stop:delay=150"});
    ASSERT_TRUE(connect());
    FrameDocument doc = newDocument();
    fillDocument(doc, 4, 4);
    EXPECT_TRUE(stopChannel(*ctx, 0, 232, false)) << allMessages();
    EXPECT_TRUE(transferFrameData(*ctx, doc, 0, 232, dir.path())) << allMessages();
    disconnectLink(*ctx);
    sim::ModuleState state = stopSim();
    EXPECT_EQ(state.slot[0].sides[0].image, bytesOf(downloadImagePath(dir.path())));
}

TEST_F(LinkTest, LineClosedMidTransferEndsWithAClearMessageAndAClosedPort) {
    start({"--fault", "write.22#3:close"});
    ASSERT_TRUE(connect());
    FrameDocument doc = newDocument();
    // Large enough, at 4 + 10 * 376 = 3764 bytes, for the transfer to be still under way when the
    // third block closes the line.
    fillDocument(doc, 10, 8);
    std::size_t before = ui.messages.size();
    EXPECT_FALSE(transferFrameData(*ctx, doc, 0, 232, dir.path()));
    ASSERT_EQ(ui.messages.size(), before + 1) << allMessages();
    EXPECT_EQ(ui.messages[before].caption, "No Response");
    // rfind with position 0 tests for a prefix; the rest of the text, with the device and the
    // reason, is searched separately.
    EXPECT_EQ(ui.messages[before].text.rfind("Time Out Error.\n", 0), 0u) << allMessages();
    EXPECT_NE(ui.messages[before].text.find("the device is gone"), std::string::npos);
    // The simulator ends by itself after closing the line, so its exit is awaited here instead of
    // calling stopSim.
    EXPECT_EQ(sim->waitForExit(5000), 0);

    // The disconnect frame can no longer be answered, yet the port has to be released.
    disconnectLink(*ctx);
    EXPECT_FALSE(port->isOpen()) << allMessages();
    EXPECT_TRUE(shown("Disconnection is not completed.", "Disconnct"));
}

// A program killed while the module still works on its last request (a block of a paced
// write) leaves that request's answer to come: it arrives after the next program's connect
// frame, which must still greet the module.
TEST_F(LinkTest, TheAnswerAKilledProgramLeftIsDroppedAtTheNextConnect) {
    // The block is answered 300 ms late: long after the next connect frame has gone out.
    start({"--pace", "38400", "--fault", "write.22:delay=300"});
    {
        // A second port on the same device plays the killed program. The fixture's own port is
        // opened later, by connect, and this one is gone by then because its scope ends first.
        QSerialLinkPort killed(PortOverrides{sim->device().toStdString(), "", "", ""});
        ASSERT_TRUE(killed.open("COM1", kLinkReceiveQueue, kLinkTransmitQueue))
            << killed.openFailure();
        const std::vector<std::uint8_t> block(60, 0x11);
        // Sends the request alone, with no connect frame before it and no read after it, so its
        // answer is still owed when the port goes.
        sendRequestFrame(killed, blockWriteBody(kRequestBlockWrite, 0, "22", true, 0, block));
        // Gone without reading the answer.
    }
    ASSERT_TRUE(connect()) << allMessages();
    // Compares the whole message list, so a late answer mistaken for the reply to the connect
    // frame would show up as an extra or different message.
    EXPECT_EQ(allMessages(), "Connect: Connection is completed.\n");
    disconnectLink(*ctx);
    EXPECT_TRUE(shown("Disconnection is completed.", "Disconnect")) << allMessages();
    stopSim();
    // The module did answer the block, before the greeting.
    const std::size_t block = simLog.find("<- write [STX]z20022");
    // Stops here if the block was never logged, since the next search starts from its position to
    // prove that the connect came after it.
    ASSERT_NE(block, std::string::npos) << simLog;
    EXPECT_NE(simLog.find("<- connect", block), std::string::npos) << simLog;
}

}  // namespace
}  // namespace tarn::e2e
