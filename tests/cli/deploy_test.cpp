// tarn-frame deploy: the plan refused before connecting, naming the place; each slot stopped,
// written, verified and started in order; the summary; --keep-going and --dry-run.

#include <gtest/gtest.h>

#include <QFile>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>

#include "cli/deploy_plan.h"
#include "document/frame_file.h"
#include "online_fixture.h"
#include "serial/port_address.h"
#include "support/file_faults.h"
#include "support/recording_ui.h"
#include "support/special_files.h"

namespace tarn::test {
namespace {

// Runs the deploy command end to end against simulated modules, and calls the plan parser directly
// where only its faults matter. A test writes a plan beside two prepared frame files, runs the
// command, then checks the exit code, the captured output and the requests the peer recorded. An
// empty request list is the evidence that a refusal came before the connect. The later fixture
// adds two more peers, so that one plan spans three ports and sessions can overlap, fail
// separately or be resumed from a report.
class Deploy : public OnlineCommand {
  protected:
    // The base runs first, since the files go where path() points. The two files differ, one made
    // with --sample and one without. Both commands write to local streams, which keeps their
    // output out of what a test later compares. A failed ASSERT here makes gtest skip the test
    // body.
    void SetUp() override {
        OnlineCommand::SetUp();
        std::ostringstream o, e;
        ASSERT_EQ(runCli({"new", "--sample", "--force", path("a.frm")}, o, e), kExitOk);
        ASSERT_EQ(runCli({"new", "--force", path("b.frm")}, o, e), kExitOk);
    }
    // Returns the path so that a call can stand inside an argument list. The file is closed when f
    // goes out of scope, before the command can open it. WriteOnly truncates, so a second call
    // with the same name replaces the earlier plan. A failed open is only an EXPECT because ASSERT
    // cannot be used in a function that returns a value.
    std::string writePlan(const std::string& text, const char* name = "plan.json") {
        QFile f(QString::fromStdString(path(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), static_cast<qint64>(text.size()));
        return path(name);
    }
    // Splits the captured standard output at newlines. The newline that ends the last row adds no
    // empty element, so "a\nb\n" gives two lines and size() counts the header plus the rows.
    std::vector<std::string> outLines() const {
        std::vector<std::string> lines;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }
};

// Reduces the faults to their texts, so that EXPECT_EQ can compare whole lists, order included,
// and print them when they differ.
std::vector<std::string> faultTexts(const std::vector<PlanFault>& faults) {
    std::vector<std::string> texts;
    for (const PlanFault& f : faults) {
        texts.push_back(f.text);
    }
    return texts;
}

// One plan text and the complete list of faults it must give. The default for the last member lets
// a row with a single fault leave it out.
struct PlanCase {
    const char* text;
    const char* error;
    const char* second = nullptr;  // a further fault the plan has
};

TEST_F(Deploy, BadPlansAreRefusedNamingThePlace) {
    // Some rows sit on limits of the JSON library. The cut-off text is 23 bytes long, so its end
    // is reported at byte 24. 1e400 does not fit a double and fails the parse itself, while
    // 18446744073709551616 is 2^64, one above the largest unsigned 64-bit integer: it is read as a
    // floating-point value and so refused as no slot number, not as out of range. The last row
    // shows that com2 and COM2 count as one port.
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
        {R"({"slot": 3})", "plan.json: slot: unknown key",
         "plan.json: slots: must be a list of slots"},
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
        {R"({"slots": [{"slot": 3, "file": "a.frm", "port": 2}]})",
         "plan.json: slots[0].port: must be COM1..COM4, a device path, tcp://HOST:PORT or "
         "rfc2217://HOST:PORT"},
        {R"({"slots": [{"slot": 3, "file": "a.frm", "port": "ttyUSB0"}]})",
         "plan.json: slots[0].port: must be COM1..COM4, a device path (/dev/...), tcp://HOST:PORT "
         "or rfc2217://HOST:PORT"},
        {R"({"slots": [{"slot": 3, "file": "a.frm", "port": "COM2"},
                       {"slot": 3, "file": "b.frm", "port": "com2"}]})",
         "plan.json: slots[1].slot: slot 3 of COM2 is in the plan twice"},
    };
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Declared inside the loop so that each case starts from an empty list.
        std::vector<PlanFault> faults;
        // The parser gets the text itself; no plan.json exists yet at this point. The path
        // supplies the name shown in the faults and the folder in which a.frm and b.frm are looked
        // up.
        parseDeployPlan(c.text, QString::fromStdString(path("plan.json")), faults);
        std::vector<std::string> expected{c.error};
        if (c.second != nullptr) {
            expected.push_back(c.second);
        }
        // Comparing the whole list also catches a fault too many, such as a follow-up complaint
        // about an entry that was already refused.
        EXPECT_EQ(faultTexts(faults), expected);
    }
    // Through the command: exit 2 and nothing sent, not even a connect.
    EXPECT_EQ(cli({"deploy", writePlan(R"({"slots": [{"slot": 77, "file": "a.frm"}]})"), "--yes"}),
              kExitUsage);
    // The command puts its own name before the parser's text. The comparison is exact, so neither
    // a question nor a connection message may appear beside the fault.
    EXPECT_EQ(err, "tarn-frame: plan.json: slots[0].slot: 77 is outside 0..55\n");
    EXPECT_TRUE(peer.bodies().empty());
}

// A plan that is not a regular file, or far too large for one, is refused before it is read.
TEST_F(Deploy, PlansThatAreNoFilesOrTooLargeAreRefusedUnread) {
    // Opening a FIFO for reading normally blocks until some process opens it for writing, and here
    // none does. The command therefore has to look at the kind of file before it opens the plan in
    // the ordinary way.
    FifoWithoutWriter fifo(QString::fromStdString(path("fifo.json")));
    ASSERT_TRUE(fifo.made());
    // 3LL << 30 is 3221225472 bytes, 3 GiB, against a limit of 1048576. The LL matters: the value
    // does not fit a 32-bit int. A sparse file has that length without taking the disk space.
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
    // Making a device node usually needs privileges the test run may lack, so this case joins the
    // list only when the node could be made.
    if (makeZeroDevice(QString::fromStdString(path("zero.json")))) {
        cases.push_back({"zero.json",
                         "tarn-frame: zero.json: cannot be read (a device, not a regular file)\n"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plan);
        // The time is checked as well as the message: reading gigabytes first and refusing
        // afterwards could give the same text, but would hardly stay under a second.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(cli({"deploy", path(c.plan), "--yes"}), kExitUsage);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        EXPECT_EQ(err, c.error);
    }
    EXPECT_TRUE(peer.bodies().empty());
}

TEST_F(Deploy, GoodPlanFindsItsFilesBesideIt) {
    std::vector<PlanFault> errors;
    auto plan = parseDeployPlan(R"({"slots": [{"slot": 4, "file": "a.frm", "run": true},
                                              {"slot": 0, "file": "b.frm", "port": "com3"},
                                              {"slot": 0, "file": "b.frm", "port": "/dev/ttyUSB1"},
                                              {"slot": 4, "file": "a.frm",
                                               "port": "rfc2217://rack3.plant:4001"}]})",
                                QString::fromStdString(path("plan.json")), errors);
    // Stops here when the parser returned no plan, since the lines below dereference it. The
    // faults are printed to show why.
    ASSERT_TRUE(plan && errors.empty()) << testing::PrintToString(faultTexts(errors));
    ASSERT_EQ(plan->entries.size(), 4u);
    EXPECT_EQ(plan->entries[0].slot, 4);
    EXPECT_TRUE(plan->entries[0].run);
    // The plan says just a.frm; the parser completes it with the folder of the plan, not with the
    // working directory.
    EXPECT_EQ(plan->entries[0].path.toStdString(), path("a.frm"));
    EXPECT_EQ(plan->entries[0].port, "");  // the command's port
    EXPECT_FALSE(plan->entries[1].run);
    // The same slot number on other ports is another module.
    EXPECT_EQ(plan->entries[1].port, "COM3");
    // A device path and a URL come back as the plan spells them, whereas com3 above became COM3.
    EXPECT_EQ(plan->entries[2].port, "/dev/ttyUSB1");
    EXPECT_EQ(plan->entries[3].port, "rfc2217://rack3.plant:4001");
}

TEST_F(Deploy, EveryFaultOfAPlanIsTold) {
    // Six bytes and 12000 bytes, both different from the 24100 a frame file holds. Both files
    // exist and can be opened, so it is their size that gives them away.
    ASSERT_TRUE(writeAll(QString::fromStdString(path("text.frm")), "hello\n"));
    ASSERT_TRUE(writeAll(QString::fromStdString(path("cut.frm")), QByteArray(12000, '\0')));
    // The entries overlap on purpose. The third repeats slot 2 although the second, which claimed
    // it first, has faults of its own: a faulty entry still takes its slot. The third also has an
    // unknown key and a bad file, so one entry gives three faults.
    const std::string plan = writePlan(R"({"slots": [
        {"slot": 56, "file": "a.frm"},
        {"slot": 2, "file": "missing.frm", "run": 1},
        {"slot": 2, "file": "text.frm", "colour": "red"},
        {"slot": 4, "file": "a.frm", "port": "tcp://rack2"}], "speed": 9600})");
    EXPECT_EQ(cli({"deploy", plan, "--yes"}), kExitUsage);
    // The unknown key of the plan itself comes first, though it stands last in the text; then the
    // entries follow in order. The last reason is taken from parsePortAddress, so this test checks
    // that the reason is passed on and does not fix its wording.
    EXPECT_EQ(err,
              "tarn-frame: plan.json: speed: unknown key\n"
              "tarn-frame: plan.json: slots[0].slot: 56 is outside 0..55\n"
              "tarn-frame: plan.json: slots[1].file: missing.frm does not exist\n"
              "tarn-frame: plan.json: slots[1].run: must be true or false\n"
              "tarn-frame: plan.json: slots[2].colour: unknown key\n"
              "tarn-frame: plan.json: slots[2].slot: slot 2 is in the plan twice\n"
              "tarn-frame: plan.json: slots[2].file: text.frm is not a frame file: size 6 bytes "
              "(a frame file holds 24100)\n"
              "tarn-frame: plan.json: slots[3].port: " +
                  parsePortAddress("tcp://rack2").problem + "\n");
    EXPECT_TRUE(peer.bodies().empty());

    // Files that open but are no frame files are told together too, before connecting.
    EXPECT_EQ(cli({"deploy", writePlan(R"({"slots": [{"slot": 1, "file": "text.frm"},
                                           {"slot": 2, "file": "a.frm"},
                                           {"slot": 3, "file": "cut.frm"}]})"),
                   "--yes"}),
              kExitUsage);
    EXPECT_EQ(err,
              "tarn-frame: plan.json: slots[0].file: text.frm is not a frame file: size 6 bytes "
              "(a frame file holds 24100)\n"
              "tarn-frame: plan.json: slots[2].file: cut.frm is not a frame file: size 12000 "
              "bytes (a frame file holds 24100)\n");
    EXPECT_TRUE(peer.bodies().empty());

    // So is a frame file that fails the consistency check: a write would find it only after
    // stopping the side and sending the basic parameters, on every slot the plan gives it.
    Documents docs;
    // Starts from a valid document, the sample file, and spoils one field. The result has the
    // right size and can be opened, so only the consistency check can refuse it.
    resetDocument(docs);
    test::RecordingUi ui;
    int com = 0;
    ASSERT_TRUE(openFrameFileAt(QString::fromStdString(path("a.frm")), docs, com, ui));
    // Record 1 counts from zero. The expected text below names the same record twice, as "2th
    // Frame" counted from one and as Frame 1 counted from zero.
    docs.saved.record(1).setResponseName("NOPE");
    // Writes the document's bytes to the file as they are in memory, with the bad name in them.
    ASSERT_TRUE(writeAll(QString::fromStdString(path("noreply.frm")),
                         QByteArray(reinterpret_cast<const char*>(docs.saved.data()),
                                    static_cast<qsizetype>(kDocumentSize))));
    EXPECT_EQ(cli({"deploy", writePlan(R"({"slots": [{"slot": 1, "file": "noreply.frm"},
                                           {"slot": 2, "file": "a.frm"}]})"),
                   "--yes"}),
              kExitUsage);
    // What the plan's first entry, a file that fails the consistency check, is told as.
    const std::string noReply =
        "tarn-frame: plan.json: slots[0].file: noreply.frm fails the consistency check\n"
        "Input Error:2th Frame: Frame for immediate reponse frame is not defined.\n"
        "Frame 1 \"REPLY\" names \"NOPE\" as its immediate response, and no frame has "
        "that name.\n";
    EXPECT_EQ(err, noReply);
    EXPECT_TRUE(peer.bodies().empty());

    // Faults found in the documents and in the devices the ports stand for are told with
    // the plan's own, each under its entry: a slot under two names of one device (the
    // command's --device as COM1, the device by a link of its own) as well.
    const std::string device = peer.devicePath();
    // A symbolic link gives the device a second path. Comparing the port texts alone would take
    // the two paths for two ports.
    const std::string link = path("rack-link");
    ASSERT_TRUE(QFile::link(QString::fromStdString(device), QString::fromStdString(link)));
    EXPECT_EQ(cli({"deploy",
                   writePlan(R"({"slots": [{"slot": 1, "file": "noreply.frm"},
                                           {"slot": 77, "file": "a.frm"},
                                           {"slot": 2, "file": "a.frm"},
                                           {"slot": 2, "file": "missing.frm", "port": "COM1"},
                                           {"slot": 3, "file": "a.frm", "port": ")" +
                             device + R"("},
                                           {"slot": 3, "file": "b.frm", "port": ")" +
                             link + R"("}]})"),
                   "--yes"}),
              kExitUsage);
    // Slot 2 appears once without a port and once on COM1. The command's port stands for COM1, so
    // both are one device and the fault says what COM1 is. That entry's missing file does not hide
    // the repeat. Slot 3 meets itself through the link in the same way, and the fault names the
    // device that both spellings lead to.
    EXPECT_EQ(err, noReply +
                       "tarn-frame: plan.json: slots[1].slot: 77 is outside 0..55\n"
                       "tarn-frame: plan.json: slots[3].file: missing.frm does not exist\n"
                       "tarn-frame: plan.json: slots[3].slot: slot 2 of " +
                       device + " is in the plan twice (COM1 is " + device +
                       ")\n"
                       "tarn-frame: plan.json: slots[5].slot: slot 3 of " +
                       device + " is in the plan twice (" + link + " is " + device + ")\n");
    EXPECT_TRUE(peer.bodies().empty());

    // A device server's port is one device however its address is spelt.
    EXPECT_EQ(cli({"deploy", writePlan(R"({"slots": [
                                           {"slot": 4, "file": "a.frm",
                                            "port": "tcp://Rack2.plant:4001"},
                                           {"slot": 4, "file": "b.frm",
                                            "port": "RFC2217://rack2.plant:4001/"}]})"),
                   "--yes"}),
              kExitUsage);
    // The two addresses differ in scheme, in the case of the host name and in the closing slash,
    // yet host and port number agree. The message uses the spelling of the first entry as the name
    // of the device and explains the second by it.
    EXPECT_EQ(err,
              "tarn-frame: plan.json: slots[1].slot: slot 4 of tcp://Rack2.plant:4001 is in the "
              "plan twice (RFC2217://rack2.plant:4001/ is tcp://Rack2.plant:4001)\n");
    EXPECT_TRUE(peer.bodies().empty());
}

// Keys and file names of a plan come from outside: a terminal must not take them as escape
// sequences (retitle, clear) when a fault names them.
TEST_F(Deploy, FaultsShowControlCharactersOfThePlanEscaped) {
    const std::string plan = writePlan(R"({"slots": [
        {"slot": 1, "file": "a\u001b]0;owned\u0007.frm", "x\u001b[2J": 1}],
        "\u009b31m": 0})");
    EXPECT_EQ(cli({"deploy", plan, "--yes"}), kExitUsage);
    // Each control byte is shown as \x and two hex digits, while printable characters such as
    // ]0;owned stay as they are. U+009B is two bytes in UTF-8, c2 and 9b, and a terminal may take
    // it as the start of a sequence just like ESC [, so escaping the codes below 0x20 would not be
    // enough.
    EXPECT_EQ(err,
              "tarn-frame: plan.json: \\xc2\\x9b31m: unknown key\n"
              "tarn-frame: plan.json: slots[0].x\\x1b[2J: unknown key\n"
              "tarn-frame: plan.json: slots[0].file: a\\x1b]0;owned\\x07.frm does not exist\n");
    EXPECT_TRUE(peer.bodies().empty());

    // A report path that cannot be written is named the same way.
    const std::string good = writePlan(R"({"slots": [{"slot": 1, "file": "a.frm"}]})", "good.json");
    // The directory does not exist, so the report cannot be created. This ends with kExitFailed
    // and not kExitUsage: the plan and the options were in order, and it was the file system that
    // refused.
    EXPECT_EQ(cli({"deploy", good, "--yes", "--report", path("no\x1b[2Jdir") + "/r.json"}),
              kExitFailed);
    // Searches the whole error output for a raw ESC byte, which covers messages other than the one
    // checked next.
    EXPECT_EQ(err.find('\x1b'), std::string::npos) << err;
    EXPECT_NE(err.find("no\\x1b[2Jdir/r.json: cannot be written, nothing sent"), std::string::npos)
        << err;
}

TEST_F(Deploy, DryRunSaysWhatWouldHappenAndSendsNothing) {
    const std::string plan = writePlan(
        R"({"slots": [{"slot": 4, "file": "a.frm", "run": true}, {"slot": 0, "file": "b.frm"}]})");
    // Neither --yes nor an answer is given: a dry run does not ask. The lines keep the plan's
    // order, slot 4 before slot 0, and "run" ends only the line of the entry that asks for it.
    ASSERT_EQ(cli({"deploy", plan, "--dry-run"}), kExitOk) << err;
    EXPECT_EQ(out,
              "slot 4: stop the RS-232C side, write all of a.frm, verify, run\n"
              "slot 0: stop the RS-232C side, write all of b.frm, verify\n"
              "Nothing was sent (--dry-run).\n");
    EXPECT_TRUE(peer.bodies().empty());
}

TEST_F(Deploy, KeepGoingPastAnEmptySlotAndSummarise) {
    // The peer refuses requests to an absent module, so the stop, the first step for a slot,
    // already fails. The slot stands in the middle of the plan to show that the one after it is
    // still done.
    peer.state().slot[5].present = false;
    const std::string plan = writePlan(R"({"slots": [
        {"slot": 1, "file": "a.frm", "run": true},
        {"slot": 5, "file": "a.frm"},
        {"slot": 2, "file": "b.frm"}]})");
    EXPECT_EQ(
        cli({"deploy", plan, "--keep-going", "--yes", "--image-dir", dir.path().toStdString()}),
        kExitFailed);
    const std::vector<std::string> lines = outLines();
    // A header and one row for each of the three slots.
    ASSERT_EQ(lines.size(), 4u) << out;
    // rfind with position 0 tests for a prefix. The rows end in a time that differs from run to
    // run, so they are compared only up to that column.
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
    // The failed slot must not cause a new connect: the count stays at one, and the last request
    // is the one that closes the session.
    EXPECT_EQ(std::count(bodies.begin(), bodies.end(), "yCFF"), 1);
    EXPECT_EQ(bodies.back(), "yDFF");
}

TEST_F(Deploy, WithoutKeepGoingTheRestIsSkipped) {
    peer.state().slot[5].present = false;
    const std::string plan = writePlan(R"({"slots": [
        {"slot": 5, "file": "a.frm"}, {"slot": 2, "file": "b.frm"}]})");
    EXPECT_EQ(cli({"deploy", plan, "--yes", "--image-dir", dir.path().toStdString()}), kExitFailed);
    // A header, the failed slot and the skipped one: a slot that was not tried still has its row.
    const std::vector<std::string> lines = outLines();
    ASSERT_EQ(lines.size(), 3u) << out;
    // This row can be compared in full because a skipped slot has no time, and no blanks are left
    // behind it.
    EXPECT_EQ(lines[2], "2     b.frm  RS-232C  skipped");
    for (const std::string& body : peer.bodies()) {
        EXPECT_NE(body.rfind("z102", 0), 0u) << body;  // no stop of slot 2
        EXPECT_NE(body.rfind("z202", 0), 0u) << body;  // no block written to it
    }
    // An untouched side of the peer starts with an image of size 4. Other tests use the same
    // number the other way round and take a size above 4 as proof of a write.
    EXPECT_EQ(peer.state().slot[2].sides[0].image.size(), 4u);  // nothing written there
}

TEST_F(Deploy, AsksOnceAtTheTerminal) {
    const std::string plan = writePlan(R"({"slots": [{"slot": 1, "file": "a.frm", "run": true}]})");
    // The refused question ends the command with kExitFailed, so a script can tell it from a
    // finished deploy. The same plan is then run again with the other answer.
    EXPECT_EQ(cliAtTerminal({"deploy", plan}, "n\n"), kExitFailed);
    EXPECT_TRUE(peer.bodies().empty());
    ASSERT_EQ(cliAtTerminal({"deploy", plan, "--image-dir", dir.path().toStdString()}, "y\n"),
              kExitOk)
        << err;
    // The question must be the first thing in the error output, ahead of any message from the
    // session. One slot is counted in the singular, "1 slot".
    EXPECT_EQ(err.rfind("Deploy: Deploy 1 slot from " + plan, 0), 0u) << err;
    EXPECT_TRUE(peer.state().slot[1].sides[0].running);
}

// Block writes to `slot` (below 10) among a peer's requests.
int blockWritesTo(EnginePeer& p, int slot) {
    // Slot 2 gives the prefix z202. A single digit is appended as it is, which is why the slot has
    // to be below 10.
    const std::string prefix = "z20" + std::to_string(slot);
    int n = 0;
    for (const std::string& body : p.bodies()) {
        n += body.rfind(prefix, 0) == 0 ? 1 : 0;
    }
    return n;
}

// A plan over three ports: the command's (--device, `peer`) and two named in the plan.
class DeployRacks : public Deploy {
  protected:
    // The base prepares the frame files and the first peer. The two further peers must have been
    // set up too, since rackPlan() writes their device paths into the plan.
    void SetUp() override {
        Deploy::SetUp();
        ASSERT_TRUE(second.ok() && third.ok());
    }
    // Slots 1 and 5 go to the command's port, slot 2 to the second peer, slots 3 and 4 to the
    // third. Because the first port's slots stand at both ends, plan order (1, 2, 3, 4, 5) and
    // order by port (1, 5, 2, 3, 4) differ, and a test can tell which one an output uses. The
    // device paths are inserted into the JSON without escaping.
    std::string rackPlan() {
        return writePlan(R"({"slots": [
            {"slot": 1, "file": "a.frm", "run": true},
            {"slot": 2, "file": "b.frm", "port": ")" +
                         second.devicePath() + R"("},
            {"slot": 3, "file": "a.frm", "port": ")" +
                         third.devicePath() + R"("},
            {"slot": 4, "file": "b.frm", "port": ")" +
                         third.devicePath() + R"(", "run": true},
            {"slot": 5, "file": "a.frm"}]})");
    }
    // The two extra peers answer only between start() and stop(), so a run that needs them has to
    // come through here. They are stopped before the result is returned, and tests look at their
    // requests and state afterwards. Plain cli() is enough for runs that end before connecting,
    // such as a dry run.
    int deploy(std::vector<std::string> args) {
        second.start();
        third.start();
        const int rc = cli(std::move(args));
        second.stop();
        third.stop();
        return rc;
    }

    EnginePeer second;
    EnginePeer third;
};

TEST_F(DeployRacks, EachPortHasASessionOfItsOwnAndTheSummaryIsGroupedByPort) {
    third.state().slot[3].present = false;
    // The sessions run at once: the first port's connect is answered only once the second
    // port has been greeted too (a deploy that ran the ports in turn would wait in vain).
    std::mutex m;
    std::condition_variable cv;
    // Both flags belong to this test and are shared by the peers' callbacks, which the mutex
    // guards. They are declared before the callbacks that refer to them.
    bool secondGreeted = false;
    bool together = false;
    second.onFrame = [&](const std::string& body) {
        if (body == "yCFF") {
            std::lock_guard lock(m);
            secondGreeted = true;
            cv.notify_all();
        }
    };
    peer.onFrame = [&](const std::string& body) {
        if (body == "yCFF") {
            std::unique_lock lock(m);
            // The predicate covers the case in which the second port was greeted before this wait
            // began, when the notification would already be gone. If it is not greeted within five
            // seconds, wait_for returns false and the test fails instead of hanging.
            together = cv.wait_for(lock, std::chrono::seconds(5), [&] { return secondGreeted; });
        }
    };
    const std::string plan = rackPlan();
    EXPECT_EQ(deploy({"deploy", plan, "--keep-going", "--yes", "--report", path("report.json")}),
              kExitFailed);
    EXPECT_TRUE(together);
    const std::string p1 = peer.devicePath();
    const std::string p2 = second.devicePath();
    const std::string p3 = third.devicePath();
    // The port column is as wide as the longest path plus two blanks. With paths of 10, 10 and 11
    // characters, w is 13 and a path of 10 gets three blanks.
    const std::size_t w = std::max({p1.size(), p2.size(), p3.size()}) + 2;
    // An empty name gives a fully blank column, which is what the second and later rows of a port
    // show.
    auto pad = [&](const std::string& port) { return port + std::string(w - port.size(), ' '); };
    const std::vector<std::string> lines = outLines();
    ASSERT_EQ(lines.size(), 6u) << out;
    EXPECT_EQ(lines[0], pad("Port") + "Slot  File   Side     Result           Time");
    EXPECT_EQ(lines[1].rfind(pad(p1) + "1     a.frm  RS-232C  ok, running      ", 0), 0u) << out;
    EXPECT_EQ(lines[2].rfind(pad("") + "5     a.frm  RS-232C  ok, stopped      ", 0), 0u) << out;
    EXPECT_EQ(lines[3].rfind(pad(p2) + "2     b.frm  RS-232C  ok, stopped      ", 0), 0u) << out;
    EXPECT_EQ(lines[4].rfind(pad(p3) + "3     a.frm  RS-232C  stop failed      ", 0), 0u) << out;
    EXPECT_EQ(lines[5].rfind(pad("") + "4     b.frm  RS-232C  ok, running      ", 0), 0u) << out;
    // Each port's lines name it.
    EXPECT_TRUE(errHas(p3 + ": Response NAK: Invalid Slot Number!")) << err;
    EXPECT_TRUE(errHas("tarn-frame: " + p3 +
                       ": Slot 3, RS-232C side: nothing written (the module did not acknowledge "
                       "the stop)."))
        << err;
    EXPECT_TRUE(errHas(p2 + ": Disconnect: Disconnection is completed.")) << err;
    // Each port must have its own complete session, and the ports with two slots must not connect
    // once for each slot.
    for (EnginePeer* p : {&peer, &second, &third}) {
        EXPECT_TRUE(framedBySession(p->bodies()));
        const auto bodies = p->bodies();
        EXPECT_EQ(std::count(bodies.begin(), bodies.end(), "yCFF"), 1);
    }
    EXPECT_TRUE(peer.state().slot[1].sides[0].running);
    EXPECT_GT(peer.state().slot[5].sides[0].image.size(), 4u);
    EXPECT_GT(blockWritesTo(second, 2), 0);
    EXPECT_TRUE(third.state().slot[4].sides[0].running);
    // Checks the routing from the other side: slots 2 and 1 exist on these peers as well, so a
    // block sent to the wrong port could be accepted there without an error.
    EXPECT_EQ(blockWritesTo(peer, 2), 0);  // every slot on its own port only
    EXPECT_EQ(blockWritesTo(second, 1), 0);
}

TEST_F(DeployRacks, TheReportTellsEachSlotAndAResumeWritesOnlyWhatIsLeft) {
    third.state().slot[3].present = false;
    const std::string plan = rackPlan();
    const std::string report = path("report.json");
    // Without --keep-going, a failure ends the work on its own port only: slot 4 shares the port
    // with the failing slot 3 and is skipped, while slot 5 on the first port is still written.
    EXPECT_EQ(deploy({"deploy", plan, "--yes", "--report", report}), kExitFailed);
    const nlohmann::json first =
        nlohmann::json::parse(readAll(QString::fromStdString(report)).toStdString());
    EXPECT_EQ(first["plan"], plan);
    EXPECT_EQ(first["finished"], true);
    ASSERT_EQ(first["slots"].size(), 5u);
    struct Expected {
        std::string port;
        int slot;
        const char* outcome;
        bool written;
        bool verified;
        bool running;
    };
    // The report lists the slots in the plan's order and not grouped by port as the table is.
    const Expected expected[] = {
        {peer.devicePath(), 1, "ok-running", true, true, true},
        {second.devicePath(), 2, "ok-stopped", true, true, false},
        {third.devicePath(), 3, "stop-failed", false, false, false},
        {third.devicePath(), 4, "skipped", false, false, false},  // no --keep-going
        {peer.devicePath(), 5, "ok-stopped", true, true, false},
    };
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const nlohmann::json& s = first["slots"][i];
        EXPECT_EQ(s["port"], expected[i].port);
        EXPECT_EQ(s["slot"], expected[i].slot);
        EXPECT_EQ(s["outcome"], expected[i].outcome);
        EXPECT_EQ(s["written"], expected[i].written);
        EXPECT_EQ(s["verified"], expected[i].verified);
        EXPECT_EQ(s["running"], expected[i].running);
        EXPECT_EQ(s["side"], 232);
        // A SHA-256 digest is 32 bytes, so 64 hex digits. The resume further down depends on this
        // value to notice a changed file.
        EXPECT_EQ(s["sha256"].get<std::string>().size(), 64u);
        // The time is null exactly for the slot that was not tried. The slot whose stop failed did
        // take time and has a number.
        EXPECT_EQ(s["seconds"].is_null(), std::string(expected[i].outcome) == "skipped");
    }

    // The module in slot 3 is back; the resume writes slots 3 and 4 and nothing else, and
    // greets no port that has nothing left to do.
    third.state().slot[3].present = true;
    // The peers keep their requests from one run to the next. An unchanged count after the resume
    // therefore proves that not even a connect was sent to these two ports.
    const std::size_t before[] = {peer.bodies().size(), second.bodies().size()};
    EXPECT_EQ(deploy({"deploy", plan, "--yes", "--resume", report, "--report", path("again.json")}),
              kExitOk)
        << err;
    // The question counts what is left: two slots, on the one port that still has any.
    EXPECT_EQ(err.rfind("Deploy: Deploy 2 slots from " + plan + " (each side", 0), 0u) << err;
    EXPECT_EQ(peer.bodies().size(), before[0]);
    EXPECT_EQ(second.bodies().size(), before[1]);
    // The first run sent no block to slot 3, since its stop failed, so a block found now must come
    // from the resume.
    EXPECT_EQ(blockWritesTo(third, 3) > 0, true);
    EXPECT_TRUE(third.state().slot[4].sides[0].running);
    const nlohmann::json again =
        nlohmann::json::parse(readAll(dir.filePath("again.json")).toStdString());
    // A slot taken over from the earlier report keeps its "written" mark, and "resumed" tells it
    // from one written in this run. That makes the new report complete enough to be resumed from
    // in turn, as happens below.
    EXPECT_EQ(again["slots"][0]["resumed"], true);
    EXPECT_EQ(again["slots"][0]["written"], true);
    EXPECT_EQ(again["slots"][2]["resumed"], false);
    EXPECT_EQ(again["slots"][2]["outcome"], "ok-stopped");
    const std::vector<std::string> lines = outLines();
    ASSERT_EQ(lines.size(), 6u) << out;
    EXPECT_NE(lines[1].find("done before, running"), std::string::npos) << out;

    // A file changed since is written again, though the report says it was done.
    std::ostringstream o, e;
    // The other port setting changes the content of a.frm, so its digest no longer matches the one
    // in the report. Slots 1, 3 and 5 use this file; slots 2 and 4 use b.frm and stay done.
    ASSERT_EQ(runCli({"new", "--sample", "--force", "--port", "COM2", path("a.frm")}, o, e),
              kExitOk);
    EXPECT_EQ(deploy({"deploy", plan, "--yes", "--resume", path("again.json")}), kExitOk) << err;
    // Slot 4 runs too, but as a slot done before it reads "done before, running". The text
    // searched for can therefore come only from a slot written in this run.
    EXPECT_NE(out.find("ok, running"), std::string::npos) << out;  // slot 1 once more
}

TEST_F(DeployRacks, JsonPrintsTheReportInPlaceOfTheTable) {
    third.state().slot[3].present = false;
    const std::string plan = rackPlan();
    EXPECT_EQ(deploy({"deploy", plan, "--yes", "--keep-going", "--json", "--report",
                      path("report.json")}),
              kExitFailed);
    // Parsing the whole of the standard output also proves that nothing else was printed there: a
    // stray line before or after the document would make the parse throw.
    const nlohmann::json j = nlohmann::json::parse(out);
    EXPECT_EQ(j, nlohmann::json::parse(readAll(dir.filePath("report.json")).toStdString()));
    EXPECT_EQ(j["finished"], true);
    ASSERT_EQ(j["slots"].size(), 5u);
    EXPECT_EQ(j["slots"][2]["outcome"], "stop-failed");
    // The outcome is the fixed word for scripts, and the result is the wording the table shows for
    // it.
    EXPECT_EQ(j["slots"][2]["result"], "stop failed");
    EXPECT_EQ(j["slots"][3]["outcome"], "ok-running");  // --keep-going
    EXPECT_EQ(out.find("Port "), std::string::npos);    // no table

    // A dry run connects to nothing, so the extra peers need not be started. Its document groups
    // the slots by port, unlike the report above, which puts slot 3 at index 2.
    EXPECT_EQ(cli({"deploy", plan, "--dry-run", "--json"}), kExitOk);
    const nlohmann::json dry = nlohmann::json::parse(out);
    EXPECT_EQ(dry["dryRun"], true);
    ASSERT_EQ(dry["slots"].size(), 5u);
    EXPECT_EQ(dry["slots"][0]["port"], peer.devicePath());
    EXPECT_EQ(dry["slots"][0]["steps"], "stop the RS-232C side, write all of a.frm, verify, run");
    EXPECT_EQ(dry["slots"][1]["slot"], 5);  // by port, as the words list them
    EXPECT_EQ(dry["slots"][2]["port"], second.devicePath());
}

TEST_F(Deploy, AReportThatCannotBeWrittenOrAResumeThatIsNoReportSendsNothing) {
    const std::string plan = writePlan(R"({"slots": [{"slot": 1, "file": "a.frm"}]})");
    EXPECT_EQ(cli({"deploy", plan, "--yes", "--report", path("no/such/dir/r.json")}), kExitFailed);
    // The full path is shown here, while the faults of a plan or of a report to resume from give
    // only the file's name.
    EXPECT_NE(err.find("tarn-frame: " + path("no/such/dir/r.json") +
                       ": cannot be written, nothing sent\n"),
              std::string::npos)
        << err;
    // Found before the question: nothing was asked for a deploy that could not go on.
    EXPECT_EQ(err.find("Deploy: Deploy 1 slot"), std::string::npos) << err;
    EXPECT_TRUE(peer.bodies().empty());

    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"not json", "tarn-frame: r.json: not a deploy report (not JSON)\n"},
        {R"({"plan": "x"})", "tarn-frame: r.json: not a deploy report (no \"slots\" list)\n"},
        {R"({"slots": [{"slot": 1}]})",
         "tarn-frame: r.json: not a deploy report (a slot without port, slot, file, sha256, "
         "written or verified)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Despite its name, the helper writes any text to any file; here it makes the report to
        // resume from, replacing the one of the case before.
        writePlan(c.text, "r.json");
        // A file that is no report is a usage error, whereas a report that cannot be written ended
        // with kExitFailed above.
        EXPECT_EQ(cli({"deploy", plan, "--yes", "--resume", path("r.json")}), kExitUsage);
        EXPECT_EQ(err, c.error);
    }
    EXPECT_EQ(cli({"deploy", plan, "--yes", "--resume", path("none.json")}), kExitUsage);
    // Only the start is compared; the reason in the brackets is left open.
    EXPECT_EQ(err.rfind("tarn-frame: none.json: cannot be read (", 0), 0u) << err;
    EXPECT_TRUE(peer.bodies().empty());
}

// A deploy that sends nothing (the question refused, the report not writable) still gives
// scripts its document, each slot saying why it was not done.
TEST_F(Deploy, JsonGivesTheDocumentWhenNothingIsSent) {
    const std::string plan = writePlan(R"({"slots": [{"slot": 1, "file": "a.frm", "run": true},
                                                     {"slot": 2, "file": "b.frm"}]})");
    struct Case {
        std::vector<std::string> args;
        const char* outcome;
        const char* result;
    };
    // The first case has neither --yes nor a terminal to ask at, so the deploy counts as not
    // confirmed. In the second, the consent is given but the report cannot be created, so the
    // slots stay pending.
    const Case cases[] = {
        {{"deploy", plan, "--json"}, "not-confirmed", "not confirmed"},
        {{"deploy", plan, "--json", "--yes", "--report", path("no/such/dir/r.json")},
         "pending",
         "not reached"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outcome);
        EXPECT_EQ(cli(c.args), kExitFailed);
        // Checked before parse(), which would throw on bad text and end the test without showing
        // the output.
        ASSERT_TRUE(nlohmann::json::accept(out)) << out;
        const nlohmann::json j = nlohmann::json::parse(out);
        EXPECT_EQ(j["plan"], plan);
        // The document is marked finished although nothing was sent: it tells that the command has
        // ended, not that the slots were done. A script has to look at the outcomes for that.
        EXPECT_EQ(j["finished"], true);
        ASSERT_EQ(j["slots"].size(), 2u);
        for (const nlohmann::json& s : j["slots"]) {
            EXPECT_EQ(s["outcome"], c.outcome);
            EXPECT_EQ(s["result"], c.result);
            EXPECT_EQ(s["written"], false);
            EXPECT_TRUE(s["seconds"].is_null());
        }
        EXPECT_EQ(j["slots"][1]["file"], "b.frm");
    }
    EXPECT_TRUE(peer.bodies().empty());
}

TEST_F(DeployRacks, JobsOneRunsThePortsInTurn) {
    using Clock = std::chrono::steady_clock;
    std::mutex m;
    // One pair for each port, holding the time of its first and of its last request. The pairs
    // start as the clock's zero time, which marks a port that has not been heard from.
    std::vector<std::pair<Clock::time_point, Clock::time_point>> spans(3);
    auto watch = [&](std::size_t i) {
        // The index is copied because it is a parameter of watch() and is gone once watch()
        // returns. The mutex and the spans belong to the test itself and can be held by reference
        // while the deploy runs.
        return [&, i](const std::string&) {
            std::lock_guard lock(m);
            const auto now = Clock::now();
            if (spans[i].first == Clock::time_point{}) {
                spans[i].first = now;
            }
            // Overwritten by each request, so the last one stays. A second port that sent nothing
            // would keep its zero time and fail the comparison below instead of passing unnoticed.
            spans[i].second = now;
        };
    };
    peer.onFrame = watch(0);
    second.onFrame = watch(1);
    third.onFrame = watch(2);
    EXPECT_EQ(deploy({"deploy", rackPlan(), "--yes", "--jobs", "1"}), kExitOk) << err;
    // In the plan's order of ports, each done before the next begins.
    EXPECT_LT(spans[0].second, spans[1].first);
    EXPECT_LT(spans[1].second, spans[2].first);
    // Zero jobs could not run any port, so the value is refused as a usage error. Plain cli() is
    // enough, as no session is reached.
    EXPECT_EQ(cli({"deploy", rackPlan(), "--jobs", "0"}), kExitUsage);
}

// A slot left stopped is told with the command that starts it, on the slot's own port: the
// command's port for a slot without one, the COM port or device the plan names otherwise.
TEST_F(DeployRacks, TheCommandThatStartsAStoppedSideNamesItsOwnPort) {
    // The fault goes to all three peers because each stands for a different way to name a port:
    // none in the plan, COM3, and a device path.
    for (EnginePeer* p : {&peer, &second, &third}) {
        p->fault("write.22:nak=4B");  // each frame data write fails after the stop
    }
    const std::string plan = writePlan(R"({"slots": [
        {"slot": 1, "file": "a.frm"},
        {"slot": 2, "file": "a.frm", "port": "COM3"},
        {"slot": 3, "file": "a.frm", "port": ")" +
                                       third.devicePath() + R"("}]})");
    // --com3 points COM3 at the second peer, and --cpu B is given so that the printed commands can
    // be checked for carrying it on.
    EXPECT_EQ(deploy({"deploy", plan, "--yes", "--com3", second.devicePath(), "--cpu", "B"}),
              kExitFailed);
    // Builds the expected message for one slot. The slot number appears twice, in the sentence and
    // in the command, and the options are the part that differs between the ports.
    auto line = [](const std::string& label, int slot, const std::string& options) {
        const std::string n = std::to_string(slot);
        return "tarn-frame: " + label + ": Slot " + n +
               ", RS-232C side: basic parameters written, frame data not written. The side was "
               "stopped for the write and is still stopped. Start it with: tarn-frame run "
               "--slot " +
               n + " --side 232 " + options;
    };
    // The COM3 mapping is repeated in all three commands, also in the two that name a device.
    // Without it, the command for slot 2 would not reach the device this deploy used.
    const std::string com3 = " --com3 " + second.devicePath();
    EXPECT_TRUE(
        errHas(line(peer.devicePath(), 1, "--device " + peer.devicePath() + com3 + " --cpu B")))
        << err;
    EXPECT_TRUE(errHas(line("COM3", 2, "--port COM3" + com3 + " --cpu B"))) << err;
    EXPECT_TRUE(
        errHas(line(third.devicePath(), 3, "--device " + third.devicePath() + com3 + " --cpu B")))
        << err;
    EXPECT_GT(blockWritesTo(second, 2), 0);  // COM3 is the second peer
}

TEST_F(DeployRacks, APortThatDoesNotOpenFailsItsSlotsOnly) {
    const std::string plan = writePlan(R"({"slots": [
        {"slot": 1, "file": "a.frm"},
        {"slot": 2, "file": "a.frm", "port": ")" +
                                       path("nothing-here") + R"("},
        {"slot": 3, "file": "b.frm", "port": ")" +
                                       path("nothing-here") + R"("}]})");
    // There is no --keep-going here, yet the slot on the working port is written: ports fail
    // independently even without that option.
    EXPECT_EQ(deploy({"deploy", plan, "--yes"}), kExitFailed);
    const std::vector<std::string> lines = outLines();
    ASSERT_EQ(lines.size(), 4u) << out;
    EXPECT_NE(lines[1].find("ok, stopped"), std::string::npos) << out;
    EXPECT_NE(lines[2].find("not connected"), std::string::npos) << out;
    // The second slot of the unopened port also reads "not connected" and not "skipped", because
    // the missing connection is the reason for both.
    EXPECT_NE(lines[3].find("not connected"), std::string::npos) << out;
    EXPECT_TRUE(errHas(path("nothing-here") + ": Communication Error: Can't open port")) << err;
    // The plan named the device itself: the failure gives the reason and no COM port (one
    // "standing for" it by an option the user never gave).
    EXPECT_TRUE(errHas(path("nothing-here") + ": No such file or directory")) << err;
    EXPECT_EQ(err.find("stands for"), std::string::npos) << err;
    // The table's "ok" is checked against the peer itself: an image larger than the initial 4
    // shows that data arrived.
    EXPECT_GT(peer.state().slot[1].sides[0].image.size(), 4u);
}

}  // namespace
}  // namespace tarn::test
