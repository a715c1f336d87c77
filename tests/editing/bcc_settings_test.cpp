/*
 * Drives the BCC dialog as plain state, with no window. openBccDialog turns a WorkingBcc into
 * texts and enabled flags, clickBccRule changes that state as a rule button would, and
 * readBccDialog parses it back into a WorkingBcc or refuses with one message. A read writes step
 * by step, so a refusal can leave the earlier settings changed; several tests pin down how far it
 * got. The range text has its own parse and format tests, and the last test follows the settings
 * through the segment editor into the stored record.
 */
#include "editing/bcc_settings.h"

#include <gtest/gtest.h>

#include "support/recording_ui.h"

namespace tarn {
namespace {

using Range = std::array<std::uint8_t, 9>;
using test::RecordedMessage;
using test::RecordingUi;

// Nine bytes laid out like the text: area, bracket, number, bracket, separator, area, bracket,
// number, bracket. The numbers at indexes 2 and 7 are raw bytes, not digits, so 1 here is the
// value one and not '1'. An untouched WorkingBcc holds the same range, which lets tests use this
// to show that nothing was stored.
const Range kDefaultRange = {'H', '[', 1, ']', '~', 'T', '[', 0, ']'};

TEST(BccDialog, OpensFromNewRecordDefaults) {
    BccDialogState d = openBccDialog(WorkingBcc{});
    EXPECT_EQ(d.checkedRule, 1);
    EXPECT_EQ(d.lastRule, 1);
    EXPECT_TRUE(d.asciiChecked);
    // Under rule 1 the tail number 0 is shown as BCC-1; the other rules show the same byte as
    // T[0].
    EXPECT_EQ(d.rangeText, "H[1]~T[BCC-1]");
    EXPECT_FALSE(d.rangeEnabled);
    EXPECT_EQ(d.maskText, "&ff");
    EXPECT_FALSE(d.maskEnabled);
}

TEST(BccDialog, OpeningTextsAndBoxesByRule) {
    struct Case {
        std::uint8_t rule;
        bool maskEnabled;
    };
    // The mask box is open for rules 3, 5 and 7 only, while the range box is open for each rule
    // from 2 to 8.
    const Case cases[] = {{2, false}, {3, true}, {4, false}, {5, true},
                          {6, false}, {7, true}, {8, false}};
    for (const Case& c : cases) {
        WorkingBcc b;
        b.rule = c.rule;
        b.range = {'T', '[', 200, ']', '~', 'H', '[', 3, ']'};
        b.dataType = 2;
        BccDialogState d = openBccDialog(b);
        EXPECT_EQ(d.checkedRule, c.rule);
        EXPECT_EQ(d.rangeText, "T[200]~H[3]");
        EXPECT_TRUE(d.rangeEnabled);
        EXPECT_EQ(d.maskEnabled, c.maskEnabled) << int(c.rule);
        EXPECT_FALSE(d.asciiChecked);
    }
    WorkingBcc odd;
    odd.rule = 9;  // checks no rule button
    EXPECT_EQ(openBccDialog(odd).checkedRule, 0);
}

TEST(BccDialog, MaskTexts) {
    // The text is the operator's character (1 is &, 2 is |, 3 is ^) and the value in lower case
    // hex without a leading zero, so 5 gives "&5" and 0x1A gives "|1a".
    const std::tuple<int, int, const char*> cases[] = {
        {1, 255, "&ff"}, {1, 5, "&5"}, {2, 0x1A, "|1a"}, {3, 0, "^0"}};
    for (auto [op, value, text] : cases) {
        WorkingBcc b;
        b.maskOp = static_cast<std::uint8_t>(op);
        b.maskValue = static_cast<std::uint8_t>(value);
        EXPECT_EQ(openBccDialog(b).maskText, text);
    }
    // An operator outside 1 to 3 has no character, and then the value is not shown either.
    WorkingBcc damaged;
    damaged.maskOp = 7;
    EXPECT_EQ(openBccDialog(damaged).maskText, "");
}

TEST(BccDialog, RuleClicks) {
    BccDialogState d = openBccDialog(WorkingBcc{});
    clickBccRule(d, 3);  // SUM 2 after Default
    EXPECT_EQ(d.rangeText, "H[1]~T[0]");
    EXPECT_TRUE(d.rangeEnabled);
    EXPECT_TRUE(d.maskEnabled);
    // A text that no click produces, so the next clicks show whether it survives.
    d.rangeText = "H[2]~T[4]";
    clickBccRule(d, 4);  // XOR 1 keeps the range text
    EXPECT_EQ(d.rangeText, "H[2]~T[4]");
    EXPECT_FALSE(d.maskEnabled);
    EXPECT_EQ(d.lastRule, 4);
    clickBccRule(d, 7);
    EXPECT_TRUE(d.maskEnabled);
    EXPECT_EQ(d.rangeText, "H[2]~T[4]");
    // Going back to rule 1 discards the typed range, and leaving it again below starts from
    // H[1]~T[0], not from H[2]~T[4].
    clickBccRule(d, 1);
    EXPECT_EQ(d.rangeText, "H[1]~T[BCC-1]");
    EXPECT_FALSE(d.rangeEnabled);
    EXPECT_FALSE(d.maskEnabled);
    clickBccRule(d, 8);
    EXPECT_EQ(d.rangeText, "H[1]~T[0]");
    EXPECT_FALSE(d.maskEnabled);
    EXPECT_EQ(d.checkedRule, 8);
}

class ReadBccDialogTest : public ::testing::Test {
  protected:
    bool read(const BccDialogState& d) { return readBccDialog(d, bcc, ui); }
    // Messages are cleared first so that the count covers this read alone. The ASSERT guards the
    // access to messages[0], but it only leaves this helper; the calling test goes on.
    void expectRefused(const BccDialogState& d, const char* text) {
        ui.messages.clear();
        EXPECT_FALSE(read(d));
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0],
                  (RecordedMessage{text, "Computer Link", Icon::Information, Buttons::Ok}));
    }

    // The target of each read. It keeps what a read wrote, even a refused one, so tests that loop
    // reset it for each case.
    WorkingBcc bcc;
    RecordingUi ui;
};

TEST_F(ReadBccDialogTest, DefaultStoresOnlyRuleAndDataType) {
    bcc.rule = 3;
    // Differs from the range text the dialog will show, so a read that stored the text would be
    // noticed below.
    bcc.range = {'T', '[', 9, ']', '~', 'T', '[', 9, ']'};
    BccDialogState d = openBccDialog(bcc);
    clickBccRule(d, 1);
    d.asciiChecked = false;
    // Under a rule that reads the mask an empty text is refused; rule 1 accepts it because it
    // reads neither mask nor range.
    d.maskText = "";
    EXPECT_TRUE(read(d));
    EXPECT_EQ(bcc.rule, 1);
    EXPECT_EQ(bcc.dataType, 2);
    EXPECT_EQ(bcc.range, (Range{'T', '[', 9, ']', '~', 'T', '[', 9, ']'}));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ReadBccDialogTest, RulesWithoutMaskDoNotReadIt) {
    for (int rule : {2, 4, 6}) {
        BccDialogState d = openBccDialog(WorkingBcc{});
        clickBccRule(d, rule);
        d.rangeText = "H[3]~T[2]";
        d.maskText = "garbage";
        bcc = WorkingBcc{};
        EXPECT_TRUE(read(d));
        EXPECT_EQ(bcc.rule, rule);
        EXPECT_EQ(bcc.range, (Range{'H', '[', 3, ']', '~', 'T', '[', 2, ']'}));
        // The new record's mask, & with 0xFF, is still there, so the text was neither stored nor
        // refused.
        EXPECT_EQ(bcc.maskOp, 1);
        EXPECT_EQ(bcc.maskValue, 0xFF);
    }
}

TEST_F(ReadBccDialogTest, MaskTexts) {
    struct Case {
        const char* mask;
        int op;
        int value;  // value kept: 0x42
    };
    const Case cases[] = {{"^FF", 3, 255}, {"&0f", 1, 15},    {"|7", 2, 7},  {"#12", 2, 18},
                          {"^", 3, 0x42},  {"^123", 3, 0x42}, {"&a", 1, 10}, {"|00", 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        bcc = WorkingBcc{};
        // A value that no case writes, so a kept value can be told from a parsed one. "^123" has
        // too many digits to replace it: the operator becomes 3 and 0x42 stays.
        bcc.maskValue = 0x42;
        BccDialogState d = openBccDialog(bcc);
        clickBccRule(d, 5);
        d.maskText = c.mask;
        EXPECT_TRUE(read(d));
        EXPECT_EQ(bcc.rule, 5);
        EXPECT_EQ(bcc.maskOp, c.op);
        EXPECT_EQ(bcc.maskValue, c.value);
    }
}

TEST_F(ReadBccDialogTest, ComplementReadsTheMaskOfItsDisabledBox) {
    BccDialogState d = openBccDialog(WorkingBcc{});
    clickBccRule(d, 3);
    // Emptied while rule 3 has the box open. The click on 8 closes the box but leaves the text as
    // it is, and the read still looks at it.
    d.maskText = "";
    clickBccRule(d, 8);
    EXPECT_FALSE(d.maskEnabled);
    expectRefused(d, "Mask is not defined.");
    // What the steps before wrote stays: rule, data type and range.
    EXPECT_EQ(bcc.rule, 8);
    EXPECT_EQ(bcc.range, kDefaultRange);
}

TEST_F(ReadBccDialogTest, EmptyRange) {
    BccDialogState d = openBccDialog(WorkingBcc{});
    clickBccRule(d, 2);
    d.rangeText = "";
    // Moves the data type off its ASCII setting, so the check for 2 proves it was written before
    // the range was refused.
    d.asciiChecked = false;
    expectRefused(d, "BCC range is not defined.");
    EXPECT_EQ(bcc.rule, 2);
    EXPECT_EQ(bcc.dataType, 2);
}

TEST_F(ReadBccDialogTest, NonHexMaskIsRefusedAndStoresNoMask) {
    for (const char* mask : {"^G", "&1z", "|zz", "^ 1", "^12G"}) {
        SCOPED_TRACE(mask);
        bcc = WorkingBcc{};
        BccDialogState d = openBccDialog(bcc);
        clickBccRule(d, 3);
        d.maskText = mask;
        expectRefused(d,
                      "Invalid Mask.\nA mask is & (AND), | (OR) or ^ (XOR) and one or two hex "
                      "digits, e.g. ^FF.");
        // The operator is not stored ahead of its digits: "^12G" leaves 1 and 0xFF, not 3 and
        // 0x12.
        EXPECT_EQ(bcc.maskOp, 1);
        EXPECT_EQ(bcc.maskValue, 0xFF);
    }
}

// nullopt stands for a text that parseRange refuses.
struct RangeCase {
    const char* text;
    std::optional<Range> range;
};

TEST(BccRange, Syntax) {
    // Numbers are read leniently and the structure strictly. A blank or plus sign before the
    // digits and characters after them are skipped, so "(+4]" gives 4 and "(12x]" gives 12, and no
    // digits give 0. A missing part, a number outside 0 to 255 or text after the last bracket
    // refuses the whole range.
    const RangeCase cases[] = {
        {"H[1]~T[0]", Range{'H', '[', 1, ']', '~', 'T', '[', 0, ']'}},
        {"H[3]~T[2]", Range{'H', '[', 3, ']', '~', 'T', '[', 2, ']'}},
        {"H[2]~T[BCC-1]", Range{'H', '[', 2, ']', '~', 'T', '[', 0, ']'}},
        {"T[255]~H[ 7]", Range{'T', '[', 255, ']', '~', 'H', '[', 7, ']'}},
        {"h(+4]-t(12x]", Range{'h', '(', 4, ']', '-', 't', '(', 12, ']'}},  // kept as typed
        {"H[]~T[]", Range{'H', '[', 0, ']', '~', 'T', '[', 0, ']'}},
        {"H[256]~T[0]", std::nullopt},  // above 255: not cut to 0
        {"H[1]~T[300]", std::nullopt},
        {"H[-1]~T[0]", std::nullopt},
        {"H[99999999999]~T[0]", std::nullopt},
        {"H[1]~T[0", std::nullopt},  // one closing bracket
        {"H[1]~T", std::nullopt},
        {"H[1]~", std::nullopt},
        {"H[1", std::nullopt},
        {"H", std::nullopt},
        {"H[1]~T[0]x", std::nullopt},  // text after the range
    };
    for (const RangeCase& c : cases) {
        EXPECT_EQ(parseRange(c.text), c.range) << c.text;
    }
}

TEST(BccRange, FormatAndBack) {
    // Areas and numbers differ between the two halves, so swapping them would fail the test.
    const Range r = {'T', '[', 17, ']', '~', 'H', '[', 254, ']'};
    EXPECT_EQ(formatRange(r), "T[17]~H[254]");
    EXPECT_EQ(parseRange(formatRange(r)), r);
}

TEST_F(ReadBccDialogTest, MalformedRangeIsRefusedAndNotStored) {
    for (const char* range : {"H[1]~T[300]", "H[1]~T[0", "junk"}) {
        SCOPED_TRACE(range);
        bcc = WorkingBcc{};
        BccDialogState d = openBccDialog(bcc);
        clickBccRule(d, 2);
        d.rangeText = range;
        expectRefused(d,
                      "Invalid BCC range.\nA range is AREA[N]~AREA[N], the areas H (header) or T "
                      "(tail), N from 0 to 255, e.g. H[1]~T[0].");
        EXPECT_EQ(bcc.range, kDefaultRange);
    }
}

}  // namespace
}  // namespace tarn

namespace tarn {
namespace {

// The dialog works on the editor's working settings; only the editor's "OK" stores them.
TEST(BccDialogInEditor, CancelledEditorKeepsTheRecordsSettings) {
    Documents docs;
    resetDocument(docs);
    copySavedToWorking(docs);
    RecordingUi ui;
    SegmentEditorState e = openSegmentEditor(docs.working, 0);
    e.name = "F";
    e.tail = "[ETX][BCC]";
    ASSERT_TRUE(bccSettingAllowed(e, ui));
    BccDialogState d = openBccDialog(e.bcc);
    clickBccRule(d, 5);
    d.rangeText = "H[2]~T[1]";
    d.maskText = "^0f";
    ASSERT_TRUE(readBccDialog(d, e.bcc, ui));

    // Cancel: nothing stored, and the next opening loads the record's settings again.
    const FrameDocument before = docs.working;
    // Cancel has no call of its own: e is just not stored, and a second state is opened from the
    // same record. Had the dialog written to the record, this state would show rule 5.
    SegmentEditorState again = openSegmentEditor(docs.working, 0);
    EXPECT_EQ(again.bcc, WorkingBcc{});
    EXPECT_TRUE(docs.working == before);

    // OK: the dialog's settings reach the record.
    ASSERT_TRUE(storeEditedFrame(e, docs.working, 0, ui));
    // The record keeps the settings as rule, mask operator, mask value, data type and then the
    // nine range bytes: rule 5, ^ as 3, 0x0F, ASCII as 1, and H[2]~T[1].
    const std::uint8_t bcc[13] = {5, 3, 0x0F, 1, 'H', '[', 2, ']', '~', 'T', '[', 1, ']'};
    EXPECT_TRUE(std::equal(bcc, bcc + 13, docs.working.record(0).bcc().bytes().begin()));
    // A second opening of the dialog starts from the settings as they now are.
    EXPECT_EQ(openBccDialog(e.bcc).rangeText, "H[2]~T[1]");
    // The same ui served the permission check, the dialog read and the store, so this covers the
    // three of them.
    EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
}  // namespace tarn
