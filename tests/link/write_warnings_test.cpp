/*
 * Checks when writing frames must first be confirmed by the user, and with what words. Receive
 * frames are put into the working document, and writeWarningsQuestion() returns one question
 * listing all their warnings, or nothing if there are none or the transfer leaves the frames out.
 */
#include "link/write_warnings.h"

#include <gtest/gtest.h>

#include "editing/control_names.h"

namespace tarn {
namespace {

class WriteWarningsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetDocument(docs);
        copySavedToWorking(docs);
    }
    // Defines a receive frame, Tx/Rx value 2, with the header given in its text form. An empty
    // text leaves parseHeader() no codes to give.
    void receiveFrame(int index, const std::string& header) {
        RecordView r = docs.working.record(index);
        r.setName("R" + std::to_string(index));
        r.setTxRx(2);
        std::ranges::copy(parseHeader(header).bytes, r.header().begin());
    }

    Documents docs;
};

TEST_F(WriteWarningsTest, ListsEveryWarningWhenFramesAreWritten) {
    // Frame 3 has no header, and 4 and 9 share one. The pair gives a single warning, placed at the
    // later frame and naming the earlier.
    receiveFrame(3, "");
    receiveFrame(4, "[STX]");
    receiveFrame(9, "[STX]");
    for (int option : {kOptionFrames, kOptionAll}) {
        SCOPED_TRACE(option);
        TransferChoice choice;
        choice.option = option;
        const auto question = writeWarningsQuestion(docs.working, choice);
        ASSERT_TRUE(question.has_value());
        EXPECT_EQ(question->caption, "Frame Warnings");
        EXPECT_EQ(question->text,
                  "The frames to be written have warnings:\n"
                  "Frame 3: A receive frame with an empty header: the module cannot tell where "
                  "it begins.\n"
                  "Frame 9: Receive frame 4 has the same header: the module cannot tell the two "
                  "apart.\n"
                  "Write them anyway?");
    }
}

TEST_F(WriteWarningsTest, NoQuestionWithoutWarningsOrWithoutFrames) {
    TransferChoice frames;
    frames.option = kOptionFrames;
    // One receive frame with a header of its own is no reason to ask.
    receiveFrame(4, "[STX]");
    EXPECT_FALSE(writeWarningsQuestion(docs.working, frames).has_value());

    receiveFrame(3, "");
    TransferChoice basic;
    basic.option = kOptionBasic;
    EXPECT_FALSE(writeWarningsQuestion(docs.working, basic).has_value());
    EXPECT_TRUE(writeWarningsQuestion(docs.working, frames).has_value());
}

}  // namespace
}  // namespace tarn
