#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <csignal>
#include <cstring>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/commands.h"
#include "document/frame_file.h"
#include "online_fixture.h"
#include "process/stop_signals.h"
#include "support/file_faults.h"
#include "support/recording_ui.h"

namespace tarn::test {
namespace {

// Turns any byte container into a ByteVector, so that the peer's storage and the document's block
// can be compared although their types differ.
template <typename Bytes>
ByteVector bytesOf(const Bytes& bytes) {
    return ByteVector(bytes.begin(), bytes.end());
}

class TransferCommand : public OnlineCommand {
  protected:
    void SetUp() override {
        OnlineCommand::SetUp();
        std::ostringstream o, e;
        // Goes through runCli with streams of its own, so the messages of the set-up do not mix
        // with the err text that the tests examine.
        ASSERT_EQ(runCli({"new", "--sample", "--force", path("sample.frm")}, o, e), kExitOk)
            << e.str();
    }

    // Loads a frame file into a freshly reset set of documents. The COM port number stored with
    // the file is read into com and dropped. EXPECT is used because the ASSERT macros return
    // without a value, which a function returning Documents cannot do; after a failed load the
    // caller goes on with whatever the documents hold.
    Documents open(const std::string& file) {
        Documents docs;
        RecordingUi ui;
        int com = 0;
        resetDocument(docs);
        EXPECT_TRUE(openFrameFileAt(QString::fromStdString(file), docs, com, ui));
        return docs;
    }

    ByteVector fileBytes(const std::string& file) {
        // A file that cannot be opened gives an empty vector, the same as an empty file. A test
        // that relies on the contents has to check the size as well, as the write test does with
        // the image.
        QFile f(QString::fromStdString(file));
        if (!f.open(QIODevice::ReadOnly)) {
            return {};
        }
        QByteArray a = f.readAll();
        return ByteVector(a.begin(), a.end());
    }
};

TEST_F(TransferCommand, WriteAllStopsTheSideThenSendsBothParts) {
    ASSERT_EQ(cli({"write", path("sample.frm"), "--slot", "5", "--what", "all", "--yes",
                   "--image-dir", dir.path().toStdString()}),
              kExitOk)
        << err;
    auto bodies = peer.bodies();
    ASSERT_TRUE(framedBySession(bodies));
    EXPECT_EQ(bodies[1], "z10500");  // the stop of the document's side comes first
    EXPECT_EQ(bodies[2].substr(0, 12), "z2051100001E");
    EXPECT_TRUE(errHas("Write: Write basic parameters and frame data in file[" +
                       path("sample.frm") +
                       "] into link5 ?\nThe RS-232C side of slot 5 is stopped first and stays "
                       "stopped afterwards."));
    EXPECT_TRUE(errHas("Transfer Basic Parameters: Completed."));
    EXPECT_TRUE(errHas("Transfer Frame Data: Completed."));

    Documents docs = open(path("sample.frm"));
    const sim::SideState& side = peer.state().slot[5].sides[0];
    EXPECT_EQ(bytesOf(side.basic), bytesOf(docs.saved.basicBlock()));
    ByteVector image = fileBytes(path("frame.dwn"));
    ASSERT_GT(image.size(), 4u);
    EXPECT_EQ(side.image, image);
}

// A file that is not a frame file goes to no module, whatever part is written, unless the
// user insists.
TEST_F(TransferCommand, WriteRefusesAFileThatIsNotAFrameFileUnlessForced) {
    const ByteVector sample = fileBytes(path("sample.frm"));
    // The length stays at 24100 bytes and one byte changes, so this case gets past the size check
    // and can be refused for its station alone.
    ByteVector station40 = sample;
    station40[2] = 40;  // no station list has it
    std::ostringstream o, e;
    ASSERT_EQ(runCli({"export", path("sample.frm"), "-o", path("sample.json")}, o, e), kExitOk);
    const ByteVector json = fileBytes(path("sample.json"));
    const auto bytes = [](const char* text) { return ByteVector(text, text + std::strlen(text)); };
    struct Case {
        const char* what;
        ByteVector file;
        std::string odd;
    };
    const std::vector<Case> cases = {
        {"a text", bytes("hello\n"), "size 6 bytes (a frame file holds 24100)"},
        {"the JSON export", json,
         "size " + std::to_string(json.size()) + " bytes (a frame file holds 24100)"},
        {"one byte less", ByteVector(sample.begin(), sample.end() - 1),
         "size 24099 bytes (a frame file holds 24100)"},
        {"station 40", station40, "station 40"},
    };
    for (const Case& c : cases) {
        // The check has to come first for each part: "basic" would not need the frames and
        // "frames" would not need the station, yet both are refused. Four files times three parts
        // make twelve runs.
        for (const char* part : {"basic", "frames", "all"}) {
            SCOPED_TRACE(std::string(c.what) + ", --what " + part);
            QFile f(QString::fromStdString(path("odd.frm")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(reinterpret_cast<const char*>(c.file.data()),
                    static_cast<qint64>(c.file.size()));
            f.close();
            // --yes is given on purpose: it answers questions but does not stand in for --force.
            EXPECT_EQ(cli({"write", path("odd.frm"), "--slot", "5", "--what", part, "--yes",
                           "--image-dir", dir.path().toStdString()}),
                      kExitFailed);
            // The whole text is compared, not searched, so the write question must not have been
            // printed before the refusal.
            EXPECT_EQ(err, "tarn-frame: " + path("odd.frm") + " is not a frame file: " + c.odd +
                               " (give --force to write it all the same)\n");
            EXPECT_EQ(out, "");
            EXPECT_TRUE(peer.bodies().empty());
            // No image on disk means that the refusal also comes before the frames are laid out
            // and written to frame.dwn.
            EXPECT_FALSE(QFile::exists(dir.filePath("frame.dwn")));
        }
    }

    // odd.frm still holds the last case of the loop, the file with station 40. A case added behind
    // it would change what is forced here and break the check on the byte 40 below.
    ASSERT_EQ(cli({"write", path("odd.frm"), "--slot", "5", "--what", "basic", "--yes", "--force",
                   "--image-dir", dir.path().toStdString()}),
              kExitOk)
        << err;
    // Byte 2 of the file arrives as byte 0 of the module's basic block.
    EXPECT_EQ(peer.state().slot[5].sides[0].basic[0], 40);
}

// verify compares with what write would send: a file write refuses is refused before the
// port is opened, with the JSON result "failed" for a script.
TEST_F(TransferCommand, VerifyRefusesAFileThatIsNotAFrameFileUnlessForced) {
    ByteVector station40 = fileBytes(path("sample.frm"));
    station40[2] = 40;  // no station list has it
    QFile f(QString::fromStdString(path("odd.frm")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(reinterpret_cast<const char*>(station40.data()), static_cast<qint64>(station40.size()));
    f.close();
    const std::string refused = "tarn-frame: " + path("odd.frm") +
                                " is not a frame file: station 40 (give --force to verify it all "
                                "the same)\n";
    EXPECT_EQ(cli({"verify", path("odd.frm"), "--slot", "5"}), kExitFailed);
    EXPECT_EQ(err, refused);
    EXPECT_EQ(out, "");
    EXPECT_EQ(cli({"verify", path("odd.frm"), "--slot", "5", "--json"}), kExitFailed);
    EXPECT_EQ(err, refused);
    const nlohmann::json j = nlohmann::json::parse(out);
    EXPECT_EQ(j["result"], "failed");
    EXPECT_EQ(j["slot"], 5);
    EXPECT_TRUE(peer.bodies().empty());

    // Forced, it is read and compared: the module's slot holds other basic parameters.
    EXPECT_EQ(cli({"verify", path("odd.frm"), "--slot", "5", "--what", "basic", "--force"}),
              kExitFailed);
    EXPECT_TRUE(
        errHas("tarn-frame: warning: " + path("odd.frm") + " is not a frame file: station 40"))
        << err;
    EXPECT_FALSE(peer.bodies().empty());
    EXPECT_NE(out.find("Basic parameter Station differs"), std::string::npos) << out;
}

TEST_F(TransferCommand, WriteWithoutYesSendsNothing) {
    EXPECT_EQ(cli({"write", path("sample.frm"), "--slot", "1", "--what", "basic"}), kExitFailed);
    EXPECT_TRUE(
        errHas("Write: Write basic parameters in file[" + path("sample.frm") + "] into link1 ?"));
    EXPECT_TRUE(peer.bodies().empty());
}

TEST_F(TransferCommand, FramesWithWarningsAreAskedAboutFirst) {
    // The sample with a receive frame whose header is empty.
    Documents docs = open(path("sample.frm"));
    // The edits below go to the working document, and that is what the save must put into warn.frm
    // for the warning to appear. Copying the saved one first keeps the rest of the sample.
    copySavedToWorking(docs);
    // The warning counts records from zero, so record 7 is "Frame 7". The response check in the
    // document passes counts from one and would call it the 8th.
    docs.working.record(7).setName("ANY");
    docs.working.record(7).setTxRx(2);
    RecordingUi ui;
    ASSERT_TRUE(saveFrameFileAt(QString::fromStdString(path("warn.frm")), docs, 0, ui));
    const std::string question =
        "Frame Warnings: The frames to be written have warnings:\n"
        "Frame 7: A receive frame with an empty header: the module cannot tell where it "
        "begins.\n"
        "Write them anyway?\n";

    EXPECT_EQ(cli({"write", path("warn.frm"), "--slot", "2", "--what", "frames"}), kExitFailed);
    // The exact text shows that a refused warning ends the command: the write's own question is
    // not reached.
    EXPECT_EQ(err,
              question + "tarn-frame: not confirmed, nothing sent (give --yes to answer yes)\n");
    EXPECT_TRUE(peer.bodies().empty());

    // The basic parameters alone carry no frames to warn about.
    EXPECT_EQ(cli({"write", path("warn.frm"), "--slot", "2", "--what", "basic"}), kExitFailed);
    // The command still fails, because its own question has no answer without --yes; just the
    // frame warning is gone.
    EXPECT_EQ(err.find("Frame Warnings"), std::string::npos);

    // --yes answers it, and the warnings are on the terminal still, before the write's own
    // question.
    ASSERT_EQ(cli({"write", path("warn.frm"), "--slot", "2", "--what", "frames", "--yes",
                   "--image-dir", dir.path().toStdString()}),
              kExitOk)
        << err;
    // The position of the full question is kept, then used three times: it must be the first
    // "Frame Warnings", no second one may follow, and the write question must come later.
    const std::size_t warnings = err.find(question);
    ASSERT_NE(warnings, std::string::npos) << err;
    EXPECT_EQ(err.find("Frame Warnings"), warnings) << "shown once";
    EXPECT_EQ(err.find("Frame Warnings", warnings + 1), std::string::npos) << "shown once";
    EXPECT_LT(warnings, err.find("Write: Write frame data in file[")) << err;
    EXPECT_TRUE(errHas("Transfer Frame Data: Completed."));
    EXPECT_EQ(peer.state().slot[2].sides[0].image, fileBytes(path("frame.dwn")));
}

TEST_F(TransferCommand, ReadFromTheRs422SideSavesTheDocumentWithItsChannel) {
    ASSERT_EQ(cli({"write", path("sample.frm"), "--slot", "5", "--what", "all", "--yes",
                   "--image-dir", dir.path().toStdString()}),
              kExitOk)
        << err;
    // What slot 5's RS-232C side holds now, slot 7 holds on its RS-422 side.
    peer.state().slot[7].sides[1] = peer.state().slot[5].sides[0];

    ASSERT_EQ(
        cli({"read", path("copy.frm"), "--slot", "7", "--side", "422", "--what", "all", "--yes"}),
        kExitOk)
        << err;
    EXPECT_TRUE(errHas("Read: Read basic parameters and frame data in link7 into file[" +
                       path("copy.frm") +
                       "]?\nThe RS-422 side of slot 7 is read; it is not stopped for the read."));
    EXPECT_TRUE(errHas("Receive Basic Parameters: Completed."));
    EXPECT_TRUE(errHas("Receive Frame Data: Completed."));
    Documents original = open(path("sample.frm"));
    Documents copy = open(path("copy.frm"));
    EXPECT_EQ(copy.saved.channel(), 422);
    EXPECT_TRUE(std::equal(copy.saved.basicBlock().begin(), copy.saved.basicBlock().end(),
                           original.saved.basicBlock().begin()));
    int defined = 0;
    for (int i = 0; i < kRecordCount; ++i) {
        if (original.saved.record(i).isDefined()) {
            EXPECT_EQ(copy.saved.record(defined).name(), original.saved.record(i).name());
            ++defined;
        }
    }
    EXPECT_GT(defined, 0);
}

TEST_F(TransferCommand, FailedReadLeavesTheFileAsItWas) {
    ByteVector before = fileBytes(path("sample.frm"));
    peer.state().slot[2].present = false;  // every request to slot 2: NAK DC
    EXPECT_EQ(cli({"read", path("sample.frm"), "--slot", "2", "--side", "232", "--what", "basic",
                   "--yes"}),
              kExitFailed);
    EXPECT_TRUE(errHas("Response NAK: Invalid Slot Number!"));
    EXPECT_EQ(fileBytes(path("sample.frm")), before);

    // The same failure with a target that does not exist yet: no empty or partial file may be left
    // behind.
    EXPECT_EQ(
        cli({"read", path("new.frm"), "--slot", "2", "--side", "232", "--what", "basic", "--yes"}),
        kExitFailed);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path("new.frm"))));
}

// A stop that times out before a write leaves the side as it was: nothing is written. The time
// limits run on fast time (FastClock) over the real line once the stop goes unanswered.
TEST_F(TransferCommand, StopTimingOutBeforeAWriteWritesNothing) {
    peer.fault("stop:silent");
    useFastTimeOnceWithheld();
    EXPECT_EQ(cli({"write", path("sample.frm"), "--slot", "1", "--what", "all", "--yes",
                   "--image-dir", dir.path().toStdString()}),
              kExitFailed);
    EXPECT_TRUE(errHas("No Response: Time Out Error")) << err;
    // No block write request ("z2...") reached the module.
    for (const std::string& body : peer.bodies()) {
        EXPECT_NE(body.rfind("z2", 0), 0u) << body;
    }
}

// A file that could not be saved is found out before the module is read.
TEST_F(TransferCommand, ReadIntoAMissingFolderTalksToNoModule) {
    // The status is the usage one, not the failed one that a module error gives, because the path
    // is at fault before a session is opened.
    EXPECT_EQ(cli({"read", path("no/such/folder/new.frm"), "--slot", "2", "--side", "232", "--what",
                   "basic", "--yes"}),
              kExitUsage);
    EXPECT_EQ(err, "File Save Error: Can't save the frame file.\n" +
                       path("no/such/folder/new.frm") + ": No such file or directory\n");
    EXPECT_TRUE(peer.bodies().empty());
}

// Every file and folder a command will write is looked at before it connects: nothing is
// stopped, written or captured for a file that cannot be saved afterwards.
TEST_F(TransferCommand, FilesItWritesAreLookedAtBeforeConnecting) {
    ASSERT_TRUE(QFile(dir.filePath("plain")).open(QIODevice::WriteOnly));  // a file, not a folder
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    std::ostringstream o, e;
    ASSERT_EQ(runCli({"new", "--force", path("one.frm")}, o, e), kExitOk);
    const std::string plan = path("plan.json");
    {
        QFile f(QString::fromStdString(plan));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("{\"slots\": [{\"slot\": 1, \"file\": \"" + path("one.frm") + "\"}]}").c_str());
    }
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::string missing = path("missing");
    // A FIFO as frame.dwn would hold the write, the side stopped, until something read it.
    ASSERT_TRUE(QDir(dir.path()).mkdir("piped"));
    const std::string fifo = path("piped/frame.dwn");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const Case cases[] = {
        {{"write", path("sample.frm"), "--slot", "1", "--what", "all", "--image-dir", missing},
         "System Error: Insufficient Hard Disk.\nNo such file or directory: " + missing +
             "/frame.dwn"},
        {{"write", path("sample.frm"), "--slot", "1", "--what", "frames", "--image-dir",
          path("plain")},
         "System Error: Insufficient Hard Disk.\nNot a directory: " + path("plain") + "/frame.dwn"},
        {{"write", path("sample.frm"), "--slot", "1", "--what", "all", "--image-dir",
          path("piped")},
         "System Error: Insufficient Hard Disk.\na FIFO, not a regular file: " + fifo},
        {{"deploy", plan, "--image-dir", path("piped")},
         "System Error: Insufficient Hard Disk.\na FIFO, not a regular file: " + fifo},
        {{"deploy", plan, "--image-dir", missing},
         "System Error: Insufficient Hard Disk.\nNo such file or directory: " + missing +
             "/frame.dwn"},
        {{"read", path("plain/new.frm"), "--slot", "1", "--side", "232", "--what", "all"},
         "File Save Error: Can't save the frame file.\n" + path("plain/new.frm") +
             ": Not a directory"},
        {{"read", path("folder"), "--slot", "1", "--side", "232", "--what", "all"},
         "File Save Error: Can't save the frame file.\n" + path("folder") + ": Is a directory"},
        {{"monitor", "receive", "--slot", "1", "--side", "232", "-o", missing + "/rx.bin"},
         "Save Capture: Can't save the capture.\n" + missing +
             "/rx.bin: No such file or directory"},
        {{"monitor", "send", "-o", path("folder")},
         "Save Capture: Can't save the capture.\n" + path("folder") + ": Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> args = c.args;
        args.push_back("--yes");
        EXPECT_EQ(cli(args), kExitUsage) << err;
        EXPECT_TRUE(errHas(c.message)) << err;
        EXPECT_TRUE(peer.bodies().empty());
        EXPECT_EQ(err.find("captured"), std::string::npos) << err;
    }
    // Basic parameters alone need no frame.dwn.
    EXPECT_EQ(cli({"write", path("sample.frm"), "--slot", "1", "--what", "basic", "--image-dir",
                   missing, "--yes"}),
              kExitOk)
        << err;
}

// A file whose frames fail the consistency check is refused before the side is stopped: the
// frame data's own check would find it only after the basic parameters were sent. Verify
// refuses it before connecting too.
TEST_F(TransferCommand, FramesThatFailTheCheckAreRefusedBeforeConnecting) {
    Documents docs = open(path("sample.frm"));
    docs.saved.record(1).setResponseName("NOPE");
    ASSERT_TRUE(writeAll(QString::fromStdString(path("noreply.frm")),
                         QByteArray(reinterpret_cast<const char*>(docs.saved.data()),
                                    static_cast<qsizetype>(kDocumentSize))));
    for (const char* what : {"frames", "all"}) {
        SCOPED_TRACE(what);
        EXPECT_EQ(cli({"write", path("noreply.frm"), "--slot", "1", "--what", what, "--yes",
                       "--image-dir", dir.path().toStdString()}),
                  kExitFailed)
            << err;
        EXPECT_TRUE(errHas("tarn-frame: " + path("noreply.frm") +
                           " fails the consistency check: nothing sent (tarn-frame check says "
                           "more)"))
            << err;
        EXPECT_TRUE(peer.bodies().empty());
    }
    // So does verify: the frames give no download image to compare with.
    for (const char* what : {"frames", "all"}) {
        SCOPED_TRACE(what);
        EXPECT_EQ(cli({"verify", path("noreply.frm"), "--slot", "1", "--what", what}), kExitFailed)
            << err;
        EXPECT_EQ(err,
                  "Input Error:2th Frame: Frame for immediate reponse frame is not defined.\n"
                  "Frame 1 \"REPLY\" names \"NOPE\" as its immediate response, and no frame has "
                  "that name.\n"
                  "tarn-frame: " +
                      path("noreply.frm") +
                      " fails the consistency check: nothing compared (tarn-frame check says "
                      "more)\n");
        EXPECT_TRUE(peer.bodies().empty());
    }
    EXPECT_EQ(cli({"verify", path("noreply.frm"), "--slot", "1", "--json"}), kExitFailed);
    EXPECT_EQ(nlohmann::json::parse(out)["result"], "failed");
    EXPECT_TRUE(peer.bodies().empty());
    // The basic parameters alone do not depend on the frames.
    EXPECT_EQ(cli({"write", path("noreply.frm"), "--slot", "1", "--what", "basic", "--yes"}),
              kExitOk)
        << err;
    EXPECT_EQ(cli({"verify", path("noreply.frm"), "--slot", "1", "--what", "basic"}), kExitOk)
        << err;
}

TEST_F(TransferCommand, CtrlCDuringAReadSendsTheCancelFrameAndSavesNothing) {
    ByteVector image(300, 0);
    // The first two bytes hold the image length, low byte first, and count two less than the
    // whole: 300 - 2 = 298 = 0x012A, stored as 0x2A, 0x01.
    image[0] = 298 & 0xFF;
    image[1] = 298 >> 8;
    peer.state().slot[4].sides[0].image = image;
    int requests = 0;
    peer.onFrame = [&](const std::string& body) {
        // The signal waits for the second request to slot 4, so the first block has been answered
        // and the transfer is under way. The 300 byte image is long enough to need that second
        // request.
        if (body.rfind("z404", 0) == 0 && ++requests == 2) {
            kill(getpid(), SIGINT);
        }
    };
    EXPECT_EQ(
        cli({"read", path("cut.frm"), "--slot", "4", "--side", "232", "--what", "frames", "--yes"}),
        kExitCancelled);
    // Exactly one cancel frame may go out, and the size is asserted before the first one is read.
    ASSERT_EQ(peer.cancels().size(), 1u);
    EXPECT_EQ(peer.cancels()[0], "z*0422023C");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path("cut.frm"))));
    EXPECT_TRUE(errHas("tarn-frame: cancelled"));
}

// SIGTERM, SIGHUP and Ctrl-C cancel a write as the working dialog's Cancel does: the transfer
// they reach sends the cancel frame, nothing later is started, the module is told goodbye,
// and the user is told what the module holds, how to start the side (through the port this
// command used) and that the command was cancelled; the status is 128 + the signal.
struct WriteSignal {
    int signal;
    const char* said;
};

void PrintTo(const WriteSignal& c, std::ostream* os) {
    *os << signalName(c.signal);
}

class WriteSignalled : public TransferCommand, public ::testing::WithParamInterface<WriteSignal> {};

TEST_P(WriteSignalled, CancelsTheTransferAndSaysWhatTheModuleHolds) {
    // The signal comes while the module answers the basic parameters.
    peer.onFrame = [&](const std::string& body) {
        if (body.rfind("z20311", 0) == 0) {
            kill(getpid(), GetParam().signal);
        }
    };
    EXPECT_EQ(cli({"write", path("sample.frm"), "--slot", "3", "--what", "all", "--yes",
                   "--image-dir", dir.path().toStdString()}),
              128 + GetParam().signal);
    ASSERT_EQ(peer.cancels().size(), 1u) << err;
    EXPECT_EQ(peer.cancels()[0].substr(0, 6), "z*0322");  // the frame data's first block
    EXPECT_EQ(peer.bodies().back(), "yDFF");
    EXPECT_TRUE(errHas(GetParam().said)) << err;
    EXPECT_TRUE(
        errHas("tarn-frame: Slot 3, RS-232C side: basic parameters written, frame data "
               "not written. The side was stopped for the write and is still stopped. "
               "Start it with: tarn-frame run --slot 3 --side 232 --device " +
               peer.devicePath()))
        << err;
    EXPECT_FALSE(peer.state().slot[3].sides[0].running);
}

// A signal that comes while connecting: nothing is sent but the goodbye, and that is said.
TEST_P(WriteSignalled, WhileConnectingSendsNothing) {
    peer.onFrame = [&](const std::string& body) {
        if (body == "yCFF") {
            kill(getpid(), GetParam().signal);
        }
    };
    EXPECT_EQ(cli({"write", path("sample.frm"), "--slot", "3", "--what", "all", "--yes",
                   "--image-dir", dir.path().toStdString()}),
              128 + GetParam().signal);
    EXPECT_EQ(peer.bodies(), (std::vector<std::string>{"yCFF", "yDFF"}));
    EXPECT_TRUE(errHas(GetParam().said)) << err;
    EXPECT_TRUE(errHas("tarn-frame: Slot 3, RS-232C side: nothing sent, the side is as it was."))
        << err;
    EXPECT_FALSE(QFile::exists(dir.filePath("frame.dwn")));
}

INSTANTIATE_TEST_SUITE_P(Signals, WriteSignalled,
                         ::testing::Values(WriteSignal{SIGTERM, "tarn-frame: cancelled by SIGTERM"},
                                           WriteSignal{SIGHUP, "tarn-frame: cancelled by SIGHUP"},
                                           WriteSignal{SIGINT, "tarn-frame: cancelled"}),
                         [](const auto& info) { return signalName(info.param.signal); });

// A signal that comes once the exchange is over (while the module is told goodbye) cuts
// nothing short: the command says so, a whole read is saved, and the status tells the signal.
TEST_P(WriteSignalled, AfterTheExchangeIsSaidAndAWholeReadIsKept) {
    peer.onFrame = [&](const std::string& body) {
        if (body == "yDFF") {
            kill(getpid(), GetParam().signal);
        }
    };
    const std::string name = signalName(GetParam().signal);
    EXPECT_EQ(
        cli({"read", path("got.frm"), "--slot", "0", "--side", "232", "--what", "all", "--yes"}),
        128 + GetParam().signal);
    EXPECT_TRUE(errHas("tarn-frame: " + name + " came after the exchange had ended")) << err;
    EXPECT_TRUE(QFile::exists(QString::fromStdString(path("got.frm"))));
    EXPECT_EQ(out, path("got.frm") + ": read from slot 0, RS-232\n");

    EXPECT_EQ(cli({"run", "--slot", "2", "--side", "232", "--yes"}), 128 + GetParam().signal);
    EXPECT_TRUE(peer.state().slot[2].sides[0].running);
    EXPECT_TRUE(errHas("tarn-frame: " + name + " came after the exchange had ended")) << err;

    // What a reading command read is printed as it would be without the signal.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"mode", "read", "--slot", "0"},
          std::vector<std::string>{"info", "--slot", "0", "--what", "os"},
          std::vector<std::string>{"info", "--slot", "0", "--what", "os", "--json"}}) {
        auto quiet = peer.onFrame;
        peer.onFrame = nullptr;
        ASSERT_EQ(cli(args), kExitOk) << err;
        const std::string unsignalled = out;
        ASSERT_FALSE(unsignalled.empty());
        peer.onFrame = quiet;
        EXPECT_EQ(cli(args), 128 + GetParam().signal) << args[0];
        EXPECT_EQ(out, unsignalled) << args[0];
    }
}

// A stop acknowledged too late: the module did stop the side, so the user is told it may be
// stopped and how to start it.
TEST_F(TransferCommand, StopAnsweredTooLateSaysHowToStartTheSide) {
    peer.state().slot[1].sides[0].running = true;
    // The answer comes 15 s late by the link's fast clock, past its 10 s limit.
    peer.fault("stop:delay=" + std::to_string(15000 / kFastTimeFactor));
    useFastTime();
    EXPECT_EQ(cli({"write", path("sample.frm"), "--slot", "1", "--what", "all", "--yes",
                   "--image-dir", dir.path().toStdString(), "--cpu", "B"}),
              kExitFailed);
    EXPECT_FALSE(peer.state().slot[1].sides[0].running);
    EXPECT_TRUE(
        errHas("tarn-frame: Slot 1, RS-232C side: nothing written (the module did not "
               "acknowledge the stop). The side may have been stopped all the same. "
               "Start it with: tarn-frame run --slot 1 --side 232 --device " +
               peer.devicePath() + " --cpu B"))
        << err;
}

// Without --port a write goes through the COM port the file was saved with.
TEST_F(TransferCommand, WriteUsesTheFilesComPort) {
    std::ostringstream o, e;
    ASSERT_EQ(runCli({"new", "--com", "3", "--force", path("com3.frm")}, o, e), kExitOk);
    ASSERT_EQ(cliAsGiven({"write", path("com3.frm"), "--slot", "1", "--what", "basic", "--yes",
                          "--com3", peer.devicePath()}),
              kExitOk)
        << err;
    EXPECT_EQ(peer.bodies().size(), 4u);  // connect, stop, one block, disconnect

    // The command that starts the side again names that port: pasted as printed, it reaches
    // the same module (without --port it would go to COM1).
    peer.fault("write.22:nak=4B");
    ASSERT_EQ(cliAsGiven({"write", path("com3.frm"), "--slot", "1", "--what", "all", "--yes",
                          "--com3", peer.devicePath(), "--image-dir", dir.path().toStdString()}),
              kExitFailed);
    const std::string printed =
        "tarn-frame run --slot 1 --side 232 --port COM3 --com3 " + peer.devicePath();
    ASSERT_NE(err.find("Start it with: " + printed + "\n"), std::string::npos) << err;
    std::vector<std::string> words;
    std::istringstream split(printed.substr(std::string("tarn-frame ").size()));
    for (std::string word; split >> word;) {
        words.push_back(word);
    }
    words.push_back("--yes");
    ASSERT_EQ(cliAsGiven(words), kExitOk) << err;
    EXPECT_EQ(peer.bodies().back(), "yDFF");
    EXPECT_EQ(peer.bodies()[peer.bodies().size() - 2], "z30100");  // run, slot 1, RS-232C
}

TEST_F(OnlineCommand, PortResolvesThroughItsComOption) {
    ASSERT_EQ(cliAsGiven({"stop", "--slot", "1", "--side", "232", "--yes", "--port", "COM2",
                          "--com2", peer.devicePath()}),
              kExitOk)
        << err;
    EXPECT_EQ(peer.bodies(), (std::vector<std::string>{"yCFF", "z10100", "yDFF"}));
    EXPECT_TRUE(errHas("Stop: OK !!"));
    // The port's name is taken in any case.
    ASSERT_EQ(cliAsGiven({"run", "--slot", "1", "--side", "232", "--yes", "--port", "com3",
                          "--com3", peer.devicePath()}),
              kExitOk)
        << err;
    // The count covers both commands: three bodies from the stop above and three from this run.
    EXPECT_EQ(peer.bodies().size(), 6u);
}

TEST_F(OnlineCommand, RunAsksThenStartsTheSide) {
    ASSERT_EQ(cli({"run", "--slot", "3", "--side", "422", "--yes"}), kExitOk) << err;
    // The digits behind z3 are the slot, 03, and the last two tell a start, 01, from a stop, 00,
    // as in z10100 for a stop of slot 1.
    EXPECT_EQ(peer.bodies(), (std::vector<std::string>{"yCFF", "z30301", "yDFF"}));
    EXPECT_TRUE(errHas("Start: Do you start the communication with rs422 port in link 3?"));
    EXPECT_TRUE(errHas("Start: OK !!"));
}

TEST_F(OnlineCommand, RunOrStopWithoutYesSendsNothing) {
    EXPECT_EQ(cli({"run", "--slot", "3", "--side", "232"}), kExitFailed);
    EXPECT_EQ(cli({"stop", "--slot", "3", "--side", "232"}), kExitFailed);
    // The err text holds just the stop's question here, but the empty bodies below speak for both
    // commands.
    EXPECT_TRUE(errHas("Stop: Do you stop the communication with rs232 port in link 3?"));
    EXPECT_TRUE(peer.bodies().empty());
}

TEST_F(OnlineCommand, StopRefusedByTheModuleFails) {
    // Both faults are set up before the first command, one for each of the two commands that
    // follow.
    peer.fault("stop:nak=4B");
    peer.fault("run:nak=4B");
    EXPECT_EQ(cli({"stop", "--slot", "0", "--side", "232", "--yes", "--cpu", "A"}), kExitFailed);
    // With --cpu A a v0 body goes out ahead of the connect frame. The disconnect frame still
    // follows the refused stop, so a NAK does not leave the session open.
    EXPECT_EQ(peer.bodies(), (std::vector<std::string>{"v0", "yCFF", "z10000", "yDFF"}));
    EXPECT_TRUE(errHas("Response NAK: Tarn is not in online mode!"));
    // A failed run says so through its exit status too.
    EXPECT_EQ(cli({"run", "--slot", "0", "--side", "232", "--yes"}), kExitFailed);
}

}  // namespace
}  // namespace tarn::test

namespace tarn::test {
namespace {

// verify --json: the comparison's result and each difference as values, with the words' exit
// statuses.
TEST_F(TransferCommand, VerifyJsonGivesTheResultAndEachDifference) {
    const std::string file = path("sample.frm");
    ASSERT_EQ(cli({"write", file, "--slot", "4", "--what", "all", "--yes", "--image-dir",
                   dir.path().toStdString()}),
              kExitOk)
        << err;
    ASSERT_EQ(cli({"verify", file, "--slot", "4", "--json"}), kExitOk) << err;
    nlohmann::json j = nlohmann::json::parse(out);
    EXPECT_EQ(j["file"], file);
    EXPECT_EQ(j["slot"], 4);
    EXPECT_EQ(j["side"], 232);
    EXPECT_EQ(j["what"], "all");
    EXPECT_EQ(j["result"], "same");
    EXPECT_TRUE(j["differences"].empty());

    // The module's basic parameters changed behind the file's back.
    peer.state().slot[4].sides[0].basic[0] = 9;  // the station
    ASSERT_EQ(cli({"verify", file, "--slot", "4", "--what", "basic", "--json"}), kExitFailed);
    j = nlohmann::json::parse(out);
    EXPECT_EQ(j["what"], "basic");
    EXPECT_EQ(j["result"], "different");
    ASSERT_EQ(j["differences"].size(), 1u);
    EXPECT_EQ(j["differences"][0]["field"], "Basic parameter Station");
    EXPECT_EQ(j["differences"][0]["first"], "01");
    EXPECT_EQ(j["differences"][0]["second"], "09");
    EXPECT_TRUE(j["differences"][0]["record"].is_null());
    EXPECT_EQ(j["differences"][0]["text"], "Basic parameter Station differs (file 01, module 09)");

    peer.state().slot[4].present = false;
    ASSERT_EQ(cli({"verify", file, "--slot", "4", "--json"}), kExitFailed);
    EXPECT_EQ(nlohmann::json::parse(out)["result"], "failed");
    EXPECT_TRUE(errHas("Response NAK: Invalid Slot Number!")) << err;
}

}  // namespace
}  // namespace tarn::test
