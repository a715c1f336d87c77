// The Read/Write/Verify window ("COMMREAD") and the Run/Stop window ("COMMOCHANGE") against a
// scripted module: what they show at opening, what they store in their remembered choice,
// and the exchanges their buttons run.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "link/link_codec.h"
#include "link/link_fixture.h"
#include "link/read_write_dialog.h"
#include "link/run_stop_dialog.h"
#include "link/transfer_choice.h"
#include "support/frame_fixtures.h"
#include "support/modal_dialogs.h"
#include "ui_COMMOCHANGE.h"
#include "ui_COMMREAD.h"

namespace tarn::test {
namespace {

// Fixture for the transfer window. The document, the remembered choice and the basic bytes live
// here, and each window gets pointers to them, so a test sees at once what a click changed.
// Windows are locals of the test body and so die before the members they point into.
struct OnlineWindow : LinkFixture {
    QTemporaryDir dir;
    FrameDocument doc;
    TransferChoice choice;
    int documentReads = 0;
    // Thirty bytes, the size of a document's basic block: one test compares the two ranges whole
    // and another copies the block over this vector, so the lengths have to agree.
    std::vector<std::uint8_t> basic = std::vector<std::uint8_t>(30, 0x21);

    // Runs the exchange directly on the scripted context and hands back its result. Nothing is
    // deferred, so a test can check port and messages on the line after the click.
    LinkRunner runner() {
        return [this](const Exchange& exchange) { return exchange(ctx); };
    }
    // Builds the window without showing it. It has no parent widget, so the returned pointer is
    // its sole owner. Tests set `choice` and the document's channel before calling this, because
    // the controls are filled in at opening.
    std::unique_ptr<ReadWriteDialog> transfer(TransferVariant variant) {
        TransferWindowSetup setup;
        setup.variant = variant;
        setup.choice = &choice;
        setup.working = &doc;
        setup.path = "/home/user/line.frm";
        setup.caption = transferButtonText(variant) + " (/home/user/line.frm)";
        setup.directory = dir.path();
        setup.run = runner();
        setup.documentRead = [this] { ++documentReads; };
        return std::make_unique<ReadWriteDialog>(nullptr, std::move(setup));
    }
    // The module answers reads from `basic` and from the image of `source`, acknowledges the
    // rest.
    void serveModule(FrameDocument source) {
        // Both the image and the count of bytes served are shared pointers: they must outlive this
        // call, and every copy of the responder has to advance the same count.
        auto image = std::make_shared<std::vector<std::uint8_t>>(imageOf(source));
        auto served = std::make_shared<std::size_t>(0);
        port.responder = [this, image, served](const std::vector<std::uint8_t>& frame) {
            // Drops the leading STX and the last three characters, two of checksum and the ETX.
            // The frame STX z30301 71 ETX leaves z30301.
            const std::string body(frame.begin() + 1, frame.end() - 3);
            // The second character is the command: 4 reads, while 1 stops, 2 writes and 3 starts a
            // side. Only a read needs data back.
            if (body[1] != '4') {
                return std::optional<Reply>(Reply{{2, ack("z7A")}});
            }
            const std::string area = body.substr(4, 2);
            // Areas 11 and 33 are the basic parameters of the RS-232C and the RS-422 side. `basic`
            // is looked up when the request arrives, so a test may still change it after calling
            // serveModule.
            if (area == "11" || area == "33") {
                return std::optional<Reply>(Reply{{2, dataResponseText(false, 0, basic)}});
            }
            // The count never passes the image size, so the unsigned subtraction cannot wrap. Once
            // the image is used up, further reads get an empty response. The count is not set
            // back, so one call to serveModule serves one complete read of the frames.
            const std::size_t n = std::min<std::size_t>(60, image->size() - *served);
            std::span<const std::uint8_t> data(image->data() + *served, n);
            *served += n;
            // The flag says whether more follows, judged after the count has moved on. An image of
            // 100 bytes goes out as 60 bytes with the flag set, then 40 with it clear, which ends
            // the reader's loop.
            return std::optional<Reply>(
                Reply{{2, dataResponseText(*served < image->size(), 0, data)}});
        };
    }
    // Shortens each request sent to its command and the field at characters 4 and 5, so a test can
    // compare the order of a whole exchange. z10901 becomes z1:01.
    std::vector<std::string> areas() const {
        std::vector<std::string> out;
        for (const auto& b : port.bodies()) {
            out.push_back(b.substr(0, 2) + ":" + b.substr(4, 2));  // a stop: its side field
        }
        return out;
    }
};

TEST_F(OnlineWindow, ReadOpensOnItsRecordWithTheSlotListFocused) {
    // Slot, side, option. All three differ from what a fresh run/stop window shows or from the
    // first entry, so a window that ignored its record would fail here.
    choice = {17, 422, kOptionFrames};
    auto d = transfer(TransferVariant::Read);
    EXPECT_EQ(d->objectName(), "COMMREAD");
    EXPECT_EQ(d->windowTitle(), "Read (/home/user/line.frm)");
    EXPECT_EQ(d->form().okButton->text(), "Read");
    EXPECT_EQ(d->form().cancelButton->text(), "Cancel");
    ASSERT_EQ(d->form().slotList->count(), 56);
    EXPECT_EQ(d->form().slotList->itemText(0), "SLOT 0");
    EXPECT_EQ(d->form().slotList->itemText(55), "SLOT 55");
    EXPECT_EQ(d->form().slotList->currentIndex(), 17);
    // focusWidget() names the child that would have the focus in this window, so the check holds
    // although the window was never shown.
    EXPECT_EQ(d->focusWidget(), d->form().slotList);
    EXPECT_TRUE(d->form().typeGroup->isEnabled());
    EXPECT_TRUE(d->form().rs422Radio->isChecked());
    EXPECT_FALSE(d->form().rs232Radio->isChecked());
    EXPECT_TRUE(d->form().framesRadio->isChecked());
    EXPECT_EQ(d->form().typeGroup->title(), "Type");
    EXPECT_EQ(d->form().optionGroup->title(), "Option");
    EXPECT_EQ(d->form().rs232Radio->text(), "RS 232C");
    EXPECT_EQ(d->form().basicRadio->text(), "Basic Parameters");
    EXPECT_FALSE(d->form().outcomeLabel->isVisible());

    // An option other than 1 or 2 checks "All".
    choice = {0, 232, 0};
    EXPECT_TRUE(transfer(TransferVariant::Read)->form().allRadio->isChecked());
}

TEST_F(OnlineWindow, WriteAndVerifyShowTheDocumentsSideGreyed) {
    // The record says RS-232C and the document RS-422. The document must win, since a write or a
    // verify concerns the side the file was made for.
    choice = {3, 232, kOptionBasic};
    doc.setChannel(422);
    for (TransferVariant v : {TransferVariant::Write, TransferVariant::Verify}) {
        auto d = transfer(v);
        EXPECT_EQ(d->form().okButton->text(), transferButtonText(v));
        EXPECT_TRUE(d->form().rs422Radio->isChecked());
        EXPECT_FALSE(d->form().rs232Radio->isChecked());
        EXPECT_FALSE(d->form().typeGroup->isEnabled());
        EXPECT_FALSE(d->form().rs232Radio->isEnabled());
        EXPECT_TRUE(d->form().basicRadio->isChecked());
    }
    EXPECT_EQ(transferButtonText(TransferVariant::Write), "Write");
    EXPECT_EQ(transferButtonText(TransferVariant::Verify), "Verify");
}

TEST_F(OnlineWindow, ReadAllShowsTwoCompletedAndTheMainWindowFollows) {
    FrameDocument source;
    defineFrame(source, 5, {3});
    serveModule(source);
    auto d = transfer(TransferVariant::Read);
    d->show();
    d->form().slotList->setCurrentIndex(2);
    d->form().rs422Radio->click();
    d->form().allRadio->click();
    d->form().okButton->click();
    EXPECT_EQ(choice.slot, 2);
    EXPECT_EQ(choice.channel, 422);
    EXPECT_EQ(choice.option, kOptionAll);
    // One request for the basic parameters, then two for the frames: the image of a document with
    // one defined frame is longer than the 60 bytes of one response. Areas 33 and 44 show that the
    // clicked side was used.
    EXPECT_EQ(areas(), (std::vector<std::string>{"z4:33", "z4:44", "z4:44"}));
    // The question comes first. No answer was scripted, and the recording Ui then lets the
    // exchange go ahead.
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[0].text,
              "Read basic parameters and frame data in link2 into file[/home/user/line.frm]?\nThe "
              "RS-422 side of slot 2 is read; it is not stopped for the read.");
    EXPECT_EQ(ui.messages[1], infoBox("Completed.", "Receive Basic Parameters"));
    EXPECT_EQ(ui.messages[2], infoBox("Completed.", "Receive Frame Data"));
    EXPECT_EQ(doc.channel(), 422);
    EXPECT_EQ(doc.record(0).name(), "F5");
    // One notice for the whole read, not one for each of its two parts.
    EXPECT_EQ(documentReads, 1);
    EXPECT_TRUE(d->documentChanged());
    EXPECT_TRUE(d->isVisible());  // it stays open for further commands
}

// Basic parameters that arrived before the frame data failed are shown at once, with their
// side, so that the next copy of the window into the working copy keeps them.
TEST_F(OnlineWindow, FrameFailureAfterTheBasicParametersStillShowsThem) {
    doc.setChannel(232);
    // Answers are used up in order: the basic parameters arrive complete in one response, then the
    // request for frame data is refused.
    port.answer(dataResponseText(false, 0, basic));
    port.answer(nak("DCxx"));
    choice = {0, 422, kOptionAll};
    auto d = transfer(TransferVariant::Read);
    d->form().okButton->click();
    EXPECT_EQ(documentReads, 1);
    EXPECT_TRUE(d->documentChanged());
    // The document began on the RS-232C side, so this shows that the side is taken over together
    // with the basic parameters, even though the frames failed.
    EXPECT_EQ(doc.channel(), 422);
    EXPECT_TRUE(std::ranges::equal(doc.basicBlock(), basic));
    EXPECT_EQ(ui.messages.back(), infoBox("Invalid Slot Number!", "Response NAK"));

    // A read that brings nothing leaves the main window alone.
    port.answer(nak("DCxx"));
    // The refusal now meets the first request, so nothing is stored and the count stays at 1.
    d->form().okButton->click();
    EXPECT_EQ(documentReads, 1);
}

TEST_F(OnlineWindow, ReadingFramesFromTheRs422SideReadsArea44) {
    serveModule(FrameDocument());
    doc.setChannel(232);
    choice = {1, 422, kOptionFrames};
    auto d = transfer(TransferVariant::Read);
    d->form().okButton->click();
    EXPECT_EQ(areas(), (std::vector<std::string>{"z4:44"}));
    EXPECT_EQ(doc.channel(), 422);
}

TEST_F(OnlineWindow, WriteGoesToTheDocumentsSideAndSaysWhatTheModuleHolds) {
    doc = FrameDocument();
    defineFrame(doc, 5, {3});
    doc.setChannel(422);
    ackEverything();
    choice = {9, 232, kOptionAll};
    auto d = transfer(TransferVariant::Write);
    d->show();
    d->form().okButton->click();
    // The stop has to come before the first block. In the requests after it, 33 is the basic block
    // and 44 the frame data, which needs two blocks here.
    EXPECT_EQ(areas(), (std::vector<std::string>{"z1:01", "z2:33", "z2:44", "z2:44"}));
    // Command 1, slot 09, side 01 for RS-422. The record asked for RS-232C, but the document's
    // side is the one stopped.
    EXPECT_EQ(port.bodies()[0], "z10901");
    EXPECT_EQ(choice.channel, 422);
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[0].text,
              "Write basic parameters and frame data in file[/home/user/line.frm] into link9 ?\n"
              "The RS-422 side of slot 9 is stopped first and stays stopped afterwards.");
    EXPECT_EQ(ui.messages[2], infoBox("Completed.", "Transfer Frame Data"));
    EXPECT_TRUE(d->form().outcomeLabel->isVisible());
    EXPECT_EQ(d->form().outcomeLabel->text(),
              "Slot 9, RS-422 side: basic parameters written, frame data written. The side was "
              "stopped for the write and is still stopped. Start it with Change Run/Stop.");
    EXPECT_EQ(documentReads, 0);
    EXPECT_TRUE(d->isVisible());
}

TEST_F(OnlineWindow, StopTimeOutBeforeAWriteWritesNothing) {
    doc.setChannel(232);
    port.answerNothing();
    choice = {0, 232, kOptionAll};
    auto d = transfer(TransferVariant::Write);
    d->form().okButton->click();
    // The stop is the only request: without its acknowledgement no block may go out.
    EXPECT_EQ(port.bodies(), std::vector<std::string>{"z10000"});
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1], infoBox(test::timeOutText("", "Time Out Error"), "No Response"));
    EXPECT_FALSE(QFile::exists(dir.filePath("frame.dwn")));
    // The module may have stopped the side after all, had its answer come late.
    EXPECT_EQ(d->form().outcomeLabel->text(),
              "Slot 0, RS-232C side: nothing written (the module did not acknowledge the stop). "
              "The side may have been stopped all the same. Start it with Change Run/Stop.");
}

TEST_F(OnlineWindow, FailedResponseFrameCheckStopsTheFramesAfterTheBasicParameters) {
    doc = FrameDocument();
    defineFrame(doc, 0, {1});
    // No frame has this name. The check on it comes after the stop and the basic parameters, so
    // those two requests still go out and only the frame data is held back.
    doc.record(0).setResponseName("missing");
    doc.setChannel(232);
    ackEverything();
    choice = {4, 232, kOptionAll};
    auto d = transfer(TransferVariant::Write);
    d->form().okButton->click();
    EXPECT_EQ(areas(), (std::vector<std::string>{"z1:00", "z2:11"}));
    EXPECT_EQ(port.bodies()[0], "z10400");
    EXPECT_EQ(ui.messages.back().text,
              "Frame for immediate reponse frame is not defined.\nFrame 0 \"F0\" names "
              "\"missing\" as its immediate response, and no frame has that name.");
    EXPECT_EQ(d->form().outcomeLabel->text(),
              "Slot 4, RS-232C side: basic parameters written, frame data not written. The side "
              "was stopped for the write and is still stopped. Start it with Change Run/Stop.");

    // Cancel in the question sends nothing and leaves the line as the last write left it.
    const std::size_t sent = port.written.size();
    // The scripted answer is for the question that precedes the stop, so not even a stop frame may
    // be sent.
    ui.answers = {Answer::Cancel};
    d->form().okButton->click();
    EXPECT_EQ(port.written.size(), sent);
    EXPECT_NE(d->form().outcomeLabel->text().indexOf("Slot 4"), -1);
}

TEST_F(OnlineWindow, VerifyReportsInWordsAndLeavesTheDocument) {
    doc = FrameDocument();
    defineFrame(doc, 2, {0});
    doc.setChannel(232);
    FrameDocument module = doc;
    module.record(2).slot(0).setText("other");
    serveModule(module);
    // Makes the basic parameters equal, leaving the changed text in frame 2 as the single
    // difference to report. This works after serveModule because the responder reads `basic`
    // afresh.
    std::copy(doc.basicBlock().begin(), doc.basicBlock().end(), basic.begin());
    const FrameDocument before = doc;
    choice = {1, 422, kOptionAll};
    auto d = transfer(TransferVariant::Verify);
    d->form().okButton->click();
    EXPECT_EQ(doc, before);
    EXPECT_EQ(choice.channel, 232);
    // The report is the only message: unlike read and write, a verify asks no question first.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Verify");
    EXPECT_EQ(ui.messages[0].icon, Icon::Warning);
    // rfind with position 0 tests for a prefix, so the wording after it is left open. Segments are
    // counted from 1 in the report: slot(0) was changed and segment 1 is named.
    EXPECT_EQ(ui.messages[0].text.rfind("The module differs from the file:\nFrame 2 \"F2\": "
                                        "segment 1 differs",
                                        0),
              0u)
        << ui.messages[0].text;
    EXPECT_EQ(documentReads, 0);
}

TEST_F(OnlineWindow, CancelAndEscapeClose) {
    auto d = transfer(TransferVariant::Read);
    d->show();
    d->form().cancelButton->click();
    EXPECT_FALSE(d->isVisible());
    // Closing only hides the window, so the same object can be shown again for the Escape key.
    d->show();
    QTest::keyClick(d.get(), Qt::Key_Escape);
    EXPECT_FALSE(d->isVisible());
    EXPECT_TRUE(port.written.empty());
}

// The slot is kept in two places, the window's own choice and a SharedSlot passed in separately.
// Both outlive the windows, which is how a later window finds the last values.
struct RunStopWindow : LinkFixture {
    RunStopChoice choice;
    SharedSlot slot;
    LinkRunner runner() {
        return [this](const Exchange& exchange) { return exchange(ctx); };
    }
};

TEST_F(RunStopWindow, RunSlot3OnTheRs422Side) {
    RunStopDialog d(nullptr, choice, slot, runner());
    EXPECT_EQ(d.objectName(), "COMMOCHANGE");
    EXPECT_EQ(d.windowTitle(), "Change Run/Stop");
    ASSERT_EQ(d.form().slotList->count(), 56);
    EXPECT_EQ(d.form().slotList->currentIndex(), 0);
    EXPECT_TRUE(d.form().rs232Radio->isChecked());
    EXPECT_EQ(d.form().rs232Radio->text(), "RS_232C");
    EXPECT_EQ(d.form().rs422Radio->text(), "RS_422");
    EXPECT_TRUE(d.form().runButton->isDefault());
    d.show();
    d.form().slotList->setCurrentIndex(3);
    d.form().rs422Radio->click();
    port.answer(ack("z7A"));
    d.form().runButton->click();
    // The checksum is the low byte of the sum of the body's characters: z30301 adds up to 171 hex,
    // which leaves 71.
    EXPECT_EQ(port.writtenText(), "\x02z3030171\x03");
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, "Do you start the communication with rs422 port in link 3?");
    EXPECT_EQ(ui.messages[1], infoBox("OK !!", "Start"));
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(choice.slot, 3);
    EXPECT_EQ(choice.channel, 422);
}

TEST_F(RunStopWindow, EnterRunsStopStopsAndCancelSendsNothing) {
    RunStopDialog d(nullptr, choice, slot, runner());
    d.show();
    port.answer(ack("z7A"));
    // The key goes to the slot list, not to a button. The list lets Enter through to the window,
    // whose default button is Run.
    QTest::keyClick(d.form().slotList, Qt::Key_Return);
    EXPECT_EQ(port.bodies(), std::vector<std::string>{"z30000"});
    EXPECT_TRUE(d.isVisible());

    port.answer(nak("4Bxx"));
    d.form().stopButton->click();
    EXPECT_EQ(port.bodies().back(), "z10000");
    EXPECT_EQ(ui.messages.back(), infoBox("Tarn is not in online mode!", "Response NAK"));

    const std::size_t sent = port.written.size();
    // One Cancel for each of the two questions below.
    ui.answers = {Answer::Cancel, Answer::Cancel};
    d.form().runButton->click();
    d.form().stopButton->click();
    EXPECT_EQ(port.written.size(), sent);

    d.form().closeButton->click();
    EXPECT_FALSE(d.isVisible());
}

TEST_F(RunStopWindow, ReopeningShowsTheLastRunOrStop) {
    {
        RunStopDialog d(nullptr, choice, slot, runner());
        d.form().slotList->setCurrentIndex(41);
        d.form().rs422Radio->click();
        // The question is declined, yet slot and side are remembered: they are stored whatever the
        // answer. The enclosing block destroys this window first, so the next one can learn them
        // only from `choice` and `slot`.
        ui.answers = {Answer::Cancel};
        d.form().stopButton->click();
    }
    EXPECT_EQ(choice.slot, 41);
    EXPECT_EQ(slot.slot, 41);
    EXPECT_EQ(choice.channel, 422);
    RunStopDialog again(nullptr, choice, slot, runner());
    EXPECT_EQ(again.form().slotList->currentIndex(), 41);
    EXPECT_TRUE(again.form().rs422Radio->isChecked());
}

TEST_F(OnlineWindow, NothingIsCutOff) {
    doc.setChannel(422);
    auto d = transfer(TransferVariant::Write);
    // Layouts give the widgets their real sizes when the window is shown, so the check for clipped
    // text has to follow show().
    d->show();
    expectNothingClipped(*d);
    RunStopChoice rs;
    SharedSlot shared;
    RunStopDialog r(nullptr, rs, shared, runner());
    r.show();
    expectNothingClipped(r);
}

}  // namespace
}  // namespace tarn::test
