// How tarn-frame asks before it changes the module: on a terminal it asks [y/N], elsewhere
// --yes answers; a write says that the side is stopped first and, when it does not complete,
// what the module holds now.

#include <gtest/gtest.h>

#include <sstream>

#include "cli/online_ui.h"
#include "online_fixture.h"

namespace tarn::test {
namespace {

// Plays both ways of answering a question against a simulated module and checks three things for
// each run: the exit status, the exact text on the error stream, and the requests that reached the
// module. cliAtTerminal supplies typed input as from a terminal, while cli leaves the input at its
// default, so only --yes can answer. Each run replaces out and err, so a check on them belongs
// right after its own run. The peer lives as long as the test: its request list and module state
// carry over from one run to the next.
class TerminalQuestions : public OnlineCommand {
  protected:
    // The base SetUp is called by name because this override hides it, and with it the check that
    // the peer is usable. The sample file is made with local streams, so out and err are still
    // empty when a test begins.
    void SetUp() override {
        OnlineCommand::SetUp();
        std::ostringstream o, e;
        ASSERT_EQ(runCli({"new", "--sample", "--force", path("s.frm")}, o, e), kExitOk);
    }
    // Searches the error stream of the last run only. A question echoed a second time, for
    // instance once as a message and once as a prompt, would give 2.
    int count(const std::string& text) const {
        int n = 0;
        for (std::size_t at = err.find(text); at != std::string::npos;
             at = err.find(text, at + 1)) {
            ++n;
        }
        return n;
    }
};

TEST_F(TerminalQuestions, YesAtTheTerminalRunsTheCommandAndTheQuestionIsShownOnce) {
    ASSERT_EQ(cliAtTerminal({"run", "--slot", "3", "--side", "422"}, "y\n"), kExitOk) << err;
    // The whole list is compared, so a second request or a missing goodbye fails as well.
    EXPECT_EQ(peer.bodies(), (std::vector<std::string>{"yCFF", "z30301", "yDFF"}));
    // rfind with position 0 matches only at the very start, so nothing may be printed ahead of the
    // question.
    EXPECT_EQ(
        err.rfind("Start: Do you start the communication with rs422 port in link 3? [y/N] ", 0), 0u)
        << err;
    EXPECT_EQ(count("Do you start the communication"), 1);
    EXPECT_TRUE(errHas("Start: OK !!"));
}

TEST_F(TerminalQuestions, AnythingButYesRefusesBeforeConnecting) {
    // The bare newline is Enter alone and the empty string is input that ends without an answer;
    // both count as no.
    for (const std::string typed : {"n\n", "\n", "", "maybe\n"}) {
        EXPECT_EQ(cliAtTerminal({"stop", "--slot", "1", "--side", "232"}, typed), kExitFailed)
            << typed;
        EXPECT_TRUE(peer.bodies().empty()) << typed;
        EXPECT_TRUE(errHas("tarn-frame: not confirmed, nothing sent")) << err;
    }
    // Capitals and the whole word are accepted too. This run comes last because it leaves requests
    // in the list that the loop expects to be empty.
    EXPECT_EQ(cliAtTerminal({"stop", "--slot", "1", "--side", "232"}, "YES\n"), kExitOk) << err;
}

// Without a terminal and without --yes the question is shown and refused, as before.
TEST_F(TerminalQuestions, WithoutATerminalOnlyYesAnswers) {
    // The refusal differs from the one at a terminal: it adds the hint about --yes, since nobody
    // can type an answer here.
    EXPECT_EQ(cli({"run", "--slot", "3", "--side", "232"}), kExitFailed);
    EXPECT_TRUE(errHas("tarn-frame: not confirmed, nothing sent (give --yes to answer yes)"));
    EXPECT_TRUE(peer.bodies().empty());
}

TEST_F(TerminalQuestions, WriteQuestionSaysTheSideIsStoppedFirst) {
    const std::string question =
        "Write: Write basic parameters in file[" + path("s.frm") + "] into link4 ?";
    const std::string note =
        "The RS-232C side of slot 4 is stopped first and stays stopped "
        "afterwards.";
    ASSERT_EQ(cli({"write", path("s.frm"), "--slot", "4", "--what", "basic", "--yes", "--image-dir",
                   dir.path().toStdString()}),
              kExitOk)
        << err;
    // With --yes the question is still shown, for the record, but the note ends its line without a
    // [y/N].
    EXPECT_TRUE(errHas(question + "\n" + note)) << err;
    // A successful write says nothing more.
    EXPECT_EQ(err.find("tarn-frame:"), std::string::npos) << err;

    ASSERT_EQ(cliAtTerminal({"write", path("s.frm"), "--slot", "4", "--what", "basic",
                             "--image-dir", dir.path().toStdString()},
                            "y\n"),
              kExitOk)
        << err;
    // At the terminal the prompt follows the note on the same line, so the warning is read before
    // the answer is typed.
    EXPECT_EQ(err.rfind(question + "\n" + note + " [y/N] ", 0), 0u) << err;
    EXPECT_EQ(count("into link4 ?"), 1);
}

TEST_F(TerminalQuestions, FailedWriteSaysWhatTheModuleHoldsAndHowToStartIt) {
    // The refused block comes after the basic parameters are in, which leaves the module half
    // written: the message has to tell the two parts apart.
    peer.fault("write.22:nak=DC");
    EXPECT_EQ(cli({"write", path("s.frm"), "--slot", "6", "--what", "all", "--yes", "--image-dir",
                   dir.path().toStdString()}),
              kExitFailed);
    EXPECT_TRUE(
        errHas("tarn-frame: Slot 6, RS-232C side: basic parameters written, frame data "
               "not written. The side was stopped for the write and is still stopped. "
               "Start it with: tarn-frame run --slot 6 --side 232 --device " +
               peer.devicePath()))
        << err;

    // A stop that fails: nothing was written, and there is nothing to start.
    peer.state().slot[7].present = false;
    EXPECT_EQ(cli({"write", path("s.frm"), "--slot", "7", "--what", "all", "--yes"}), kExitFailed);
    // errHas wants a line end right after the text, so this also shows that no hint to start the
    // side follows.
    EXPECT_TRUE(
        errHas("tarn-frame: Slot 7, RS-232C side: nothing written (the module did not "
               "acknowledge the stop)."))
        << err;
}

TEST_F(TerminalQuestions, VerifySaysWhetherTheModuleHoldsTheFile) {
    ASSERT_EQ(cli({"write", path("s.frm"), "--slot", "2", "--what", "all", "--yes", "--image-dir",
                   dir.path().toStdString()}),
              kExitOk)
        << err;
    // The list already holds the write's requests; this mark separates them from those of the
    // verify.
    const std::size_t before = peer.bodies().size();
    ASSERT_EQ(cli({"verify", path("s.frm"), "--slot", "2"}), kExitOk) << err;
    EXPECT_EQ(out, "The module holds what the file describes.\n");
    // Only reads: every request of the session is a block read.
    const std::vector<std::string> bodies = peer.bodies();
    ASSERT_GT(bodies.size(), before);
    for (const std::string& body :
         std::vector<std::string>(bodies.begin() + static_cast<long>(before), bodies.end())) {
        // Bodies that begin with y are the session's connect and disconnect, so they are let
        // through beside the reads.
        EXPECT_TRUE(body[0] == 'y' || body.rfind("z4", 0) == 0) << body;
    }

    // Changes the module behind the file's back, so that the next verify has exactly one known
    // difference to find.
    peer.state().slot[2].sides[0].basic[0] = 30;  // the station
    EXPECT_EQ(cli({"verify", path("s.frm"), "--slot", "2", "--what", "basic"}), kExitFailed);
    EXPECT_EQ(out.rfind("The module differs from the file:\nBasic parameter Station differs "
                        "(file ",
                        0),
              0u)
        << out;
    // The file's own value is left open: only the words before it and the module's value after it
    // are checked.
    EXPECT_NE(out.find("module 30)"), std::string::npos) << out;

    // A slot without a module fails with the module's answer, and prints no comparison.
    peer.state().slot[9].present = false;
    EXPECT_EQ(cli({"verify", path("s.frm"), "--slot", "9"}), kExitFailed);
    EXPECT_TRUE(errHas("Response NAK: Invalid Slot Number!"));
    EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace tarn::test
