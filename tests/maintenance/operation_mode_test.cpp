/*
 * Checks how a four-byte mode reply becomes a record, how the switch position is worded, and how
 * the dialog state takes in and gives back such records. The reply's last byte is the switch
 * position, which decides whether its first three bytes count. The dialog tests often chain the
 * steps: reply to record, record to state through showModeRecord, and state back to record through
 * readModeRecord.
 */
#include "maintenance/operation_mode.h"

#include <gtest/gtest.h>

#include "maintenance/mode_dialog_state.h"

namespace tarn {
namespace {

struct SwitchRowCase {
    std::uint8_t modeSwitch;
    std::uint8_t rs232;
    std::uint8_t rs422;
    std::uint8_t operation;
};

void PrintTo(const SwitchRowCase& c, std::ostream* os) {
    *os << "switch " << int(c.modeSwitch);
}

class ModeSwitchRows : public ::testing::TestWithParam<SwitchRowCase> {};

// Positions 0..7 override whatever the reply's first three bytes say.
TEST_P(ModeSwitchRows, ReplaceTheReplysModes) {
    const SwitchRowCase& c = GetParam();
    // None of the values 2, 2 and 7 occurs in its column of the table below, so a reply byte
    // passed through by mistake fails at every position.
    std::array<std::uint8_t, 4> reply{2, 2, 7, c.modeSwitch};
    OperationModeRecord record = recordFromModeReply(kLocationRemote, reply);
    EXPECT_EQ(record, (OperationModeRecord{kLocationRemote, c.rs232, c.rs422, c.operation}));
}

// Each row gives the position and then the RS-232C, RS-422 and operation modes it forces. Position
// 6, for instance, yields 3, 0 and 1.
INSTANTIATE_TEST_SUITE_P(AllPositions, ModeSwitchRows,
                         ::testing::Values(SwitchRowCase{0, 0, 0, 0}, SwitchRowCase{1, 1, 1, 0},
                                           SwitchRowCase{2, 0, 0, 1}, SwitchRowCase{3, 1, 1, 1},
                                           SwitchRowCase{4, 0, 1, 1}, SwitchRowCase{5, 1, 0, 1},
                                           SwitchRowCase{6, 3, 0, 1}, SwitchRowCase{7, 3, 1, 1}),
                         [](const auto& info) {
                             return "Switch" + std::to_string(info.param.modeSwitch);
                         });

TEST(ModeReply, OtherPositionsKeepTheReplysBytes) {
    // 8 is the first position past the table and 255 the largest a byte can hold. The location
    // comes from the argument, since the reply carries none.
    for (std::uint8_t modeSwitch : {std::uint8_t{8}, std::uint8_t{9}, std::uint8_t{255}}) {
        std::array<std::uint8_t, 4> reply{7, 2, 5, modeSwitch};
        EXPECT_EQ(recordFromModeReply(kLocationLocal, reply),
                  (OperationModeRecord{kLocationLocal, 7, 2, 5}))
            << int(modeSwitch);
    }
}

// Only 9 reads as online, and the positions tested from 0 to 7 read as offline. 8 and anything
// above 9 give an empty text.
TEST(ModeSwitchStatus, TextsPerPosition) {
    EXPECT_EQ(modeSwitchStatus(9), "Mode switch number : 9 [Online Mode]");
    EXPECT_EQ(modeSwitchStatus(0), "Mode switch number : 0 [Offline Mode]");
    EXPECT_EQ(modeSwitchStatus(6), "Mode switch number : 6 [Offline Mode]");
    EXPECT_EQ(modeSwitchStatus(7), "Mode switch number : 7 [Offline Mode]");
    EXPECT_EQ(modeSwitchStatus(8), "");
    EXPECT_EQ(modeSwitchStatus(10), "");
    EXPECT_EQ(modeSwitchStatus(255), "");
}

TEST(ModeDialogState, OpensAtLocalUserDefinedStandAloneWithRs422Enabled) {
    ModeDialogState state;
    EXPECT_EQ(readModeRecord(state), (OperationModeRecord{0, 0, 0, 1}));
    EXPECT_TRUE(state.rs422Enabled);
    EXPECT_EQ(state.status, "");
}

TEST(ModeDialogState, InterlockKeepsRs422ButtonsAndDisablesThem) {
    ModeDialogState state;
    // Set to a mode other than the Dedicated that switch 1 brings, so that an overwrite of the
    // disabled group would show.
    state.rs422Choice = kModeLibrary;
    std::array<std::uint8_t, 4> reply{0, 0, 1, 1};  // switch 1: Dedicated, Dedicated, Interlock
    showModeRecord(state, recordFromModeReply(kLocationLocal, reply));
    EXPECT_FALSE(state.standAlone);
    EXPECT_FALSE(state.rs422Enabled);
    EXPECT_EQ(state.rs232Choice, kModeDedicated);
    EXPECT_EQ(state.rs422Choice, kModeLibrary);
    // ...and writing in Interlock still sends the disabled buttons' mode.
    EXPECT_EQ(readModeRecord(state), (OperationModeRecord{0, 1, 2, 0}));
}

TEST(ModeDialogState, StandAloneRecordSelectsBothGroupsAndEnables) {
    ModeDialogState state;
    state.standAlone = false;
    // Changing standAlone directly does not update rs422Enabled; the rule has to be applied
    // afterwards. This puts the state in Interlock first, so the record below has to enable the
    // group again.
    applyModeEnablingRule(state);
    ASSERT_FALSE(state.rs422Enabled);
    showModeRecord(state, OperationModeRecord{0, 3, 1, 1});
    EXPECT_TRUE(state.standAlone);
    EXPECT_TRUE(state.rs422Enabled);
    EXPECT_EQ(state.rs232Choice, kModeTolvan);
    EXPECT_EQ(state.rs422Choice, kModeDedicated);
}

TEST(ModeDialogState, UnknownModesLeaveTheirGroupAlone) {
    ModeDialogState state;
    state.rs232Choice = kModeLibrary;
    state.rs422Choice = kModeDedicated;
    // RS-232C mode 7 with the switch at 9: the reply is shown as it came.
    std::array<std::uint8_t, 4> reply{7, 3, 1, 9};
    // Neither 7 for RS-232C nor 3 for RS-422 matches a button, so both groups keep their choice.
    // The operation byte 1 is still applied: each field is judged on its own.
    showModeRecord(state, recordFromModeReply(kLocationLocal, reply));
    EXPECT_EQ(state.rs232Choice, kModeLibrary);
    EXPECT_EQ(state.rs422Choice, kModeDedicated);  // 3 is no RS-422 mode
    EXPECT_TRUE(state.standAlone);
}

TEST(ModeDialogState, ShowingKeepsTheLocationChoice) {
    ModeDialogState state;
    state.location = kLocationRemote;
    // The record says local while the dialog is set to remote. Showing takes only the modes from a
    // record, so the next write still goes to the location the user chose.
    showModeRecord(state, OperationModeRecord{kLocationLocal, 0, 0, 1});
    EXPECT_EQ(state.location, kLocationRemote);
    EXPECT_EQ(readModeRecord(state).location, kLocationRemote);
}

}  // namespace
}  // namespace tarn
