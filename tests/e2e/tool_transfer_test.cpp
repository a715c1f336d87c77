// tarn-frame write, read, run and stop against tarn-sim, with the files they leave behind.

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <QThread>

#include "document/frame_file.h"
#include "e2e/document_maker.h"
#include "e2e/tool_fixture.h"
#include "process/stop_signals.h"
#include "serial/port_lock.h"
#include "support/recording_ui.h"

namespace tarn::e2e {
namespace {

// Runs the command-line tool as its own process against a simulated module and judges each command
// by its exit code, its messages, the files it leaves and what the simulator logged. Each test
// starts the simulator first, because the commands need its device; stopSim() then yields the
// module's final state, and simLog is read after it. The helpers make a frame file of a given size
// and compile one to its download image. Faults given to the simulator break a transfer at a
// chosen request, and --pace stretches one so that a signal lands inside it.
class TransferTest : public ToolTest {
  protected:
    // A frame file of `frames` × `segments` describing `channel`.
    QString makeFrameFile(const QString& name, int frames, int segments, int channel = 232) {
        Documents docs;
        resetDocument(docs);
        fillDocument(docs.working, frames, segments);
        // The write commands here pass no --side: the side follows from this channel.
        docs.working.setChannel(static_cast<std::uint16_t>(channel));
        test::RecordingUi ui;
        QString file = path(name);
        // EXPECT, not ASSERT: a fatal assertion needs a function that returns void. A failed save
        // is recorded and the test goes on with the path.
        EXPECT_TRUE(saveFrameFileAt(file, docs, 0, ui));
        return file;
    }

    // Gives the image a frame file compiles to, so that two documents can be compared by what the
    // module would receive. Needs no simulator, hence runTool().
    QByteArray compiled(const QString& file, const QString& out) {
        ToolResult r = runTool({"compile", file, "-o", out}, dir.path());
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return fileBytes(out);
    }
};

// One side to round-trip. The channel serves both as the document's channel and as the --side
// value of the read.
struct SideCase {
    int channel;
    int slot;
    const char* cpu;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// SideCase. Without it a failure would show the struct's raw bytes.
void PrintTo(const SideCase& c, std::ostream* os) {
    *os << c.channel;
}

class TransferRoundTripTest : public TransferTest,
                              public ::testing::WithParamInterface<SideCase> {};

// Follows one document all the way round: doc.frm is written, the image sent stays behind as
// frame.dwn, the slot is read into back.frm, and that file is compiled to back.dwn. Both images
// and the one the module holds must be equal.
TEST_P(TransferRoundTripTest, DocumentWrittenIntoASlotReadsBackIntoAnIdenticalFile) {
    const SideCase& c = GetParam();
    startSim();
    QString doc = makeFrameFile("doc.frm", 64, 8, c.channel);
    QByteArray docBefore = fileBytes(doc);
    QString slot = QString::number(c.slot);
    QString side = QString::number(c.channel);

    ToolResult w = tool({"write", doc, "--slot", slot, "--what", "all", "--cpu", c.cpu});
    ASSERT_EQ(w.exitCode, 0) << w.err;
    EXPECT_TRUE(hasLine(w.err, "Connect: Connection is completed.")) << w.err;
    EXPECT_TRUE(hasLine(w.err, "Transfer Basic Parameters: Completed.")) << w.err;
    EXPECT_TRUE(hasLine(w.err, "Transfer Frame Data: Completed.")) << w.err;
    EXPECT_TRUE(hasLine(w.err, "Disconnect: Disconnection is completed.")) << w.err;
    EXPECT_EQ(fileBytes(doc), docBefore) << "write changed its frame file";
    // Write leaves the image it sent in its working directory under this name.
    QByteArray written = fileBytes(path("frame.dwn"));
    ASSERT_EQ(written.size(), 24068);

    QString back = path("back.frm");
    ToolResult r =
        tool({"read", back, "--slot", slot, "--side", side, "--what", "all", "--cpu", c.cpu});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(hasLine(r.err, "Receive Basic Parameters: Completed.")) << r.err;
    EXPECT_TRUE(hasLine(r.err, "Receive Frame Data: Completed.")) << r.err;

    QByteArray backBytes = fileBytes(back);
    // Fatal, because mid() beyond the end gives an empty array, and two empty blocks would compare
    // equal below.
    ASSERT_EQ(backBytes.size(), 24100);
    // Compares offsets 2 to 31. The frame data is compared through the compiled image on the next
    // line.
    EXPECT_EQ(backBytes.mid(2, 30), docBefore.mid(2, 30)) << "basic-parameter block differs";
    EXPECT_EQ(compiled(back, path("back.dwn")), written) << "download image differs";

    // The module holds exactly what was sent, on the side the document describes.
    sim::ModuleState state = stopSim();
    // Channel 422 is sides[1] and 232 is sides[0]; the second case thus looks at
    // slot[41].sides[1].
    const auto& s = state.slot[static_cast<std::size_t>(c.slot)].sides[c.channel == 422 ? 1 : 0];
    // The length is passed because the image may hold zero bytes, at which a bare char pointer
    // would end.
    EXPECT_EQ(
        QByteArray(reinterpret_cast<const char*>(s.image.data()), static_cast<int>(s.image.size())),
        written);
    // Write stopped the side first.
    EXPECT_NE(simLog.find("<- stop"), std::string::npos);
    // Both searches give the first match, so the earliest stop must come before the earliest
    // write.
    EXPECT_LT(simLog.find("<- stop"), simLog.find("<- write"));
}

INSTANTIATE_TEST_SUITE_P(Sides, TransferRoundTripTest,
                         ::testing::Values(SideCase{232, 6, "single"}, SideCase{422, 41, "B"}),
                         [](const auto& info) {
                             // Gives rs232 and rs422. A test name may hold only letters, digits
                             // and underscores.
                             return "rs" + std::to_string(info.param.channel);
                         });

// Starts both sides of slot 2 and stops only the RS-232C one, which shows that a stop leaves the
// other side running.
TEST_F(TransferTest, RunAndStopASide) {
    startSim();
    ToolResult run = tool({"run", "--slot", "2", "--side", "422"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(hasLine(run.err, "Start: OK !!")) << run.err;
    ToolResult runOther = tool({"run", "--slot", "2", "--side", "232"});
    ASSERT_EQ(runOther.exitCode, 0) << runOther.err;
    ToolResult stop = tool({"stop", "--slot", "2", "--side", "232"});
    ASSERT_EQ(stop.exitCode, 0) << stop.err;
    EXPECT_TRUE(hasLine(stop.err, "Stop: OK !!")) << stop.err;
    sim::ModuleState state = stopSim();
    EXPECT_TRUE(state.slot[2].sides[1].running);
    EXPECT_FALSE(state.slot[2].sides[0].running);
}

TEST_F(TransferTest, EmptySlotIsRefusedWithTheModulesNak) {
    // The simulator has slots 0 to 7, so slot 30 below is refused.
    startSim({"--slots", "0-7"});
    QString doc = makeFrameFile("doc.frm", 2, 2);
    ToolResult w = tool({"write", doc, "--slot", "30", "--what", "basic"});
    EXPECT_EQ(w.exitCode, 1);
    EXPECT_TRUE(hasLine(w.err, "Response NAK: Invalid Slot Number!")) << w.err;
    // The search heeds case: it catches a "Transfer ...: Completed." line but not "Connection is
    // completed."
    EXPECT_EQ(w.err.find("Completed."), std::string::npos) << w.err;
}

// --- Faults, with the files they must leave alone ------------------------------------------

TEST_F(TransferTest, FailedReadLeavesTheFileAsItWas) {
    // The fault is tied to reads, so the write that first fills slot 1 must still succeed.
    startSim({"--fault", "read.22#2:bcc"});
    QString doc = makeFrameFile("doc.frm", 8, 4);
    ASSERT_EQ(tool({"write", doc, "--slot", "1", "--what", "frames"}).exitCode, 0) << lastErr;
    // A 1 by 1 document, unlike the 8 by 4 one in the module, so that any frame data stored by the
    // failed read would show.
    QString target = makeFrameFile("target.frm", 1, 1);
    QByteArray before = fileBytes(target);

    ToolResult r = tool({"read", target, "--slot", "1", "--side", "232", "--what", "frames"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(hasLine(r.err, "Communication Error: BCC is incorrect. ")) << r.err;
    EXPECT_EQ(fileBytes(target), before) << "a failed read changed the file";
}

TEST_F(TransferTest, FailedReadCreatesNoFile) {
    // The fault's 11 goes with --what basic, as 22 goes with --what frames in the other tests.
    startSim({"--fault", "read.11:truncate"});
    QString target = path("new.frm");
    ToolResult r = tool({"read", target, "--slot", "1", "--side", "232", "--what", "basic"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(hasLine(r.err, "Communication Error: Receive data is invalid.")) << r.err;
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(TransferTest, FailedConnectSendsNothingMore) {
    startSim({"--fault", "connect:nak=DC"});
    QString doc = makeFrameFile("doc.frm", 2, 2);
    ToolResult w = tool({"write", doc, "--slot", "1", "--what", "all"});
    EXPECT_EQ(w.exitCode, 1);
    EXPECT_TRUE(hasLine(w.err, "Response NAK: Invalid Slot Number!")) << w.err;
    EXPECT_EQ(w.err.find("Connection is completed."), std::string::npos) << w.err;
    stopSim();
    // The one request is the connect itself: after its NAK neither a stop, a write nor a
    // disconnect may follow.
    EXPECT_EQ(requestCount(simLog), 1) << simLog;
}

TEST_F(TransferTest, LineClosedMidWriteEndsTheToolWithAMessage) {
    startSim({"--fault", "write.22#4:close"});
    QString doc = makeFrameFile("doc.frm", 20, 8);
    QByteArray before = fileBytes(doc);
    ToolResult w = tool({"write", doc, "--slot", "1", "--what", "frames"});
    EXPECT_EQ(w.exitCode, 1);
    EXPECT_NE(w.err.find("No Response: Time Out Error."), std::string::npos) << w.err;
    EXPECT_NE(w.err.find("the device is gone"), std::string::npos) << w.err;
    EXPECT_EQ(w.err.find("Transfer Frame Data: Completed."), std::string::npos) << w.err;
    // The failure is said once: nothing greets a device that is gone.
    const std::size_t first = w.err.find("No Response");
    // Starting one past the first match finds only a second one.
    EXPECT_EQ(w.err.find("No Response", first + 1), std::string::npos) << w.err;
    // What the module holds now, and how to start the side again.
    EXPECT_NE(w.err.find("tarn-frame: Slot 1, RS-232C side: frame data not written. The side "
                         "was stopped for the write and is still stopped. Start it with: "
                         "tarn-frame run --slot 1 --side 232"),
              std::string::npos)
        << w.err;
    EXPECT_EQ(fileBytes(doc), before);
    // The closed line ends the simulator too, so the test waits for its own exit instead of
    // calling stopSim().
    EXPECT_EQ(sim->waitForExit(5000), 0);
}

TEST_F(TransferTest, CtrlCDuringAWriteSendsTheCancelFrameAndTheModuleDropsTheTransfer) {
    // Paced, the frame data takes seconds: time enough to press Ctrl-C in the middle.
    startSim({"--pace", "38400"});
    QString doc = makeFrameFile("doc.frm", 64, 8);
    // Started directly, not through tool(), because the test needs the process id while the
    // command is still running.
    QProcess proc;
    proc.setWorkingDirectory(dir.path());
    proc.setStandardInputFile(QProcess::nullDevice());
    proc.start(toolPath(), {"write", doc, "--slot", "3", "--what", "frames", "--device",
                            sim->device(), "--yes"});
    ASSERT_TRUE(proc.waitForStarted(10000));
    // Ctrl-C cancels only inside the transfer: wait for its frames to reach the module.
    for (int i = 0; i < 400 && sim->log().find("<- write [STX]z20322110A") == std::string::npos;
         ++i) {
        // Waits at most 400 times 50 ms, or 20 s.
        QThread::msleep(50);
    }
    // Fatal, since a signal sent before the frame data is under way would test another path.
    ASSERT_NE(sim->log().find("<- write [STX]z20322110A"), std::string::npos);
    ASSERT_EQ(::kill(static_cast<pid_t>(proc.processId()), SIGINT), 0);
    ASSERT_TRUE(proc.waitForFinished(30000));
    std::string err = proc.readAllStandardError().toStdString();
    // 128 + 2, the number of SIGINT.
    EXPECT_EQ(proc.exitCode(), 130) << err;
    EXPECT_NE(err.find("tarn-frame: cancelled"), std::string::npos) << err;
    EXPECT_EQ(err.find("Transfer Frame Data: Completed."), std::string::npos) << err;

    sim::ModuleState state = stopSim();
    // The cancel carries the same 0322 as the write request z20322110A awaited above.
    EXPECT_NE(simLog.find("<- cancel [STX]z*0322"), std::string::npos) << "no cancel frame";
    EXPECT_NE(simLog.find("transfer cancelled on slot 3"), std::string::npos);
    // Nothing of the partial transfer is kept: the image is these four bytes, where a complete
    // write of a 64 by 8 document leaves 24068.
    EXPECT_EQ(state.slot[3].sides[0].image, (std::vector<std::uint8_t>{2, 0, 0, 0}));
}

// SIGTERM (kill, timeout) and SIGHUP (a closing terminal) cancel a paced write as Ctrl-C does:
// the cancel frame, a word of what the module holds and how to start the side through this
// port, the port's lock released, and 128 + the signal.
class SignalledWrite : public TransferTest, public ::testing::WithParamInterface<int> {};

// With --what all the basic parameters go first. Waiting for the frame data's request therefore
// fixes what the final message must say: the former written, the latter not.
TEST_P(SignalledWrite, CancelsTheTransferSaysWhatTheModuleHoldsAndReleasesTheLock) {
    const int signal = GetParam();
    startSim({"--pace", "38400"});
    QString doc = makeFrameFile("doc.frm", 64, 8);
    QProcess proc;
    proc.setWorkingDirectory(dir.path());
    proc.setStandardInputFile(QProcess::nullDevice());
    proc.start(toolPath(),
               {"write", doc, "--slot", "3", "--what", "all", "--device", sim->device(), "--yes"});
    ASSERT_TRUE(proc.waitForStarted(10000));
    for (int i = 0; i < 400 && sim->log().find("<- write [STX]z20322110A") == std::string::npos;
         ++i) {
        QThread::msleep(20);
    }
    ASSERT_NE(sim->log().find("<- write [STX]z20322110A"), std::string::npos);
    ASSERT_EQ(::kill(static_cast<pid_t>(proc.processId()), signal), 0);
    ASSERT_TRUE(proc.waitForFinished(30000));
    const std::string err = proc.readAllStandardError().toStdString();
    // A normal exit shows that the tool caught the signal and ended by itself; one killed by it
    // would count as a crash.
    EXPECT_EQ(proc.exitStatus(), QProcess::NormalExit);
    // 143 for SIGTERM (15) and 129 for SIGHUP (1).
    EXPECT_EQ(proc.exitCode(), 128 + signal) << err;
    EXPECT_NE(err.find("tarn-frame: cancelled by " + signalName(signal)), std::string::npos) << err;
    EXPECT_NE(err.find("tarn-frame: Slot 3, RS-232C side: basic parameters written, frame data "
                       "not written. The side was stopped for the write and is still stopped. "
                       "Start it with: tarn-frame run --slot 3 --side 232 --device " +
                       sim->device().toStdString() + "\n"),
              std::string::npos)
        << err;
    EXPECT_FALSE(QFile::exists(QString::fromStdString(portLockPath(sim->device().toStdString()))))
        << "the port's lock was left";
    stopSim();
    EXPECT_NE(simLog.find("<- cancel [STX]z*0322"), std::string::npos) << "no cancel frame";
}

// A command whose question waits at the terminal for its answer; "DOC" stands for a frame
// file that exists, "OUT" for one the command would make.
struct AskingCase {
    const char* name;
    // These lists are built before any fixture has its directory, so they hold placeholders that
    // the test replaces with real paths.
    std::vector<QString> args;
};

void PrintTo(const AskingCase& c, std::ostream* os) {
    *os << c.name;
}

class SignalAtTheQuestion : public TransferTest,
                            public ::testing::WithParamInterface<AskingCase> {};

// A signal while the question waits for its answer: the command ends with a word, sends nothing.
TEST_P(SignalAtTheQuestion, SendsNothing) {
    startSim();
    QString doc = makeFrameFile("doc.frm", 2, 2);
    QStringList args;
    for (const QString& a : GetParam().args) {
        // Only an argument equal to the whole placeholder is replaced.
        args << (a == "DOC" ? doc : a == "OUT" ? path("out.frm") : a);
    }
    // No --yes here, unlike the other direct starts: the question has to be asked.
    args << "--device" << sim->device();
    // The command's input is the other end of this pseudo-terminal, where nobody types. The master
    // stays open until the command has ended, since closing it would hang up the terminal and end
    // the wait for an answer. O_NOCTTY keeps it from becoming the test's controlling terminal.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    QProcess proc;
    proc.setWorkingDirectory(dir.path());
    proc.setStandardInputFile(QString::fromLocal8Bit(::ptsname(master)));
    proc.start(toolPath(), args);
    ASSERT_TRUE(proc.waitForStarted(10000));
    // waitForReadyRead() watches only the current read channel, which is standard output by
    // default, while the question goes to standard error.
    proc.setReadChannel(QProcess::StandardError);
    QByteArray err;
    // The prompt may arrive in pieces, so they are gathered until it is whole; 10 s without
    // output, or the end of the command, stops the loop.
    while (!err.contains("[y/N] ") && proc.waitForReadyRead(10000)) {
        err += proc.readAllStandardError();
    }
    ASSERT_TRUE(err.contains("[y/N] ")) << err.toStdString();
    ASSERT_EQ(::kill(static_cast<pid_t>(proc.processId()), SIGTERM), 0);
    ASSERT_TRUE(proc.waitForFinished(10000));
    ::close(master);
    // Adds what was printed after the prompt, the cancel message among it.
    err += proc.readAllStandardError();
    EXPECT_EQ(proc.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(proc.exitCode(), 128 + SIGTERM) << err.toStdString();
    EXPECT_TRUE(hasLine(err.toStdString(), "tarn-frame: cancelled by SIGTERM, nothing sent"))
        << err.toStdString();
    EXPECT_FALSE(QFile::exists(path("out.frm")));
    stopSim();
    // Not even a connect may go out before the question is answered.
    EXPECT_EQ(requestCount(simLog), 0) << simLog;
}

// Covers the three commands that ask. The prefix Signals can serve twice because the suites' own
// names differ.
INSTANTIATE_TEST_SUITE_P(
    Signals, SignalAtTheQuestion,
    ::testing::Values(
        AskingCase{"write", {"write", "DOC", "--slot", "3", "--what", "basic"}},
        AskingCase{"read", {"read", "OUT", "--slot", "3", "--side", "232", "--what", "basic"}},
        AskingCase{"stop", {"stop", "--slot", "3", "--side", "232"}}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Signals, SignalledWrite, ::testing::Values(SIGTERM, SIGHUP),
                         [](const auto& info) { return signalName(info.param); });

}  // namespace
}  // namespace tarn::e2e
