// tarn-frame deploy: the plan refused before connecting, naming the place; each slot stopped,
// written, verified and started in order; the summary; --keep-going and --dry-run.

#include <gtest/gtest.h>

#include <QFile>
#include <chrono>

#include "cli/deploy_plan.h"
#include "online_fixture.h"
#include "support/special_files.h"

namespace tarn::test {
namespace {

class Deploy : public OnlineCommand {
  protected:
    void SetUp() override {
        OnlineCommand::SetUp();
        std::ostringstream o, e;
        ASSERT_EQ(runCli({"new", "--sample", "--force", path("a.frm")}, o, e), kExitOk);
        ASSERT_EQ(runCli({"new", "--force", path("b.frm")}, o, e), kExitOk);
    }
    std::string writePlan(const std::string& text, const char* name = "plan.json") {
        QFile f(QString::fromStdString(path(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), static_cast<qint64>(text.size()));
        return path(name);
    }
    std::vector<std::string> outLines() const {
        std::vector<std::string> lines;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }
};

struct PlanCase {
    const char* text;
    const char* error;
};

TEST_F(Deploy, BadPlansAreRefusedNamingThePlace) {
    const PlanCase cases[] = {
        {R"({"slots": [{"slot": 0, "file": "a.frm"}], "speed": 1})",
         "plan.json: speed: unknown key"},
        {R"({"slots": [{"slot": 0, "file": "a.frm", "start": true}]})",
         "plan.json: slots[0].start: unknown key"},
        {R"({"slots": [{"slot": 0, "file": "a.frm"}, {"slot": 56, "file": "a.frm"}]})",
         "plan.json: slots[1].slot: 56 is outside 0..55"},
        {R"({"slots": [{"slot": -1, "file": "a.frm"}]})",
         "plan.json: slots[0].slot: -1 is outside 0..55"},
        {R"({"slots": [{"slot": "3", "file": "a.frm"}]})",
         "plan.json: slots[0].slot: must be a slot number 0..55"},
        {R"({"slots": [{"slot": 3, "file": "missing.frm"}]})",
         "plan.json: slots[0].file: missing.frm does not exist"},
        {R"({"slots": [{"slot": 3}]})", "plan.json: slots[0].file: must name a frame file"},
        {R"({"slots": [{"slot": 3, "file": "a.frm"}, {"slot": 3, "file": "b.frm"}]})",
         "plan.json: slots[1].slot: slot 3 is in the plan twice"},
        {R"({"slots": [{"slot": 3, "file": "a.frm", "run": "yes"}]})",
         "plan.json: slots[0].run: must be true or false"},
        {R"({"slots": []})", "plan.json: slots: lists no slot"},
        {R"({"slot": 3})", "plan.json: slot: unknown key"},
        {R"([1, 2])", "plan.json: must be an object with \"slots\""},
        {R"({"slots": [{"slot": 3, )", "plan.json: not JSON (at byte 24)"},
        {R"({"slots": [{"slot": 1e400, "file": "a.frm"}]})",
         "plan.json: not JSON (number overflow parsing '1e400')"},
        {R"({"slots": [{"slot": -1e999}]})",
         "plan.json: not JSON (number overflow parsing '-1e999')"},
        {R"({"slots": [{"slot": 18446744073709551616, "file": "a.frm"}]})",
         "plan.json: slots[0].slot: must be a slot number 0..55"},
        {R"({"slots": [{"slot": 3, "file": "."}]})",
         "plan.json: slots[0].file: . is not a regular file"},
    };
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(parseDeployPlan(c.text, QString::fromStdString(path("plan.json")), error));
        EXPECT_EQ(error, c.error);
    }
    // Through the command: exit 2 and nothing sent, not even a connect.
    EXPECT_EQ(cli({"deploy", writePlan(R"({"slots": [{"slot": 77, "file": "a.frm"}]})"), "--yes"}),
              kExitUsage);
    EXPECT_EQ(err, "tarn-frame: plan.json: slots[0].slot: 77 is outside 0..55\n");
    EXPECT_TRUE(peer.bodies().empty());
}

// A plan that is not a regular file, or far too large for one, is refused before it is read.
TEST_F(Deploy, PlansThatAreNoFilesOrTooLargeAreRefusedUnread) {
    FifoWithoutWriter fifo(QString::fromStdString(path("fifo.json")));
    ASSERT_TRUE(fifo.made());
    ASSERT_TRUE(makeSparseFile(QString::fromStdString(path("huge.json")), 3LL << 30));
    struct Case {
        const char* plan;
        const char* error;
    };
    std::vector<Case> cases = {
        {"fifo.json", "tarn-frame: fifo.json: cannot be read (a FIFO, not a regular file)\n"},
        {"huge.json",
         "tarn-frame: huge.json: too large for a deploy plan (larger than 1048576 bytes)\n"},
    };
    if (makeZeroDevice(QString::fromStdString(path("zero.json")))) {
        cases.push_back({"zero.json",
                         "tarn-frame: zero.json: cannot be read (a device, not a regular file)\n"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plan);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(cli({"deploy", path(c.plan), "--yes"}), kExitUsage);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        EXPECT_EQ(err, c.error);
    }
    EXPECT_TRUE(peer.bodies().empty());
}

TEST_F(Deploy, GoodPlanFindsItsFilesBesideIt) {
    std::string error;
    auto plan = parseDeployPlan(
        R"({"slots": [{"slot": 4, "file": "a.frm", "run": true}, {"slot": 0, "file": "b.frm"}]})",
        QString::fromStdString(path("plan.json")), error);
    ASSERT_TRUE(plan) << error;
    ASSERT_EQ(plan->entries.size(), 2u);
    EXPECT_EQ(plan->entries[0].slot, 4);
    EXPECT_TRUE(plan->entries[0].run);
    EXPECT_EQ(plan->entries[0].path.toStdString(), path("a.frm"));
    EXPECT_FALSE(plan->entries[1].run);
}

TEST_F(Deploy, DryRunSaysWhatWouldHappenAndSendsNothing) {
    const std::string plan = writePlan(
        R"({"slots": [{"slot": 4, "file": "a.frm", "run": true}, {"slot": 0, "file": "b.frm"}]})");
    ASSERT_EQ(cli({"deploy", plan, "--dry-run"}), kExitOk) << err;
    EXPECT_EQ(out,
              "slot 4: stop the RS-232C side, write all of a.frm, verify, run\n"
              "slot 0: stop the RS-232C side, write all of b.frm, verify\n"
              "Nothing was sent (--dry-run).\n");
    EXPECT_TRUE(peer.bodies().empty());
}

TEST_F(Deploy, KeepGoingPastAnEmptySlotAndSummarise) {
    peer.state().slot[5].present = false;
    const std::string plan = writePlan(R"({"slots": [
        {"slot": 1, "file": "a.frm", "run": true},
        {"slot": 5, "file": "a.frm"},
        {"slot": 2, "file": "b.frm"}]})");
    EXPECT_EQ(
        cli({"deploy", plan, "--keep-going", "--yes", "--image-dir", dir.path().toStdString()}),
        kExitFailed);
    const std::vector<std::string> lines = outLines();
    ASSERT_EQ(lines.size(), 4u) << out;
    EXPECT_EQ(lines[0].rfind("Slot  File   Side     Result", 0), 0u) << out;
    EXPECT_EQ(lines[1].rfind("1     a.frm  RS-232C  ok, running      ", 0), 0u) << out;
    EXPECT_EQ(lines[2].rfind("5     a.frm  RS-232C  stop failed      ", 0), 0u) << out;
    EXPECT_EQ(lines[3].rfind("2     b.frm  RS-232C  ok, stopped      ", 0), 0u) << out;
    EXPECT_NE(lines[1].find(" s"), std::string::npos);
    EXPECT_TRUE(peer.state().slot[1].sides[0].running);
    EXPECT_FALSE(peer.state().slot[2].sides[0].running);
    EXPECT_TRUE(errHas("Response NAK: Invalid Slot Number!"));
    // One session for the whole plan.
    const auto bodies = peer.bodies();
    EXPECT_EQ(std::count(bodies.begin(), bodies.end(), "yCFF"), 1);
    EXPECT_EQ(bodies.back(), "yDFF");
}

TEST_F(Deploy, WithoutKeepGoingTheRestIsSkipped) {
    peer.state().slot[5].present = false;
    const std::string plan = writePlan(R"({"slots": [
        {"slot": 5, "file": "a.frm"}, {"slot": 2, "file": "b.frm"}]})");
    EXPECT_EQ(cli({"deploy", plan, "--yes", "--image-dir", dir.path().toStdString()}), kExitFailed);
    const std::vector<std::string> lines = outLines();
    ASSERT_EQ(lines.size(), 3u) << out;
    EXPECT_EQ(lines[2], "2     b.frm  RS-232C  skipped");
    for (const std::string& body : peer.bodies()) {
        EXPECT_NE(body.rfind("z102", 0), 0u) << body;  // no stop of slot 2
        EXPECT_NE(body.rfind("z202", 0), 0u) << body;  // no block written to it
    }
    EXPECT_EQ(peer.state().slot[2].sides[0].image.size(), 4u);  // nothing written there
}

TEST_F(Deploy, AsksOnceAtTheTerminal) {
    const std::string plan = writePlan(R"({"slots": [{"slot": 1, "file": "a.frm", "run": true}]})");
    EXPECT_EQ(cliAtTerminal({"deploy", plan}, "n\n"), kExitFailed);
    EXPECT_TRUE(peer.bodies().empty());
    ASSERT_EQ(cliAtTerminal({"deploy", plan, "--image-dir", dir.path().toStdString()}, "y\n"),
              kExitOk)
        << err;
    EXPECT_EQ(err.rfind("Deploy: Deploy 1 slot from " + plan, 0), 0u) << err;
    EXPECT_TRUE(peer.state().slot[1].sides[0].running);
}

}  // namespace
}  // namespace tarn::test
