/*
 * Checks the short label texts that sum up one frame: direction, header, tail, the eight segments
 * and the BCC rule. The fixture edits record 4 of the working copy, and the tests read it back
 * through frameSummary, which builds the labels anew, or through showFrameSummary, which updates
 * labels that already exist. The two differ where the rule is unknown, as an existing BCC label is
 * then kept. The set-up resets the documents, copies them to the working side and then names the
 * record, in that order.
 */
#include "editing/frame_summary.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "editing/control_names.h"

namespace tarn {
namespace {

class FrameSummaryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetDocument(docs);
        copySavedToWorking(docs);
        rec().setName("FRAME");  // a defined frame: an undefined one reads as new
    }
    RecordView rec() { return docs.working.record(4); }
    ConstRecordView view() const { return docs.working.record(4); }
    // A shorter list must leave nothing of a longer one: the cut test sets eight names, then
    // [A][STX][B], and expects just those three. The flag picks the parser and has to match the
    // field.
    void setList(std::span<std::uint8_t, 8> field, const std::string& text, bool tail) {
        ByteList b = tail ? parseTail(text).bytes : parseHeader(text).bytes;
        std::ranges::copy(b, field.begin());
    }

    Documents docs;
};

TEST_F(FrameSummaryTest, NewRecord) {
    FrameSummary s = frameSummary(view());
    EXPECT_EQ(s.txRx, "Tx/Rx: Send");
    EXPECT_EQ(s.header, "Header:");
    for (int n = 1; n <= 8; ++n) {
        EXPECT_EQ(s.segments[n - 1], "SG" + std::to_string(n) + ": null");
    }
    EXPECT_EQ(s.tail, "Tailer:");
    EXPECT_EQ(s.bcc, "BCC: None");
}

// Delete (direction Send) and a Read (direction none) clear only the first byte of header and
// tail; whatever else the record still holds, an undefined record reads as a new one.
TEST_F(FrameSummaryTest, AnUndefinedRecordReadsAsNewWhateverItHolds) {
    // Read from the saved side, whose record 4 got no name; the working one did in SetUp.
    const FrameSummary fresh = frameSummary(docs.saved.record(4));
    for (std::uint16_t txRx : {1, 0}) {
        setList(rec().header(), "[STX][A]", false);
        setList(rec().tail(), "[ETX][CR][LF][BCC]", true);
        rec().slot(2).setKind(SegmentKind::ConstAscii);
        rec().bcc().setRule(5);
        clearRecord(rec(), txRx);
        rec().bcc().setRule(5);  // a damaged or stale rule counts no more than the rest
        EXPECT_EQ(frameSummary(view()), fresh) << txRx;
        // Starts from the template's texts, so a direction or segment label left unwritten would
        // show up as a difference.
        FrameSummary labels = templateFrameSummary();
        showFrameSummary(labels, view());
        EXPECT_EQ(labels, fresh) << txRx;
    }
    EXPECT_EQ(fresh.tail, "Tailer:");
    EXPECT_EQ(fresh.bcc, "BCC: None");
}

TEST_F(FrameSummaryTest, TemplateAndResetTexts) {
    FrameSummary t = templateFrameSummary();
    EXPECT_EQ(t.txRx, "Tx/Rx:  ");
    EXPECT_EQ(t.header, "Header: ");
    EXPECT_EQ(t.segments[0], "SG1:");
    EXPECT_EQ(t.segments[7], "SG8:");
    EXPECT_EQ(t.tail, "Tailer:");
    EXPECT_EQ(t.bcc, "BCC: ");
    // The reset text differs from the template's in its spaces: "Tx/Rx:" ends without one, the
    // template's with two.
    EXPECT_EQ(resetFrameSummary().txRx, "Tx/Rx:");
    EXPECT_EQ(resetFrameSummary().header, "Header: ");
}

TEST_F(FrameSummaryTest, Direction) {
    const std::pair<int, const char*> cases[] = {
        {0, "Tx/Rx: "}, {1, "Tx/Rx: Send"}, {2, "Tx/Rx: Receive"}, {9, "Tx/Rx: ?"}};
    for (auto [v, text] : cases) {
        rec().setTxRx(static_cast<std::uint16_t>(v));
        EXPECT_EQ(frameSummary(view()).txRx, text) << v;
    }
}

TEST_F(FrameSummaryTest, HeaderAndTailAreCutAfterSixteenCharacters) {
    // [STX][ETX][EOT] takes 15 characters, so the opening bracket of the next name is the
    // sixteenth and the last one shown.
    setList(rec().header(), "[STX][ETX][EOT][ACK][NAK][SOH][ENQ][BEL]", false);
    setList(rec().tail(), "[A][B][C][D][E][F][BCC]", true);
    FrameSummary s = frameSummary(view());
    EXPECT_EQ(s.header, "Header:[STX][ETX][EOT][");
    EXPECT_EQ(s.tail, "Tailer:[A][B][C][D][E][");
    setList(rec().header(), "[A][STX][B]", false);  // 11 characters: not cut
    EXPECT_EQ(frameSummary(view()).header, "Header:[A][STX][B]");
    // The A outside brackets gives no byte, so 15 characters remain and nothing is cut.
    setList(rec().header(), "[STX][ETX][EOT]A", false);
    EXPECT_EQ(frameSummary(view()).header, "Header:[STX][ETX][EOT]");
    setList(rec().header(), "[STX][ETX][EOT][A]", false);
    EXPECT_EQ(frameSummary(view()).header, "Header:[STX][ETX][EOT][");
    setList(rec().header(), "[STX][ETX][A][B]", false);  // exactly 16
    EXPECT_EQ(frameSummary(view()).header, "Header:[STX][ETX][A][B]");
}

TEST_F(FrameSummaryTest, SegmentKinds) {
    // Eight values for the eight slots, in order. Kinds 1 and 5 read as constants, 2 and 3 as
    // arrays; 4, 7 and 999 leave the text after the colon empty.
    const std::pair<int, const char*> cases[] = {
        {0, ": null"},  {1, ": constant"}, {5, ": constant"}, {2, ": array"},
        {3, ": array"}, {4, ": "},         {7, ": "},         {999, ": "}};
    int n = 0;
    for (auto [kind, text] : cases) {
        rec().slot(n).setKindValue(static_cast<std::uint16_t>(kind));
        ++n;
    }
    FrameSummary s = frameSummary(view());
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(s.segments[i], "SG" + std::to_string(i + 1) + cases[i].second);
    }
}

TEST_F(FrameSummaryTest, BccRuleOnlyWithMarker) {
    setList(rec().tail(), "[ETX][BCC]", true);
    const char* names[] = {"Default", "SUM 1", "SUM 2", "XOR 1",
                           "XOR 2",   "MUL 1", "MUL 2", "2'S COMPLEMENT"};
    for (int rule = 1; rule <= 8; ++rule) {
        rec().bcc().setRule(static_cast<std::uint8_t>(rule));
        EXPECT_EQ(frameSummary(view()).bcc, std::string("BCC: ") + names[rule - 1]);
    }
    // The rule stays stored, but without [BCC] in the tail it does not count.
    rec().bcc().setRule(3);
    setList(rec().tail(), "[ETX]", true);
    EXPECT_EQ(frameSummary(view()).bcc, "BCC: None");
}

TEST_F(FrameSummaryTest, UnknownRuleKeepsTheBccLabel) {
    setList(rec().tail(), "[ETX][BCC]", true);
    rec().bcc().setRule(2);
    FrameSummary labels = resetFrameSummary();
    showFrameSummary(labels, view());
    EXPECT_EQ(labels.bcc, "BCC: SUM 1");
    // Rule 0 has no name, so the label keeps SUM 1 from the call before. With rule 9, frameSummary
    // below has no earlier label to keep and stops after "BCC: ".
    rec().bcc().setRule(0);
    rec().setTxRx(2);
    showFrameSummary(labels, view());
    EXPECT_EQ(labels.bcc, "BCC: SUM 1");
    EXPECT_EQ(labels.txRx, "Tx/Rx: Receive");  // the other labels are still refreshed
    rec().bcc().setRule(9);
    EXPECT_EQ(frameSummary(view()).bcc, "BCC: ");
}

}  // namespace
}  // namespace tarn
