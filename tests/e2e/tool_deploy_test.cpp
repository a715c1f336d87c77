// tarn-frame deploy against tarn-sim: a three-slot plan over one session, an empty slot in the
// middle and --keep-going: the summary says which slots succeeded, the exit status says one
// did not.

#include <QFile>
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

}  // namespace
}  // namespace tarn::e2e
