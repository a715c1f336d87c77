#include "link/read_write.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "link/link_codec.h"
#include "link/link_fixture.h"
#include "link/transfer_choice.h"
#include "support/frame_fixtures.h"

namespace tarn {
namespace {

using test::ack;
using test::dataResponseText;
using test::nak;

// Appears in the question texts; no test creates this file, and the commands succeed without it.
const std::string kPath = "/home/user/line.frm";

// GoogleTest builds a new fixture for each test, so the temporary directory starts empty and a
// check that frame.dwn is absent really speaks for the command just run.
struct ReadWriteTest : test::LinkFixture {
    QTemporaryDir dir;
    FrameDocument doc = test::filledDocument();
    // Thirty bytes is the whole basic block, header bytes 2 to 31. The parentheses matter: braces
    // around 30 and 0x5A would make a vector of two elements.
    std::vector<std::uint8_t> basic = std::vector<std::uint8_t>(30, 0x5A);

    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Answers block reads: basic parameters from `basic`, frame data from `image`.
    void serveReads(std::vector<std::uint8_t> image) {
        // The lambda cannot modify what it captured by value, so the position in the image lives
        // behind a shared pointer. It outlasts this method and moves on from one request to the
        // next.
        auto served = std::make_shared<std::size_t>(0);
        port.responder = [=, this](const std::vector<std::uint8_t>& frame) {
            // Drops the leading 0x02 and the last three bytes, two check digits and 0x03. A frame
            // of 02, z3030171, 03 thus leaves z30301.
            const std::string body(frame.begin() + 1, frame.end() - 3);
            // Stop requests must be recognised before the area is looked at: in z10901 characters
            // 4 and 5 are the side, 01, and the request would otherwise be answered with frame
            // data.
            if (body[0] == 'z' && body[1] == '1') {
                return std::optional<test::Reply>(test::Reply{{2, ack("z7A")}});
            }
            const std::string area = body.substr(4, 2);
            // Area 11 holds the basic parameters of the RS-232C side and 33 those of the RS-422
            // side. Any other area falls through to the image.
            if (area == "11" || area == "33") {
                return std::optional<test::Reply>(
                    test::Reply{{2, dataResponseText(false, 0, basic)}});
            }
            // At most 60 bytes go into one reply. An image of 100 bytes is served as 60 and then
            // 40; a request after the end gets an empty block, because n becomes 0.
            const std::size_t n = std::min<std::size_t>(60, image.size() - *served);
            std::span<const std::uint8_t> data(image.data() + *served, n);
            *served += n;
            // The flag for more data is worked out after the position has advanced, so the block
            // that reaches the end of the image carries false and ends the read.
            return std::optional<test::Reply>(
                test::Reply{{2, dataResponseText(*served < image.size(), 0, data)}});
        };
    }
    // Reduces each request to its operation and area, leaving out the slot: a read of area 44 in
    // slot 2 starts with z40244 and becomes z4:44. A body of fewer than four characters would make
    // substr throw.
    std::vector<std::string> areas() const {
        std::vector<std::string> out;
        for (const auto& b : port.bodies()) {
            out.push_back(b.substr(0, 2) + ":" + b.substr(4, 2));
        }
        return out;
    }
    static test::RecordedMessage question(std::string text, std::string caption) {
        return {std::move(text), std::move(caption), Icon::Question, Buttons::OkCancel};
    }
};

struct QuestionCase {
    int option;
    int channel;
    std::string path;
    std::string read;
    std::string write;
};

// The fixture already brings in the test base class, so the parameter comes through
// WithParamInterface; TestWithParam would add a second test base.
class Questions : public ReadWriteTest, public ::testing::WithParamInterface<QuestionCase> {};

TEST_P(Questions, TextsForEachOption) {
    const QuestionCase& c = GetParam();
    ui.answers = {Answer::Cancel, Answer::Cancel};
    doc.setChannel(static_cast<std::uint16_t>(c.channel));  // the side a write goes to
    TransferChoice choice{7, c.channel, c.option};
    EXPECT_FALSE(readFromModule(ctx, doc, choice, c.path));
    EXPECT_FALSE(writeToModule(ctx, doc, choice, c.path, dir.path()));
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0], question(c.read, "Read"));
    EXPECT_EQ(ui.messages[1], question(c.write, "Write"));
    EXPECT_TRUE(port.written.empty());
    // The questions as values, for a front end that asks before it connects.
    EXPECT_EQ(readQuestion(choice, c.path), (Question{c.read, "Read"}));
    EXPECT_EQ(writeQuestion(choice, c.path), (Question{c.write, "Write"}));
}

const std::string kRead232 =
    "\nThe RS-232C side of slot 7 is read; it is not stopped for the read.";
const std::string kWrite232 =
    "\nThe RS-232C side of slot 7 is stopped first and stays stopped afterwards.";

INSTANTIATE_TEST_SUITE_P(
    Options, Questions,
    ::testing::Values(
        QuestionCase{
            1, 232, kPath,
            "Read basic parameters in link7 into file[/home/user/line.frm]?" + kRead232,
            "Write basic parameters in file[/home/user/line.frm] into link7 ?" + kWrite232},
        QuestionCase{2, 232, kPath,
                     "Read frame data in link7 into file[/home/user/line.frm]?" + kRead232,
                     "Write frame data in file[/home/user/line.frm] into link7 ?" + kWrite232},
        QuestionCase{3, 232, kPath,
                     "Read basic parameters and frame data in link7 into "
                     "file[/home/user/line.frm]?" +
                         kRead232,
                     "Write basic parameters and frame data in file[/home/user/line.frm] "
                     "into link7 ?" +
                         kWrite232},
        QuestionCase{0, 232, kPath,
                     "Read basic parameters and frame data in link7 into "
                     "file[/home/user/line.frm]?" +
                         kRead232,
                     "Write basic parameters and frame data in file[/home/user/line.frm] "
                     "into link7 ?" +
                         kWrite232},
        // An untitled document has no path: the questions name it "(untitled)".
        QuestionCase{2, 422, "",
                     "Read frame data in link7 into file[(untitled)]?\nThe RS-422 side of slot 7 "
                     "is read; it is not stopped for the read.",
                     "Write frame data in file[(untitled)] into link7 ?\nThe RS-422 side of slot 7 "
                     "is stopped first and stays stopped afterwards."}));

TEST_F(ReadWriteTest, ReadAllFromTheRs422Side) {
    FrameDocument source;
    serveReads(test::smallImage(&source));
    TransferChoice choice{2, 422, kOptionAll};
    ASSERT_TRUE(readFromModule(ctx, doc, choice, kPath));
    // One block holds the basic parameters, while the small image needs two reads of up to 60
    // bytes. The areas 33 and 44 show that the side in the choice decides where a read goes.
    EXPECT_EQ(areas(), (std::vector<std::string>{"z4:33", "z4:44", "z4:44"}));
    EXPECT_EQ(doc.channel(), 422);
    EXPECT_TRUE(std::ranges::equal(doc.basicBlock(), basic));
    EXPECT_EQ(doc.record(0).name(), "F5");
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[1], infoBox("Completed.", "Receive Basic Parameters"));
    EXPECT_EQ(ui.messages[2], infoBox("Completed.", "Receive Frame Data"));
}

TEST_F(ReadWriteTest, ReadFramesOnlyReadsItsArea) {
    serveReads(test::smallImage());
    TransferChoice choice{0, 422, kOptionFrames};
    ASSERT_TRUE(readFromModule(ctx, doc, choice, kPath));
    // No request for area 33 may appear, yet the document's channel must still follow the side
    // that was read.
    EXPECT_EQ(areas(), (std::vector<std::string>{"z4:44", "z4:44"}));
    EXPECT_EQ(doc.channel(), 422);
    EXPECT_EQ(ui.messages.back(), infoBox("Completed.", "Receive Frame Data"));
}

// Basic parameters describe the side they came from: once they are in the working copy its
// channel follows, also when the frame data then fails, so that a window shows them under
// that side's line types and baud rates (76800 exists only there) and reads them back intact.
TEST_F(ReadWriteTest, FailedFrameReadKeepsTheBasicParametersWithTheirSide) {
    doc.setChannel(232);
    basic[4] = 8;  // serial settings: baud item 8, 76800, on the RS-422 side only
    basic[5] = 0;
    port.answer(dataResponseText(false, 0, basic));
    // Replies are used in order, so the basic parameters arrive intact and the refusal meets the
    // first frame data request.
    port.answer(nak("DCxx"));
    const FrameDocument before = doc;
    TransferChoice choice{0, 422, kOptionAll};
    const ReadOutcome outcome = readFromModule(ctx, doc, choice, kPath);
    // The outcome is false as a whole although the document has changed. A caller that has to
    // refresh or save must ask changed() and not rely on the success value.
    EXPECT_FALSE(outcome);
    EXPECT_TRUE(outcome.basicRead);
    EXPECT_FALSE(outcome.framesRead);
    EXPECT_TRUE(outcome.changed());
    EXPECT_TRUE(std::ranges::equal(doc.basicBlock(), basic));
    EXPECT_EQ(doc.channel(), 422);
    // Bytes 0 to 31 are left out of the comparison because the basic parameters just read lie
    // there; everything from byte 32 on is frame data and must be as before.
    EXPECT_TRUE(
        std::equal(doc.image().begin() + 32, doc.image().end(), before.image().begin() + 32));
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[1], infoBox("Completed.", "Receive Basic Parameters"));
    EXPECT_EQ(ui.messages[2], infoBox("Invalid Slot Number!", "Response NAK"));
}

TEST_F(ReadWriteTest, ReadThatFailsAtOnceChangesNothing) {
    port.answer(nak("DCxx"));
    const FrameDocument before = doc;
    TransferChoice choice{0, 422, kOptionFrames};
    const ReadOutcome outcome = readFromModule(ctx, doc, choice, kPath);
    EXPECT_FALSE(outcome.changed());
    // The comparison covers the whole document, so a refused read may not leave half-filled
    // records behind.
    EXPECT_EQ(doc, before);
    // A cancelled question reads nothing either.
    ui.answers = {Answer::Cancel};
    EXPECT_FALSE(readFromModule(ctx, doc, choice, kPath).changed());
    // The count is still the one request of the first read, which proves that the cancelled one
    // sent nothing.
    EXPECT_EQ(port.bodies().size(), 1u);
}

TEST_F(ReadWriteTest, FailedBasicReadSkipsTheFrames) {
    port.answerNothing();
    TransferChoice choice{0, 232, kOptionAll};
    EXPECT_FALSE(readFromModule(ctx, doc, choice, kPath));
    // A second request would mean that frame data was asked for after the basic parameters had
    // timed out.
    EXPECT_EQ(port.bodies().size(), 1u);
}

TEST_F(ReadWriteTest, WriteGoesToTheDocumentsSideAfterStoppingIt) {
    doc = FrameDocument();
    test::defineFrame(doc, 5, {3});
    doc.setChannel(422);
    ackEverything();
    // The choice names the RS-232C side on purpose, against the document's 422: a write takes its
    // side from the document.
    TransferChoice choice{9, 232, kOptionAll};
    const WriteOutcome outcome = writeToModule(ctx, doc, choice, kPath, dir.path());
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome.stopped && outcome.basicWritten && outcome.framesWritten);
    // The command writes the side it used back into the caller's choice, so the choice must not be
    // taken as unchanged after a write.
    EXPECT_EQ(choice.channel, 422);
    const auto bodies = port.bodies();
    ASSERT_EQ(bodies.size(), 4u);
    // The stop comes first: slot 09, side 01 for RS-422. The write bodies that follow carry the
    // same slot and then area 33 for basic parameters or 44 for frame data.
    EXPECT_EQ(bodies[0], "z10901");
    EXPECT_EQ(bodies[1].substr(0, 8), "z2093300");
    EXPECT_EQ(bodies[2].substr(0, 8), "z2094411");
    EXPECT_EQ(bodies[3].substr(0, 8), "z2094400");
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[1], infoBox("Completed.", "Transfer Basic Parameters"));
    EXPECT_EQ(ui.messages[2], infoBox("Completed.", "Transfer Frame Data"));
    // One value for each data block. The 53 matches 60 of the 112 image bytes in whole percent,
    // and the last value is 101, so a progress display has to accept more than 100.
    EXPECT_EQ(ui.rates, (std::vector<int>{100, 53, 101}));
    EXPECT_TRUE(QFile::exists(dir.filePath("frame.dwn")));
    EXPECT_EQ(doc.imageLength(), 112);  // the layout pass ran on the working copy
}

TEST_F(ReadWriteTest, StopTimeOutBeforeAWriteWritesNothing) {
    doc.setChannel(422);
    port.answerNothing();
    TransferChoice choice{0, 232, kOptionAll};
    const WriteOutcome outcome = writeToModule(ctx, doc, choice, kPath, dir.path());
    EXPECT_FALSE(outcome);
    EXPECT_TRUE(outcome.confirmed);
    EXPECT_FALSE(outcome.stopped);
    // The side digits are 01 because the document says 422, although the choice says 232. Without
    // an acknowledged stop no data block may follow.
    EXPECT_EQ(port.bodies(), std::vector<std::string>{"z10001"});
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1], infoBox(test::timeOutText("", "Time Out Error"), "No Response"));
    EXPECT_FALSE(QFile::exists(dir.filePath("frame.dwn")));
}

TEST_F(ReadWriteTest, FailedCheckStopsAnAllWriteAfterTheBasicParameters) {
    doc = FrameDocument();
    test::defineFrame(doc, 0, {1});
    doc.record(0).setResponseName("missing");
    doc.setChannel(232);
    ackEverything();
    TransferChoice choice{0, 232, kOptionAll};
    const WriteOutcome outcome = writeToModule(ctx, doc, choice, kPath, dir.path());
    EXPECT_FALSE(outcome);
    EXPECT_TRUE(outcome.stopped && outcome.basicWritten);
    EXPECT_FALSE(outcome.framesWritten);
    const auto bodies = port.bodies();
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[1].substr(0, 6), "z20011");
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[1], infoBox("Completed.", "Transfer Basic Parameters"));
    EXPECT_EQ(ui.messages[2].text,
              "Frame for immediate reponse frame is not defined.\nFrame 0 \"F0\" names "
              "\"missing\" as its immediate response, and no frame has that name.");
    EXPECT_FALSE(QFile::exists(dir.filePath("frame.dwn")));
}

TEST_F(ReadWriteTest, WriteOfBasicParametersSendsHeaderBytes2To31) {
    doc.setChannel(232);
    ackEverything();
    TransferChoice choice{0, 232, kOptionBasic};
    ASSERT_TRUE(writeToModule(ctx, doc, choice, kPath, dir.path()));
    const auto bodies = port.bodies();
    ASSERT_EQ(bodies.size(), 2u);
    const auto b = doc.basicBlock();
    // The expected body is built from the document after the write, as a single block with no more
    // to follow, for slot 0.
    EXPECT_EQ(bodies[1], blockWriteBody('2', 0, "11", false, 0, b));
}

TEST_F(ReadWriteTest, QuestionsBeforeTheWriteComeFirstAndCancelSendsNothing) {
    doc.setChannel(232);
    ackEverything();
    const std::vector<Question> before = {{"Frame 2 warns. Write anyway?", "Frame Warnings"}};
    TransferChoice choice{4, 232, kOptionBasic};
    ui.answers = {Answer::Cancel};
    // The extra questions are asked ahead of the command's own, and the first Cancel ends the
    // command; that is why the Write question is missing from the messages.
    const WriteOutcome cancelled = writeToModule(ctx, doc, choice, kPath, dir.path(), before);
    EXPECT_FALSE(cancelled.confirmed);
    EXPECT_TRUE(port.written.empty());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], question("Frame 2 warns. Write anyway?", "Frame Warnings"));
    // A write the user cancelled has nothing to report, so its outcome text is empty.
    EXPECT_EQ(writeOutcomeText(cancelled, 4, 232), "");

    ui.messages.clear();
    ASSERT_TRUE(writeToModule(ctx, doc, choice, kPath, dir.path(), before));
    ASSERT_GE(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].caption, "Frame Warnings");
    EXPECT_EQ(ui.messages[1].caption, "Write");
}

struct OutcomeCase {
    WriteOutcome outcome;
    int channel;
    std::string text;
};

TEST(WriteOutcomeText, SaysWhatTheModuleHoldsNow) {
    auto outcome = [](int option, bool stopped, bool basic, bool frames) {
        WriteOutcome o;
        o.confirmed = true;
        o.stopped = stopped;
        o.basicWanted = option != kOptionFrames;
        o.framesWanted = option != kOptionBasic;
        o.basicWritten = basic;
        o.framesWritten = frames;
        return o;
    };
    const std::string still = " The side was stopped for the write and is still stopped.";
    WriteOutcome unanswered = outcome(kOptionAll, false, false, false);
    unanswered.stopUnanswered = true;
    const OutcomeCase cases[] = {
        {outcome(kOptionAll, true, true, false), 232,
         "Slot 5, RS-232C side: basic parameters written, frame data not written." + still},
        {outcome(kOptionAll, true, false, false), 422,
         "Slot 5, RS-422 side: basic parameters not written, frame data not written." + still},
        {outcome(kOptionAll, true, true, true), 422,
         "Slot 5, RS-422 side: basic parameters written, frame data written." + still},
        {outcome(kOptionFrames, true, false, false), 232,
         "Slot 5, RS-232C side: frame data not written." + still},
        {outcome(kOptionBasic, true, true, false), 232,
         "Slot 5, RS-232C side: basic parameters written." + still},
        {outcome(kOptionAll, false, false, false), 232,
         "Slot 5, RS-232C side: nothing written (the module did not acknowledge the stop)."},
        {unanswered, 422,
         "Slot 5, RS-422 side: nothing written (the module did not acknowledge the stop). The "
         "side may have been stopped all the same."},
    };
    for (const OutcomeCase& c : cases) {
        EXPECT_EQ(writeOutcomeText(c.outcome, 5, c.channel), c.text);
    }
    EXPECT_TRUE(unanswered.sideMayBeStopped());
    EXPECT_FALSE(outcome(kOptionAll, false, false, false).sideMayBeStopped());
    EXPECT_TRUE(outcome(kOptionAll, true, true, true).complete());
    EXPECT_FALSE(outcome(kOptionAll, true, true, false).complete());
    EXPECT_TRUE(outcome(kOptionBasic, true, true, false).complete());
}

TEST_F(ReadWriteTest, WholeCommandHoldsTheLink) {
    doc.setChannel(232);
    ackEverything();
    bool refused = false;
    // Plays a menu command that arrives while the write is waiting. It has its own context but
    // shares the port and the busy flag, and that flag is what refuses it.
    ui.onServe = [&](int) {
        LinkContext fromWindow(port, clock, ui, busy);
        refused = !readFromModule(fromWindow, doc, TransferChoice{}, kPath);
    };
    TransferChoice choice{0, 232, kOptionBasic};
    ASSERT_TRUE(writeToModule(ctx, doc, choice, kPath, dir.path()));
    EXPECT_TRUE(refused);
    // The flag must be free again once the outer command returns, or no later command could start.
    EXPECT_FALSE(busy);
}

}  // namespace
}  // namespace tarn
