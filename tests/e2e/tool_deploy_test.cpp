// tarn-frame deploy against tarn-sim: a three-slot plan over one session, an empty slot in the
// middle and --keep-going: the summary says which slots succeeded, the exit status says one
// did not.

#include <signal.h>

#include <QFile>
#include <QProcess>
#include <QThread>
#include <sstream>

#include "document/frame_file.h"
#include "e2e/document_maker.h"
#include "e2e/tool_fixture.h"
#include "support/recording_ui.h"

namespace tarn::e2e {
namespace {

class DeployTest : public ToolTest {
  protected:
    // Saves a filled document under the given name in the test's directory. The channel decides
    // the side the tool writes to: 232 appears as RS-232C in the summary and 422 as RS-422.
    QString frameFile(const QString& name, int frames, int channel) {
        Documents docs;
        resetDocument(docs);
        fillDocument(docs.working, frames, 4);
        docs.working.setChannel(static_cast<std::uint16_t>(channel));
        test::RecordingUi ui;
        const QString file = path(name);
        // EXPECT and not ASSERT, because a fatal gtest assertion can only be used in a function
        // that returns void.
        EXPECT_TRUE(saveFrameFileAt(file, docs, 0, ui));
        return file;
    }
    // The name is fixed, so a second call in one test replaces the first plan. The file is flushed
    // and closed when f goes out of scope, before the caller can pass the path to the tool.
    QString plan(const char* text) {
        QFile f(path("rack.json"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path("rack.json");
    }
    static std::vector<std::string> lines(const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        // A final newline adds no empty entry, so the header and three slots make exactly four
        // lines.
        for (std::string line; std::getline(in, line);) {
            out.push_back(line);
        }
        return out;
    }
};

TEST_F(DeployTest, KeepGoingPastAnEmptySlotSummarisesEachSlot) {
    startSim({"--slots", "0-4,6-55"});
    frameFile("line1.frm", 5, 232);
    frameFile("line2.frm", 3, 422);
    const QString rack = plan(R"({"slots": [
        {"slot": 2, "file": "line1.frm", "run": true},
        {"slot": 5, "file": "line1.frm"},
        {"slot": 7, "file": "line2.frm", "run": true}]})");
    ToolResult r = tool({"deploy", rack, "--keep-going"});
    // Two slots succeed and one fails; a single failure is enough for status 1, even with
    // --keep-going.
    EXPECT_EQ(r.exitCode, 1) << r.err;
    const std::vector<std::string> table = lines(r.out);
    ASSERT_EQ(table.size(), 4u) << r.out;
    EXPECT_EQ(table[0], "Slot  File       Side     Result           Time");
    // rfind() with position 0 can only match at the start, which makes this a prefix test. The
    // time that ends the row differs from run to run, so only its unit is checked below.
    EXPECT_EQ(table[1].rfind("2     line1.frm  RS-232C  ok, running      ", 0), 0u) << r.out;
    EXPECT_EQ(table[2].rfind("5     line1.frm  RS-232C  stop failed      ", 0), 0u) << r.out;
    EXPECT_EQ(table[3].rfind("7     line2.frm  RS-422   ok, running      ", 0), 0u) << r.out;
    for (int i : {1, 2, 3}) {
        const std::string& row = table[static_cast<std::size_t>(i)];
        EXPECT_EQ(row.substr(row.size() - 2), " s") << row;
    }
    EXPECT_TRUE(hasLine(r.err, "Response NAK: Invalid Slot Number!")) << r.err;
    EXPECT_TRUE(hasLine(r.err,
                        "tarn-frame: Slot 5, RS-232C side: nothing written (the module "
                        "did not acknowledge the stop)."))
        << r.err;

    // The module holds and runs what the plan says; the empty slot got nothing.
    sim::ModuleState state = stopSim();
    // sides[0] is the RS-232C side and sides[1] the RS-422 side, so slot 7, loaded from the 422
    // file, runs on index 1 alone.
    EXPECT_TRUE(state.slot[2].sides[0].running);
    EXPECT_TRUE(state.slot[7].sides[1].running);
    EXPECT_FALSE(state.slot[7].sides[0].running);
    EXPECT_GT(state.slot[2].sides[0].image.size(), 4u);
    EXPECT_GT(state.slot[7].sides[1].image.size(), 4u);
    EXPECT_EQ(state.slot[2].sides[0].basic[0], 7);  // the station of the filled document
    // One session for the whole plan.
    std::size_t connects = 0;
    // simLog was filled by stopSim() above, so this count needs the simulator to have been stopped
    // first.
    for (std::size_t at = simLog.find("<- connect"); at != std::string::npos;
         at = simLog.find("<- connect", at + 1)) {
        ++connects;
    }
    EXPECT_EQ(connects, 1u) << simLog.substr(0, 2000);
}

TEST_F(DeployTest, ABadPlanIsRefusedBeforeConnecting) {
    startSim();
    frameFile("line1.frm", 2, 232);
    ToolResult r = tool({"deploy", plan(R"({"slots": [{"slot": 2, "file": "line1.frm"},
                                            {"slot": 2, "file": "line1.frm"}]})")});
    EXPECT_EQ(r.exitCode, 2);
    // The index in the message counts from 0, so slots[1] is the second entry, the one that
    // repeats slot 2.
    EXPECT_EQ(r.err, "tarn-frame: rack.json: slots[1].slot: slot 2 is in the plan twice\n");
    // Called for the log it stores in simLog; without it the request count below would be 0
    // whatever the tool had sent.
    stopSim();
    EXPECT_EQ(requestCount(simLog), 0) << simLog;
}

// A frame file the user may not read and a slot under two names of one device are told with
// the plan's other faults, before anything is sent.
TEST_F(DeployTest, AFileThatCannotBeReadAndADeviceUnderTwoNamesAreToldWithTheRest) {
    startSim();
    frameFile("line1.frm", 2, 232);
    frameFile("locked.frm", 2, 232);
    // The user who runs the tool (nobody, when the test is root) may go into the folder and
    // read all but locked.frm.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                      QFile::ExeOwner | QFile::ReadOther |
                                                      QFile::ExeOther));
    ASSERT_TRUE(QFile::setPermissions(path("locked.frm"), {}));
    ASSERT_TRUE(QFile::link(sim->device(), path("rack-port")));
    const std::string link = path("rack-port").toStdString();
    const QString rack = plan((R"({"slots": [{"slot": 2, "file": "locked.frm"},
                                             {"slot": 60, "file": "line1.frm"},
                                             {"slot": 3, "file": "line1.frm"},
                                             {"slot": 3, "file": "line1.frm", "port": ")" +
                               link + R"("}]})")
                                  .c_str());
    const ToolResult r = runTool({"deploy", rack, "--device", sim->device(), "--yes"}, dir.path(),
                                 120000, ToolUser::NotRoot);
    const std::string device = sim->device().toStdString();
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_EQ(r.err,
              "tarn-frame: rack.json: slots[0].file: locked.frm cannot be read (Permission "
              "denied)\n"
              "tarn-frame: rack.json: slots[1].slot: 60 is outside 0..55\n"
              "tarn-frame: rack.json: slots[3].slot: slot 3 of " +
                  device + " is in the plan twice (" + link + " is " + device + ")\n");
    EXPECT_EQ(r.out, "");
    stopSim();
    EXPECT_EQ(requestCount(simLog), 0) << simLog;
}

// How often the simulator's log says it stored a download image in `slot`.
int imagesStored(const std::string& log, int slot) {
    const std::string line = " stored in slot " + std::to_string(slot) + " side";
    int n = 0;
    for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) {
        ++n;
    }
    return n;
}

// Three racks, each behind a simulator of its own (one of them with an empty slot), and a
// fourth port where nothing answers yet: one command deploys them all at once, the report
// tells each slot, and a resume writes only what is left.
TEST_F(DeployTest, RacksAtOnceWithAReportAndAResumeThatWritesOnlyWhatIsLeft) {
    ASSERT_TRUE(dir.isValid());
    auto simulator = [&](const char* name, QStringList args) {
        args << "--verbose"
             << "--state" << path(QString(name) + ".json") << "--link" << path(name);
        auto sim = std::make_unique<SimProcess>(args, dir.path());
        EXPECT_TRUE(sim->started()) << sim->log();
        return sim;
    };
    auto rack1 = simulator("rack1", {});
    auto rack2 = simulator("rack2", {"--slots", "0-4,6-55"});
    auto rack3 = simulator("rack3", {});
    frameFile("line1.frm", 5, 232);
    frameFile("line2.frm", 3, 422);
    const std::string r1 = path("rack1").toStdString();
    const std::string r2 = path("rack2").toStdString();
    const std::string r3 = path("rack3").toStdString();
    const std::string r4 = path("rack4").toStdString();  // nothing there yet
    const std::string text = R"({"slots": [
        {"slot": 2, "file": "line1.frm", "port": ")" +
                             r1 + R"(", "run": true},
        {"slot": 1, "file": "line2.frm", "port": ")" +
                             r2 + R"("},
        {"slot": 5, "file": "line1.frm", "port": ")" +
                             r2 + R"("},
        {"slot": 6, "file": "line1.frm", "port": ")" +
                             r2 + R"(", "run": true},
        {"slot": 7, "file": "line2.frm", "port": ")" +
                             r1 + R"("},
        {"slot": 0, "file": "line1.frm", "port": ")" +
                             r3 + R"(", "run": true},
        {"slot": 3, "file": "line2.frm", "port": ")" +
                             r4 + R"("}]})";
    const QString rack = plan(text.c_str());

    ToolResult r = runTool({"deploy", rack, "--yes", "--report", path("report.json")}, dir.path());
    EXPECT_EQ(r.exitCode, 1) << r.err;
    const std::vector<std::string> table = lines(r.out);
    ASSERT_EQ(table.size(), 8u) << r.out;
    const std::size_t w = r4.size() + 2;
    auto row = [&](const std::string& port, const std::string& rest) {
        return port + std::string(w - port.size(), ' ') + rest;
    };
    EXPECT_EQ(table[0], row("Port", "Slot  File       Side     Result           Time"));
    EXPECT_EQ(table[1].rfind(row(r1, "2     line1.frm  RS-232C  ok, running      "), 0), 0u)
        << r.out;
    EXPECT_EQ(table[2].rfind(row("", "7     line2.frm  RS-422   ok, stopped      "), 0), 0u)
        << r.out;
    EXPECT_EQ(table[3].rfind(row(r2, "1     line2.frm  RS-422   ok, stopped      "), 0), 0u)
        << r.out;
    EXPECT_EQ(table[4].rfind(row("", "5     line1.frm  RS-232C  stop failed      "), 0), 0u)
        << r.out;
    EXPECT_EQ(table[5], row("", "6     line1.frm  RS-232C  skipped"));
    EXPECT_EQ(table[6].rfind(row(r3, "0     line1.frm  RS-232C  ok, running      "), 0), 0u)
        << r.out;
    EXPECT_EQ(table[7], row(r4, "3     line2.frm  RS-422   not connected"));
    EXPECT_TRUE(hasLine(r.err, r4 + ": Communication Error: Can't open port")) << r.err;

    QFile reportFile(path("report.json"));
    ASSERT_TRUE(reportFile.open(QIODevice::ReadOnly));
    const std::string report = reportFile.readAll().toStdString();
    for (const char* outcome : {"\"outcome\": \"ok-running\"", "\"outcome\": \"stop-failed\"",
                                "\"outcome\": \"skipped\"", "\"outcome\": \"not-connected\""}) {
        EXPECT_NE(report.find(outcome), std::string::npos) << outcome << "\n" << report;
    }

    // The fourth rack comes up; the resume leaves racks 1 and 3 alone and writes rack 2's
    // slot 6 (slot 5 is still empty) and rack 4's slot 3.
    auto rack4 = simulator("rack4", {});
    r = runTool({"deploy", rack, "--yes", "--keep-going", "--resume", path("report.json")},
                dir.path());
    EXPECT_EQ(r.exitCode, 1) << r.err;
    const std::vector<std::string> resumed = lines(r.out);
    ASSERT_EQ(resumed.size(), 8u) << r.out;
    EXPECT_EQ(resumed[1], row(r1, "2     line1.frm  RS-232C  done before, running"));
    EXPECT_EQ(resumed[4].rfind(row("", "5     line1.frm  RS-232C  stop failed"), 0), 0u) << r.out;
    EXPECT_EQ(resumed[5].rfind(row("", "6     line1.frm  RS-232C  ok, running"), 0), 0u) << r.out;
    EXPECT_EQ(resumed[7].rfind(row(r4, "3     line2.frm  RS-422   ok, stopped"), 0), 0u) << r.out;

    for (auto* sim : {rack1.get(), rack2.get(), rack3.get(), rack4.get()}) {
        EXPECT_EQ(sim->stop(), 0);
    }
    const std::string log1 = rack1->log();
    const std::string log2 = rack2->log();
    const std::string log3 = rack3->log();
    const std::string log4 = rack4->log();
    EXPECT_EQ(imagesStored(log1, 2), 1);  // once, in the first run
    EXPECT_EQ(imagesStored(log1, 7), 1);
    EXPECT_EQ(imagesStored(log3, 0), 1);
    EXPECT_EQ(imagesStored(log2, 1), 1);
    EXPECT_EQ(imagesStored(log2, 6), 1);  // only in the resume
    EXPECT_EQ(imagesStored(log4, 3), 1);
    // Racks with nothing left were not even greeted a second time.
    for (const std::string* log : {&log1, &log3}) {
        std::size_t connects = 0;
        for (std::size_t at = log->find("<- connect"); at != std::string::npos;
             at = log->find("<- connect", at + 1)) {
            ++connects;
        }
        EXPECT_EQ(connects, 1u);
    }
}

// Ctrl-C while two racks are written at once: each port's transfer is cancelled with its
// cancel frame, no further slot begins, and the tool says so with exit status 130.
TEST_F(DeployTest, CtrlCCancelsEveryPortsTransfer) {
    ASSERT_TRUE(dir.isValid());
    std::vector<std::unique_ptr<SimProcess>> racks;
    for (const char* name : {"rack1", "rack2"}) {
        racks.push_back(std::make_unique<SimProcess>(
            QStringList{"--pace", "38400", "--verbose", "--link", path(name)}, dir.path()));
        ASSERT_TRUE(racks.back()->started());
    }
    // Paced, a large document's frame data takes seconds: time enough for Ctrl-C.
    Documents docs;
    resetDocument(docs);
    fillDocument(docs.working, 64, 8);
    test::RecordingUi ui;
    ASSERT_TRUE(saveFrameFileAt(path("big.frm"), docs, 0, ui));
    const std::string r1 = path("rack1").toStdString();
    const std::string r2 = path("rack2").toStdString();
    const std::string text = R"({"slots": [
        {"slot": 0, "file": "big.frm", "port": ")" +
                             r1 + R"("},
        {"slot": 1, "file": "big.frm", "port": ")" +
                             r1 + R"("},
        {"slot": 0, "file": "big.frm", "port": ")" +
                             r2 + R"("}]})";
    QProcess proc;
    proc.setWorkingDirectory(dir.path());
    proc.setStandardInputFile(QProcess::nullDevice());
    proc.start(toolPath(), {"deploy", plan(text.c_str()), "--yes"});
    ASSERT_TRUE(proc.waitForStarted(10000));
    // Ctrl-C cancels inside a transfer: wait for both ports' frame data to reach the modules.
    const std::string frameData = "<- write [STX]z200221";
    auto writing = [&] {
        return racks[0]->log().find(frameData) != std::string::npos &&
               racks[1]->log().find(frameData) != std::string::npos;
    };
    for (int i = 0; i < 400 && !writing(); ++i) {
        QThread::msleep(20);
    }
    ASSERT_TRUE(writing());
    ASSERT_EQ(::kill(static_cast<pid_t>(proc.processId()), SIGINT), 0);
    ASSERT_TRUE(proc.waitForFinished(30000));
    const std::string out = proc.readAllStandardOutput().toStdString();
    const std::string err = proc.readAllStandardError().toStdString();
    EXPECT_EQ(proc.exitCode(), 130) << err;
    EXPECT_NE(err.find("tarn-frame: cancelled"), std::string::npos) << err;
    const std::vector<std::string> table = lines(out);
    ASSERT_EQ(table.size(), 4u) << out;
    EXPECT_NE(table[1].find("cancelled"), std::string::npos) << out;
    EXPECT_NE(table[2].find("not reached"), std::string::npos) << out;
    EXPECT_NE(table[3].find("cancelled"), std::string::npos) << out;
    for (auto& rack : racks) {
        EXPECT_EQ(rack->stop(), 0);
        EXPECT_NE(rack->log().find("<- cancel [STX]z*0022"), std::string::npos)
            << "no cancel frame";
        EXPECT_EQ(rack->log().find("[STX]z1010"), std::string::npos);  // slot 1 never stopped
    }
}

}  // namespace
}  // namespace tarn::e2e
