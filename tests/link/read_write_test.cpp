#include "link/read_write.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "link/frame_fixtures.h"
#include "link/link_codec.h"
#include "link/link_fixture.h"
#include "state/transfer_choice.h"

namespace tarn {
namespace {

using test::ack;
using test::dataResponseText;
using test::nak;

const std::string kPath = "/home/user/line.frm";

struct ReadWriteTest : test::LinkFixture {
    QTemporaryDir dir;
    FrameDocument doc = test::filledDocument();
    std::vector<std::uint8_t> basic = std::vector<std::uint8_t>(30, 0x5A);

    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Answers block reads: basic parameters from `basic`, frame data from `image`.
    void serveReads(std::vector<std::uint8_t> image) {
        auto served = std::make_shared<std::size_t>(0);
        port.responder = [=, this](const std::vector<std::uint8_t>& frame) {
            const std::string body(frame.begin() + 1, frame.end() - 3);
            if (body[0] == 'z' && body[1] == '1') {
                return std::optional<test::Reply>(test::Reply{{2, ack("z7A")}});
            }
            const std::string area = body.substr(4, 2);
            if (area == "11" || area == "33") {
                return std::optional<test::Reply>(
                    test::Reply{{2, dataResponseText(false, 0, basic)}});
            }
            const std::size_t n = std::min<std::size_t>(60, image.size() - *served);
            std::span<const std::uint8_t> data(image.data() + *served, n);
            *served += n;
            return std::optional<test::Reply>(
                test::Reply{{2, dataResponseText(*served < image.size(), 0, data)}});
        };
    }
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
    std::string read;
    std::string write;
};

class Questions : public ReadWriteTest, public ::testing::WithParamInterface<QuestionCase> {};

TEST_P(Questions, TextsForEachOption) {
    ui.answers = {Answer::Cancel, Answer::Cancel};
    TransferChoice choice{7, 232, GetParam().option};
    EXPECT_FALSE(readFromModule(ctx, doc, choice, kPath));
    EXPECT_FALSE(writeToModule(ctx, doc, choice, kPath, dir.path()));
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0], question(GetParam().read, "Read"));
    EXPECT_EQ(ui.messages[1], question(GetParam().write, "Write"));
    EXPECT_TRUE(port.written.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Options, Questions,
    ::testing::Values(
        QuestionCase{1, "Read basic parameters in link7 into file[/home/user/line.frm]?",
                     "Write basic parameters in file[/home/user/line.frm] into link7 ?"},
        QuestionCase{2, "Read frame data in link7 into file[/home/user/line.frm]?",
                     "Write frame data in file[/home/user/line.frm] into link7 ?"},
        QuestionCase{3,
                     "Read basic parameters and frame data in link7 into "
                     "file[/home/user/line.frm]?",
                     "Write basic parameters and frame data in file[/home/user/line.frm] "
                     "into link7 ?"},
        QuestionCase{0,
                     "Read basic parameters and frame data in link7 into "
                     "file[/home/user/line.frm]?",
                     "Write basic parameters and frame data in file[/home/user/line.frm] "
                     "into link7 ?"}));

TEST_F(ReadWriteTest, ReadAllFromTheRs422Side) {
    FrameDocument source;
    serveReads(test::smallImage(&source));
    TransferChoice choice{2, 422, kOptionAll};
    ASSERT_TRUE(readFromModule(ctx, doc, choice, kPath));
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
    EXPECT_EQ(areas(), (std::vector<std::string>{"z4:44", "z4:44"}));
    EXPECT_EQ(doc.channel(), 422);
    EXPECT_EQ(ui.messages.back(), infoBox("Completed.", "Receive Frame Data"));
}

TEST_F(ReadWriteTest, FailedFrameReadKeepsTheBasicParametersButNotTheChannel) {
    port.answer(dataResponseText(false, 0, basic));
    port.answer(nak("DCxx"));
    const std::uint16_t channelBefore = doc.channel();
    const FrameDocument before = doc;
    TransferChoice choice{0, 232, kOptionAll};
    EXPECT_FALSE(readFromModule(ctx, doc, choice, kPath));
    EXPECT_TRUE(std::ranges::equal(doc.basicBlock(), basic));
    EXPECT_EQ(doc.channel(), channelBefore);
    EXPECT_TRUE(
        std::equal(doc.image().begin() + 32, doc.image().end(), before.image().begin() + 32));
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[2], infoBox("Invalid Slot Number!", "Response NAK"));
}

TEST_F(ReadWriteTest, FailedBasicReadSkipsTheFrames) {
    port.answerNothing();
    TransferChoice choice{0, 232, kOptionAll};
    EXPECT_FALSE(readFromModule(ctx, doc, choice, kPath));
    EXPECT_EQ(port.bodies().size(), 1u);
}

TEST_F(ReadWriteTest, WriteGoesToTheDocumentsSideAfterStoppingIt) {
    doc = FrameDocument();
    test::defineFrame(doc, 5, {3});
    doc.setChannel(422);
    ackEverything();
    TransferChoice choice{9, 232, kOptionAll};
    ASSERT_TRUE(writeToModule(ctx, doc, choice, kPath, dir.path()));
    EXPECT_EQ(choice.channel, 422);
    const auto bodies = port.bodies();
    ASSERT_EQ(bodies.size(), 4u);
    EXPECT_EQ(bodies[0], "z10901");
    EXPECT_EQ(bodies[1].substr(0, 8), "z2093300");
    EXPECT_EQ(bodies[2].substr(0, 8), "z2094411");
    EXPECT_EQ(bodies[3].substr(0, 8), "z2094400");
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[1], infoBox("Completed.", "Transfer Basic Parameters"));
    EXPECT_EQ(ui.messages[2], infoBox("Completed.", "Transfer Frame Data"));
    EXPECT_EQ(ui.rates, (std::vector<int>{100, 53, 101}));
    EXPECT_TRUE(QFile::exists(dir.filePath("frame.dwn")));
    EXPECT_EQ(doc.imageLength(), 112);  // the layout pass ran on the working copy
}

TEST_F(ReadWriteTest, StopTimeOutBeforeAWriteWritesNothing) {
    doc.setChannel(422);
    port.answerNothing();
    TransferChoice choice{0, 232, kOptionAll};
    EXPECT_FALSE(writeToModule(ctx, doc, choice, kPath, dir.path()));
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
    EXPECT_FALSE(writeToModule(ctx, doc, choice, kPath, dir.path()));
    const auto bodies = port.bodies();
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[1].substr(0, 6), "z20011");
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[1], infoBox("Completed.", "Transfer Basic Parameters"));
    EXPECT_EQ(ui.messages[2].text, "Frame for immediate reponse frame is not defined.");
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
    EXPECT_EQ(bodies[1], blockWriteBody('2', 0, "11", false, 0, b));
}

TEST_F(ReadWriteTest, WholeCommandHoldsTheLink) {
    doc.setChannel(232);
    ackEverything();
    bool refused = false;
    ui.onServe = [&](int) {
        LinkContext fromWindow(port, clock, ui, busy);
        refused = !readFromModule(fromWindow, doc, TransferChoice{}, kPath);
    };
    TransferChoice choice{0, 232, kOptionBasic};
    ASSERT_TRUE(writeToModule(ctx, doc, choice, kPath, dir.path()));
    EXPECT_TRUE(refused);
    EXPECT_FALSE(busy);
}

}  // namespace
}  // namespace tarn
