/*
 * Checks the simulator's module state in its JSON file form and the options of its command line.
 * The state tests start from the one filled state of sample(), pass it through saving and loading
 * or feed damaged input over it, and compare states by their JSON text. A refused load has to
 * leave the target as it was and explain itself in the error string. The option tests parse an
 * argument list first and only then apply the result to a state.
 */
#include "sim/state_file.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <sstream>

#include "sim/sim_options.h"
#include "support/special_files.h"

namespace tarn::sim {
namespace {

// The refusal tests call this once for the state under load and again for the expected value, so
// it has to build the same state on every call.
ModuleState sample() {
    ModuleState s;
    s.modeSwitch = 4;
    s.osDescription = "OS under test";
    s.slot[3].present = false;
    s.slot[7].sides[1].basic[0] = 0xAB;
    s.slot[7].sides[1].image = {6, 0, 1, 0, 9, 9, 9, 9};
    s.slot[7].sides[1].running = true;
    // The members are given by position: the second, 3, is the mode232 the round trip test reads
    // back.
    s.slot[9].mode = OperationMode{1, 3, 2, 0};
    s.slot[9].library.written = true;
    s.slot[9].library.type = 5;
    s.slot[9].library.image = {1, 2, 3};
    return s;
}

TEST(StateFile, RoundTripKeepsEverythingAFileKeeps) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::string path = dir.filePath("module.json").toStdString();
    std::string error;
    ASSERT_TRUE(saveState(path, sample(), error)) << error;
    ModuleState back;
    ASSERT_TRUE(loadState(path, back, error)) << error;
    // This comparison sees only what stateToJson() writes. A field left out on both sides would
    // still compare equal, so the checks below read fields directly.
    EXPECT_EQ(stateToJson(back), stateToJson(sample()));
    EXPECT_FALSE(back.slot[3].present);
    EXPECT_EQ(back.slot[7].sides[1].image, (std::vector<std::uint8_t>{6, 0, 1, 0, 9, 9, 9, 9}));
    EXPECT_TRUE(back.slot[7].sides[1].running);
    EXPECT_EQ(back.slot[9].mode.mode232, 3);
    EXPECT_EQ(back.slot[9].library.image, (std::vector<std::uint8_t>{1, 2, 3}));
    // sample() writes a library to slot 9 only, so this catches a load that puts it in the
    // neighbouring slot as well.
    EXPECT_FALSE(back.slot[8].library.written);
}

TEST(StateFile, DamagedFileChangesNothing) {
    // The first text is not JSON at all. The others are well-formed JSON whose contents have to be
    // refused.
    const char* bad[] = {
        "not json",
        R"({"slots":[{"slot":70}]})",
        R"({"slots":[{"slot":1,"sides":[{"basic":"00","image":"02000000"},)"
        R"({"basic":"00","image":"02000000"}]}]})",
        R"({"slots":[{"slot":1,"library":{"image":"XYZ"}}]})",
        R"({"modeSwitch":300,"slots":[]})",
    };
    for (const char* text : bad) {
        // Starting from a filled state shows both a partial load and a reset to defaults; an empty
        // one could hide the reset.
        ModuleState s = sample();
        std::string error;
        EXPECT_FALSE(stateFromJson(text, s, error)) << text;
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(stateToJson(s), stateToJson(sample())) << text;
    }
    ModuleState s;
    std::string error;
    EXPECT_FALSE(loadState("/nonexistent/dir/state.json", s, error));
}

TEST(StateFile, NumbersBeyondADoubleAreRefusedAsDamage) {
    // A double ends near 1.8e308, so both exponents overflow, one at the top level and one inside
    // a slot. The error text proves that the number itself was refused, not a later range check.
    for (const char* text :
         {R"({"modeSwitch": 1e400, "slots": []})", R"({"slots": [{"slot": -1e999}]})"}) {
        ModuleState s = sample();
        std::string error;
        EXPECT_FALSE(stateFromJson(text, s, error)) << text;
        EXPECT_NE(error.find("number overflow"), std::string::npos) << error;
        EXPECT_EQ(stateToJson(s), stateToJson(sample())) << text;
    }
}

// A state file that is no regular file, or far larger than any the simulator writes, is
// refused before it is read: nothing waits for a FIFO's writer, nothing reads gigabytes.
TEST(StateFile, FilesThatAreNoStateFilesAreRefusedUnread) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo.json");
    test::FifoWithoutWriter noWriter(fifo);
    ASSERT_TRUE(noWriter.made());
    const QString huge = dir.filePath("huge.json");
    // 3LL << 30 is 3221225472 bytes, too many for a 32-bit int, hence the LL. The limit in the
    // expected message, 16777216, is 2 to the power of 24.
    ASSERT_TRUE(test::makeSparseFile(huge, 3LL << 30));
    struct Case {
        QString path;
        std::string error;
    };
    std::vector<Case> cases = {
        {fifo, "cannot read " + fifo.toStdString() + ": a FIFO, not a regular file"},
        {huge, huge.toStdString() + ": too large for a state file (larger than 16777216 bytes)"},
    };
    const QString zero = dir.filePath("zero.json");
    // The device case joins only where the node could be made; elsewhere the test runs with the
    // other two.
    if (test::makeZeroDevice(zero)) {
        cases.push_back(
            {zero, "cannot read " + zero.toStdString() + ": a device, not a regular file"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        ModuleState s = sample();
        std::string error;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(loadState(c.path.toStdString(), s, error));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(stateToJson(s), stateToJson(sample()));
    }
}

// A result of -1 means the options were taken, while the refusal test below expects 2. A bare
// --traffic gives 250 ms, and --traffic=40 sets the number.
TEST(SimOptions, ParsesTheCommandLine) {
    SimOptions o;
    std::ostringstream out, err;
    EXPECT_EQ(parseSimOptions(
                  {"--link", "/tmp/x", "--pace", "38400", "--fault", "write#3:silent", "--fault",
                   "stop:nak=4B", "--slots", "0-3", "--switch", "6", "--traffic", "-v"},
                  o, out, err),
              -1)
        << err.str();
    EXPECT_EQ(o.link, "/tmp/x");
    EXPECT_EQ(o.paceBaud, 38400u);
    EXPECT_EQ(o.trafficMs, 250u);
    EXPECT_TRUE(o.verbose);
    EXPECT_EQ(o.faults.match(RequestKind::Write, "22", 3)->action, FaultAction::Silent);
    // The value after nak= is read as hex: 4B is 0x4B, or 75.
    EXPECT_EQ(o.faults.match(RequestKind::Stop, "", 1)->value, 0x4Bu);
    ModuleState state;
    std::string error;
    ASSERT_TRUE(applyStateOptions(o, state, error));
    EXPECT_EQ(state.modeSwitch, 6);
    // The range 0-3 includes its end, so slot 3 is present and slot 4 is the first one absent.
    EXPECT_TRUE(state.slot[3].present);
    EXPECT_FALSE(state.slot[4].present);

    SimOptions t;
    EXPECT_EQ(parseSimOptions({"--traffic=40"}, t, out, err), -1) << err.str();
    EXPECT_EQ(t.trafficMs, 40u);
}

TEST(SimOptions, RefusesBadArgumentsWithOneLine) {
    // Only the first list names its type. The loop deduces the element type from it, and the bare
    // braces after it convert to that type.
    for (std::vector<std::string> args : {std::vector<std::string>{"--fault", "write:boom"},
                                          {"--slots", "60"},
                                          {"--pace", "0"},
                                          {"--bogus"}}) {
        SimOptions o;
        std::ostringstream out, err;
        EXPECT_EQ(parseSimOptions(args, o, out, err), 2) << args[0];
        std::string text = err.str();
        // rfind() with position 0 can match only at the start, so this is a prefix test that does
        // not search the rest of the text.
        EXPECT_EQ(text.rfind("tarn-sim: ", 0), 0u) << text;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    }
}

}  // namespace
}  // namespace tarn::sim
