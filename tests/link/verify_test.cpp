// Verify: the comparison in words, and the exchange that reads the module into scratch
// documents.

#include "link/verify.h"

#include <gtest/gtest.h>

#include "document/frame_unpack.h"
#include "editing/frame_compare.h"
#include "link/link_fixture.h"
#include "link/transfer_choice.h"
#include "support/frame_fixtures.h"

namespace tarn {
namespace {

using test::ack;
using test::dataResponseText;
using test::nak;

// The common starting point of the comparisons. The expected texts below quote these values as the
// file's side, so a change here must be carried into them.
FrameDocument basicDocument() {
    FrameDocument doc;
    doc.setChannel(232);
    doc.setStation(1);
    doc.setMonitorEntry(0);
    doc.setLineType(2);
    doc.setSerialSettings(0x15);  // 9600, 8 data bits, no parity, 1 stop bit
    doc.setInitCommand("ATZ");
    return doc;
}

// One change made to the module's document and the lines it must produce; no lines means the two
// compare as equal. The label goes into the failure trace, and the change is a plain function
// pointer, so its lambda cannot capture anything.
struct BasicCase {
    const char* what;
    void (*change)(FrameDocument&);
    std::vector<std::string> lines;
};

TEST(CompareBasicParameters, NamesEachParameterInTheFilesWords) {
    // One serial word can give several lines: 0x36 against 0x15 changes baud rate and parity, and
    // each is named. When the word has no match in the lists, as with 0x55, the whole word is
    // shown in hex instead. The init command is compared beyond its text too: ATZ fills bytes 0 to
    // 2, so an x in byte 10 leaves the text equal and still counts as a difference.
    const BasicCase cases[] = {
        {"same", [](FrameDocument&) {}, {}},
        {"station",
         [](FrameDocument& d) { d.setStation(3); },
         {"Basic parameter Station differs (file 01, module 03)"}},
        {"type",
         [](FrameDocument& d) { d.setLineType(3); },
         {"Basic parameter Type differs (file Dial-Up Modem, module Dedicated Modem)"}},
        {"baud and parity",
         [](FrameDocument& d) { d.setSerialSettings(0x36); },
         {"Basic parameter Baud Rate differs (file 9600, module 19200)",
          "Basic parameter Parity differs (file None, module Odd)"}},
        {"serial word the lists cannot tell",
         [](FrameDocument& d) { d.setSerialSettings(0x55); },
         {"Basic parameter serial settings word differs (file 0x0015, module 0x0055)"}},
        {"init command",
         [](FrameDocument& d) { d.setInitCommand("ATDT1"); },
         {"Basic parameter Init Command differs (file \"ATZ\", module \"ATDT1\")"}},
        {"bytes after the init command",
         [](FrameDocument& d) { d.initCommandBytes()[10] = 'x'; },
         {"Basic parameter Init Command differs in the bytes after its text \"ATZ\""}},
        {"monitor entry",
         [](FrameDocument& d) { d.setMonitorEntry(1); },
         {"Basic parameter Monitor Entry differs (file 4x32, module 16x20)"}},
    };
    for (const BasicCase& c : cases) {
        SCOPED_TRACE(c.what);
        FrameDocument module = basicDocument();
        // The file's channel is 232 here, and still no case expects a line about it: the side is
        // not part of the comparison.
        module.setChannel(0);  // a scratch document read from the module has no side of its own
        c.change(module);
        // The file goes first and the module second; swapping them would swap the two values in
        // each text.
        EXPECT_EQ(differenceTexts(compareBasicParameters(basicDocument(), module)), c.lines);
    }
}

// Both sides of a frame comparison, each the image of its document unpacked.
struct Images {
    FrameDocument file;
    FrameDocument module;

    // Packs both documents and unpacks them again, so the comparison works on what survives the
    // trip through an image. It packs copies, which leaves file and module free to be reused by
    // the next comparison.
    std::vector<std::string> compare() {
        FrameDocument fileCopy = file;
        FrameDocument moduleCopy = module;
        // Taken from the file before packing, because an unpacked image lists its frames by entry.
        // With frames 2 and 5 defined, entries 0 and 1 are reported under the numbers 2 and 5.
        const std::vector<int> numbers = definedFrameNumbers(file);
        FrameDocument a;
        FrameDocument b;
        EXPECT_TRUE(unpackFrameData(a, test::imageOf(fileCopy)));
        EXPECT_TRUE(unpackFrameData(b, test::imageOf(moduleCopy)));
        return differenceTexts(compareFrameData(a, b, numbers));
    }
};

TEST(CompareFrameData, NamesTheFrameByTheFilesNumberAndTheField) {
    // The equal pair that the later blocks copy and then change in one place, so that each
    // expected text has a single cause.
    Images same;
    test::defineFrame(same.file, 2, {0});
    test::defineFrame(same.file, 5, {1, 3});
    same.module = same.file;
    EXPECT_EQ(same.compare(), std::vector<std::string>{});

    Images header = same;
    // The new header is STX (code 2), the letter A and the end mark that closes the list.
    header.module.record(5).header()[0] = 2;
    header.module.record(5).header()[1] = 'A';
    header.module.record(5).header()[2] = kListEnd;
    const std::vector<std::string> h = header.compare();
    ASSERT_EQ(h.size(), 1u);
    // A find from the back that may only match at position 0 is a test for the beginning of the
    // text. The file's own header text is left open.
    EXPECT_EQ(h[0].rfind("Frame 5 \"F5\": header differs (file ", 0), 0u) << h[0];
    EXPECT_NE(h[0].find("module [STX][A])"), std::string::npos) << h[0];

    Images segment = same;
    // Slots count from 0 and the texts count segments from 1, so slot 3 is reported as segment 4.
    segment.module.record(5).slot(3).setText("other");
    EXPECT_EQ(segment.compare(),
              std::vector<std::string>{"Frame 5 \"F5\": segment 4 differs (file constant (ASCII) "
                                       "\"seg3\", module constant (ASCII) \"other\")"});

    Images txRx = same;
    // Both sides are set, so the expected words Send and Receive do not depend on what defineFrame
    // chose.
    txRx.module.record(2).setTxRx(2);
    txRx.file.record(2).setTxRx(1);
    EXPECT_EQ(txRx.compare(), std::vector<std::string>{
                                  "Frame 2 \"F2\": Tx/Rx differs (file Send, module Receive)"});

    Images bcc = same;
    // When the rules themselves differ, one line names the two rules and no other BCC line
    // follows.
    bcc.file.record(2).bcc().setRule(1);
    bcc.module.record(2).bcc().setRule(8);
    EXPECT_EQ(bcc.compare(),
              std::vector<std::string>{
                  "Frame 2 \"F2\": BCC differs (file Default, module 2'S COMPLEMENT)"});

    // The other settings field by field, once the rules agree.
    Images bccFields = same;
    // With equal rules the data type and the mask are compared one by one. Mask operation and
    // value form one text, so equal values of FF with different operations still give a line: &ff
    // against |ff.
    bccFields.file.record(2).bcc().setRule(3);
    bccFields.module.record(2).bcc().setRule(3);
    bccFields.file.record(2).bcc().setDataType(1);
    bccFields.module.record(2).bcc().setDataType(2);
    bccFields.file.record(2).bcc().setMaskOp(1);
    bccFields.module.record(2).bcc().setMaskOp(2);
    bccFields.file.record(2).bcc().setMaskValue(0xFF);
    bccFields.module.record(2).bcc().setMaskValue(0xFF);
    EXPECT_EQ(bccFields.compare(), (std::vector<std::string>{
                                       "Frame 2 \"F2\": BCC data type differs (file ASCII, "
                                       "module Hex)",
                                       "Frame 2 \"F2\": BCC mask differs (file &ff, module |ff)"}));

    Images missing = same;
    // A frame without a name counts as undefined, so it is not packed into the module's image.
    missing.module.record(5).setName("");
    EXPECT_EQ(missing.compare(), std::vector<std::string>{"Frame 5 \"F5\": missing in the module"});

    Images extra = same;
    // The module's image now holds F2, F5 and F9 as entries 0, 1 and 2. The file has no number for
    // the last one, so the text gives its entry instead.
    test::defineFrame(extra.module, 9, {});
    EXPECT_EQ(extra.compare(), std::vector<std::string>{"The module holds a frame the file does "
                                                        "not: \"F9\" (entry 2 of its image)"});
}

// Runs verifyModule against a simulated module. Tests change moduleDoc to create differences, call
// serveModule to have it answer, and then verify doc against it.
struct VerifyTest : test::LinkFixture {
    FrameDocument doc;
    FrameDocument moduleDoc;  // what the module holds, as a document

    void SetUp() override {
        doc = basicDocument();
        test::defineFrame(doc, 3, {0, 2});
        test::defineFrame(doc, 7, {1});
        doc.setChannel(422);
        // Copied last, so both documents start out equal, channel included.
        moduleDoc = doc;
    }
    // The module answers block reads from `moduleDoc`.
    void serveModule() {
        // The offset into the image lives behind a shared pointer because it must survive from one
        // request to the next. It is never set back, so one serveModule call covers one full read
        // of the frames; a second read would get no bytes.
        auto served = std::make_shared<std::size_t>(0);
        port.responder = [this, served](const std::vector<std::uint8_t>& frame) {
            // Cuts off STX in front and the two check digits and ETX at the end. In the body
            // z40633 the slot is 06 and the area, at positions 4 and 5, is 33.
            const std::string body(frame.begin() + 1, frame.end() - 3);
            const std::string area = body.substr(4, 2);
            FrameDocument copy = moduleDoc;
            // Both of these areas are answered with the whole basic block in a single reply.
            // Requests for other areas take the next piece of the frame image.
            if (area == "11" || area == "33") {
                const auto b = copy.basicBlock();
                return std::optional<test::Reply>(
                    test::Reply{{2, dataResponseText(
                                        false, 0, std::vector<std::uint8_t>(b.begin(), b.end()))}});
            }
            const std::vector<std::uint8_t> image = test::imageOf(copy);
            // An image of 130 bytes would leave as 60, 60 and 10.
            const std::size_t n = std::min<std::size_t>(60, image.size() - *served);
            std::span<const std::uint8_t> data(image.data() + *served, n);
            *served += n;
            // The flag tells the reader that more follows. It is computed after the offset has
            // moved on, so it turns false with the reply that carries the last byte.
            return std::optional<test::Reply>(
                test::Reply{{2, dataResponseText(*served < image.size(), 0, data)}});
        };
    }
};

TEST_F(VerifyTest, ModuleThatHoldsTheDocumentIsTheSame) {
    serveModule();
    const FrameDocument before = doc;
    // The choice starts with 232 on purpose, while the document is set to 422; the verify must
    // replace it.
    TransferChoice choice{6, 232, kOptionAll};
    const VerifyReport report = verifyModule(ctx, doc, choice);
    EXPECT_EQ(report.result, VerifyResult::Same) << testing::PrintToString(differenceTexts(report.differences));
    EXPECT_EQ(choice.channel, 422);  // the document's side
    EXPECT_EQ(doc, before);          // not even the layout pass touched it
    std::vector<std::string> areas;
    for (const std::string& b : port.bodies()) {
        areas.push_back(b.substr(0, 6));
    }
    // The basic block is asked for first and the frames last, both from slot 6.
    EXPECT_EQ(areas.front(), "z40633");
    EXPECT_EQ(areas.back(), "z40644");
    EXPECT_EQ(verifyReportText(report), "The module holds what the file describes.");
    EXPECT_TRUE(ui.messages.empty());  // no "Completed." for a verify
}

TEST_F(VerifyTest, DifferencesAreNamedAndOnlyTheChosenPartIsRead) {
    // One difference in each part, so that a verify of one part would show up a leak from the
    // other.
    moduleDoc.record(7).slot(1).setText("changed");
    moduleDoc.setStation(9);
    serveModule();
    TransferChoice frames{0, 232, kOptionFrames};
    VerifyReport report = verifyModule(ctx, doc, frames);
    EXPECT_EQ(report.result, VerifyResult::Different);
    ASSERT_EQ(report.differences.size(), 1u);
    EXPECT_EQ(differenceText(report.differences[0]).rfind("Frame 7 \"F7\": segment 2 differs", 0), 0u);
    EXPECT_EQ(verifyReportText(report),
              "The module differs from the file:\n" + differenceText(report.differences[0]));
    // The station difference goes unreported because the basic block was never requested; area 44
    // is the frames.
    for (const std::string& b : port.bodies()) {
        EXPECT_EQ(b.substr(4, 2), "44");
    }

    // The same responder can go on serving here, since the basic block does not use the image
    // offset.
    TransferChoice basic{0, 232, kOptionBasic};
    report = verifyModule(ctx, doc, basic);
    EXPECT_EQ(differenceTexts(report.differences),
              std::vector<std::string>{"Basic parameter Station differs (file 01, module 09)"});
}

TEST_F(VerifyTest, FailedReadOrUnwritableDocumentFails) {
    port.answer(nak("DCxx"));
    TransferChoice choice{0, 232, kOptionAll};
    VerifyReport report = verifyModule(ctx, doc, choice);
    EXPECT_EQ(report.result, VerifyResult::Failed);
    // A failed verify has no report text of its own; the message box has already told the user.
    EXPECT_EQ(verifyReportText(report), "");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], infoBox("Invalid Slot Number!", "Response NAK"));

    // A document a Write would refuse is not compared: its message, and nothing is sent.
    ui.messages.clear();
    // The port still holds the request of the failed read, so the check is that this count does
    // not grow.
    const std::size_t sent = port.written.size();
    // The defined frames are F3 and F7, so this name leads nowhere.
    doc.record(3).setResponseName("missing");
    report = verifyModule(ctx, doc, choice);
    EXPECT_EQ(report.result, VerifyResult::Failed);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "Frame for immediate reponse frame is not defined.\nFrame 3 \"F3\" names "
              "\"missing\" as its immediate response, and no frame has that name.");
    EXPECT_EQ(port.written.size(), sent);
}

}  // namespace
}  // namespace tarn
