/*
 * Runs the maintenance commands (operation mode write and read, system information, library write)
 * against a recording port and UI. Tests queue the port's answers, call one command with ctx, and
 * compare the frame bodies, messages, working dialogs and state left behind. Reads take two
 * exchanges, a request that must be acknowledged and then a block read for the data, so their
 * answers are queued in pairs. The library write sends a header first and then the image in
 * numbered pieces.
 */
#include <gtest/gtest.h>

#include <cstring>

#include <QFile>
#include <QTemporaryDir>

#include "maintenance/library_file.h"
#include "maintenance/library_state.h"
#include "maintenance/library_write.h"
#include "maintenance/mode_dialog_state.h"
#include "maintenance/mode_exchange.h"
#include "maintenance/system_info_exchange.h"
#include "maintenance_fixture.h"

namespace tarn::test {
namespace {

using Msg = RecordedMessage;

Msg info(const char* text, const char* caption) {
    return {text, caption, Icon::Information, Buttons::Ok};
}

// The body of a maintenance request frame: "z2" slot "11" "00" "00" length, then the data.
std::string requestBody(int slot, std::vector<std::uint8_t> tail) {
    // The tail follows 32 zero bytes, and the length counts both: six tail bytes give 38, sent as
    // 26 hex. The length has to fit into one byte, so a tail may have at most 223 bytes.
    std::vector<std::uint8_t> data(32, 0);
    data.insert(data.end(), tail.begin(), tail.end());
    return "z2" + hexOf({static_cast<std::uint8_t>(slot)}) + "110000" +
           hexOf({static_cast<std::uint8_t>(data.size())}) + hexOf(data);
}

TEST_F(MaintenanceLink, ModeWriteSendsTheControlsRecordWithTheWorkingDialog) {
    ackEverything();
    ModeDialogState state;
    state.slot = 7;
    state.location = kLocationRemote;
    state.rs232Choice = kModeTolvan;
    state.rs422Choice = kModeLibrary;
    state.standAlone = false;  // Interlock still sends the RS-422 mode
    // Leftover text that shows whether the write clears the status line.
    state.status = "old";
    ASSERT_TRUE(writeOperationMode(ctx, state));
    EXPECT_EQ(port.bodies(), std::vector<std::string>{requestBody(7, {0xF1, 1, 3, 2, 0, 0})});
    EXPECT_EQ(ui.messages, (std::vector<Msg>{{"Change Operation Mode?", "Write Operation Mode",
                                              Icon::Question, Buttons::OkCancel},
                                             {"Operation Mode Transmission is completed.", "Write",
                                              Icon::Information, Buttons::Ok}}));
    EXPECT_EQ(ui.workingOpened, std::vector<std::string>{"Sending|Sending Data......"});
    EXPECT_EQ(state.status, "");
}

TEST_F(MaintenanceLink, ModeWriteCancelledSendsNothing) {
    ModeDialogState state;
    state.status = "Mode switch number : 9 [Online Mode]";
    ui.answers = {Answer::Cancel};
    EXPECT_FALSE(writeOperationMode(ctx, state));
    EXPECT_TRUE(port.written.empty());
    // The status is cleared only once the user has confirmed, so a cancelled write leaves the old
    // text.
    EXPECT_EQ(state.status, "Mode switch number : 9 [Online Mode]");
    EXPECT_EQ(ui.messages.size(), 1u);
}

TEST_F(MaintenanceLink, ModeReadShowsTheSwitchRowAndStatus) {
    // The first answer acknowledges the request, the second carries the data. Their order must
    // match the two exchanges.
    port.answer(kAckZ);
    port.answer(dataResponse(false, 0, {2, 2, 0, 6}));
    ModeDialogState state;
    state.slot = 2;
    state.location = kLocationRemote;
    int shownCalls = 0;
    OperationModeRecord reported;
    int modeSwitch = -1;
    // The callback gets the reported mode before the completion message appears. The counter
    // proves that it ran once.
    ASSERT_EQ(ReplyOutcome::Received, readOperationMode(ctx, state, [&](const ReportedMode& r) {
                  ++shownCalls;
                  reported = r.record;
                  modeSwitch = r.modeSwitch;
                  EXPECT_TRUE(ui.messages.empty());  // the controls are shown before the message
              }));
    // The switch's row, whatever the reply's first bytes said.
    EXPECT_EQ(reported,
              (OperationModeRecord{kLocationRemote, kModeTolvan, kModeUserDefined, kStandAlone}));
    EXPECT_EQ(shownCalls, 1);
    EXPECT_EQ(modeSwitch, 6);
    auto bodies = port.bodies();
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[0], requestBody(2, {0xF2, 1}));
    // The block read names slot 02 and ends in 3C, which is 60 in hex.
    EXPECT_EQ(bodies[1], "z40222003C");
    EXPECT_EQ(state.status, "Mode switch number : 6 [Offline Mode]");
    EXPECT_EQ(state.rs232Choice, kModeTolvan);
    EXPECT_EQ(state.rs422Choice, kModeUserDefined);
    EXPECT_TRUE(state.standAlone);
    EXPECT_EQ(state.location, kLocationRemote);
    EXPECT_EQ(ui.messages, std::vector<Msg>{info("Operation mode is received.", "Read")});
    // The request goes out without a working dialog; the reply shows one.
    EXPECT_EQ(ui.workingOpened, std::vector<std::string>{"Receiving|Receiving Data......"});
}

TEST_F(MaintenanceLink, ModeReadAtOnlineSwitchShowsTheReply) {
    port.answer(kAckZ);
    // At switch 9 the reply's own bytes count. The record 0, 1, 2, 1 takes its last three values
    // from the first three reply bytes; the leading 0 is the location, for which the reply has no
    // byte. The call also shows that the callback may be left out.
    port.answer(dataResponse(false, 0, {1, 2, 1, 9}));
    ModeDialogState state;
    ASSERT_EQ(ReplyOutcome::Received, readOperationMode(ctx, state));
    EXPECT_EQ(state.status, "Mode switch number : 9 [Online Mode]");
    EXPECT_EQ(readModeRecord(state), (OperationModeRecord{0, 1, 2, 1}));
}

TEST_F(MaintenanceLink, FailedModeRequestReadsNoReplyAndKeepsTheControls) {
    port.answer(nak("4B00"));
    ModeDialogState state;
    state.rs232Choice = kModeLibrary;
    state.status = "Mode switch number : 9 [Online Mode]";
    ModeDialogState before = state;
    // The status line is cleared although the request fails; everything else in the state must
    // stay equal.
    before.status.clear();
    EXPECT_EQ(ReplyOutcome::Failed, readOperationMode(ctx, state));
    // Just the refused request went out, with no block read after it.
    EXPECT_EQ(port.frames().size(), 1u);
    EXPECT_EQ(state, before);
    EXPECT_EQ(ui.messages, std::vector<Msg>{info("Tarn is not in online mode!", "Response NAK")});
}

// A reply without data bytes: nothing is shown and the controls keep their state, and the
// outcome tells it from a failure.
TEST_F(MaintenanceLink, EmptyReplyIsToldFromAFailure) {
    port.answer(kAckZ);
    port.answer(dataResponse(false, 0, {}));
    ModeDialogState state;
    state.rs232Choice = kModeLibrary;
    ModeDialogState before = state;
    EXPECT_EQ(ReplyOutcome::Empty, readOperationMode(ctx, state));
    EXPECT_EQ(state, before);
    EXPECT_TRUE(ui.messages.empty());

    // The mode read has used up both answers, so the second read needs its own pair.
    port.answer(kAckZ);
    port.answer(dataResponse(false, 0, {}));
    std::string description = "before";
    EXPECT_EQ(ReplyOutcome::Empty, readSystemInformation(ctx, 0, SystemInfoKind::Os, description));
    EXPECT_EQ(description, "before");
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(MaintenanceLink, SystemInformationShowsTheDescription) {
    // The filler makes a missing end visible: the 12 characters occupy bytes 22 to 33, and without
    // the zero at byte 34 the x characters would be read as part of the text.
    std::vector<std::uint8_t> data(60, 'x');
    std::memcpy(data.data() + 22, "TARN OS V1.2", 12);
    data[34] = 0;
    port.answer(kAckZ);
    port.answer(dataResponse(false, 0, data));
    std::string description = "before";
    ASSERT_EQ(ReplyOutcome::Received,
              readSystemInformation(ctx, 9, SystemInfoKind::Os, description));
    EXPECT_EQ(description, "TARN OS V1.2");
    // The tail is F4 followed by the kind, 2 for Os; the failure test below expects 1 for Library.
    EXPECT_EQ(port.bodies()[0], requestBody(9, {0xF4, 2}));
    EXPECT_EQ(ui.messages, std::vector<Msg>{info("Lib information is received", "Read")});
}

TEST_F(MaintenanceLink, SystemInformationFailureKeepsTheDescription) {
    port.answer(kAckZ);
    // The request is acknowledged but the data never comes, so the failure happens in the second
    // exchange.
    port.answerNothing();
    std::string description = "before";
    EXPECT_EQ(ReplyOutcome::Failed,
              readSystemInformation(ctx, 0, SystemInfoKind::Library, description));
    EXPECT_EQ(description, "before");
    EXPECT_EQ(port.bodies()[0], requestBody(0, {0xF4, 1}));
}

TEST_F(MaintenanceLink, NoSlotSelectedSendsNothing) {
    std::string description;
    LibraryState library;
    // Filled in by hand as a loaded library, so that the slot of -1 is the only reason to refuse.
    // The last call turns this round, with a valid slot and nothing loaded.
    library.loaded = true;
    library.image.assign(100, 1);
    library.length = 100;
    EXPECT_EQ(ReplyOutcome::Failed,
              readSystemInformation(ctx, -1, SystemInfoKind::Library, description));
    EXPECT_FALSE(writeLibrary(ctx, -1, library));
    EXPECT_FALSE(writeLibrary(ctx, 0, LibraryState{}));
    EXPECT_TRUE(port.written.empty());
    // Both refusals come before the question, so the user is not asked about a write that cannot
    // happen.
    EXPECT_TRUE(ui.messages.empty());
}

// A 1000-byte library file with 0 in its length field, loaded as "Open Lib" does.
LibraryState thousandByteLibrary() {
    std::vector<std::uint8_t> file(1000);
    for (std::size_t i = 0; i < file.size(); ++i) {
        file[i] = static_cast<std::uint8_t>(i * 3);
    }
    // Fourteen bytes take the signature together with its terminating zero.
    std::memcpy(file.data(), "QX&R SYS TARN", 14);
    file[17] = 0xA2;
    file[18] = file[19] = 0;
    QTemporaryDir dir;
    QFile f(dir.filePath("k.lib"));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(file.data()), static_cast<qint64>(file.size()));
    // Closing flushes the data; the load opens the file by name and must find all 1000 bytes.
    f.close();
    // A UI of its own keeps anything shown while loading out of the fixture's recorded messages.
    // The temporary directory goes away on return, so the library's path then names a file that no
    // longer exists, and only the image in memory can be used.
    RecordingUi ui;
    LibraryState library;
    EXPECT_EQ(loadLibraryFile(ui, library, f.fileName()), LibraryLoad::Loaded);
    return library;
}

// Takes the text from the code under test, so tests that use it check that the question is asked,
// not how it is worded. The wording is spelled out in the test of the question itself.
Msg flashQuestion(const LibraryState& library, int slot) {
    const Question q = libraryWriteQuestion(library, slot);
    return {q.text, q.caption, Icon::Question, Buttons::YesNoDefaultNo};
}

TEST_F(MaintenanceLink, ThousandByteLibraryGoesAsSixteenFramesOfSixtyAndOneOfForty) {
    ackEverything();
    LibraryState library = thousandByteLibrary();
    ASSERT_TRUE(writeLibrary(ctx, 3, library));
    auto bodies = port.bodies();
    // 1000 bytes are 16 times 60 plus 40, which makes 17 image frames after the header.
    ASSERT_EQ(bodies.size(), 18u);
    // The header's tail is F3, the library's type A2 and the length 1000, low byte first.
    EXPECT_EQ(bodies[0], requestBody(3, {0xF3, 0xA2, 0xE8, 0x03}));
    std::string data;
    for (int i = 1; i <= 17; ++i) {
        const std::string& b = bodies[i];
        // Sequence numbers start at 0 while the header takes index 0 of the bodies, hence the
        // minus one. The first image frame begins z20322 11 00 3C and the last z20322 00 10 28: 11
        // marks that more follows, 00 the end, and 28 hex is the remaining 40 bytes.
        std::string seq = hexOf({static_cast<std::uint8_t>(i - 1)});
        EXPECT_EQ(b.substr(0, 12), i < 17 ? "z20322"
                                            "11" +
                                                seq + "3C"
                                          : "z20322"
                                            "00" +
                                                seq + "28");
        // The 12 characters in front are the frame's prefix. The rest joined together must give
        // the whole image, which shows that no byte is lost, repeated or out of order.
        data += b.substr(12);
    }
    EXPECT_EQ(data, hexOf(library.image));
    // Two hex digits for each byte put byte 18 at position 36.
    EXPECT_EQ(data.substr(36, 4), "E803");  // bytes 18 and 19 as patched at loading
    // Only the image send shows the working dialog.
    EXPECT_EQ(ui.workingOpened, std::vector<std::string>{"Sending|Sending Data......"});
    // Progress is reported once for each image frame and ends at 100 percent.
    EXPECT_EQ(ui.rates.size(), 17u);
    EXPECT_EQ(ui.rates.back(), 100);
    EXPECT_EQ(ui.messages,
              (std::vector<Msg>{flashQuestion(library, 3),
                                info("Lib file transmission is completed.", "Write")}));
}

// Flashing cannot be taken back: the write asks first, with No as its default, naming the file,
// its description and the slot; anything but Yes sends nothing.
TEST_F(MaintenanceLink, TheLibraryWriteAsksFirstAndNoSendsNothing) {
    // The port would accept everything, so an empty port at the end can only be due to the user's
    // answer.
    ackEverything();
    LibraryState library = thousandByteLibrary();
    library.path = "/opt/libs/modbus.lib";
    library.description = "Modbus RTU master";
    EXPECT_EQ(libraryWriteQuestion(library, 7),
              (Question{"Write library file[/opt/libs/modbus.lib] into the flash memory of link7 "
                        "?\nDescription: Modbus RTU master",
                        "Write Library"}));
    library.description.clear();
    EXPECT_EQ(libraryWriteQuestion(library, 7).text,
              "Write library file[/opt/libs/modbus.lib] into the flash memory of link7 "
              "?\nDescription: (no description)");
    // A file's control bytes never reach a terminal as they are.
    library.description =
        "v2\x1b[2J\x9b"
        "1m\x7f\xe9";
    // ESC, 9B and 7F come out as visible escapes, while E9 passes unchanged. The input literal is
    // split after 9b because a hex escape takes in each hex digit that follows, and the 1 would
    // become part of it.
    EXPECT_EQ(libraryWriteQuestion(library, 7).text,
              "Write library file[/opt/libs/modbus.lib] into the flash memory of link7 "
              "?\nDescription: v2\\x1B[2J\\x9B1m\\x7F\xe9");
    // Ok is in the list because the question offers Yes and No: only Yes may start the write, not
    // just any confirming answer.
    for (Answer answer : {Answer::No, Answer::Cancel, Answer::Ok}) {
        ui.messages.clear();
        ui.answers = {answer};
        EXPECT_FALSE(writeLibrary(ctx, 7, library));
        EXPECT_EQ(ui.messages, std::vector<Msg>{flashQuestion(library, 7)});
        EXPECT_TRUE(port.written.empty());
    }
}

TEST_F(MaintenanceLink, CancelDuringTheLibrarySendSendsTheCancelFrameSilently) {
    ackEverything();
    // Serve calls: 1 for the header, then one per image frame; Cancel before the fourth.
    ui.onServe = [this](int call) {
        if (call == 5) {
            ui.pressCancel();
        }
    };
    const LibraryState library = thousandByteLibrary();
    EXPECT_FALSE(writeLibrary(ctx, 3, library));
    auto bodies = port.bodies();
    // The header, three image frames and the cancel frame.
    ASSERT_EQ(bodies.size(), 5u);
    // The cancel frame is the fourth image frame, sequence 03, with a star in place of the 2 in
    // its command.
    EXPECT_EQ(bodies[4].substr(0, 12),
              "z*0322"
              "11"
              "03"
              "3C");
    // After the question no message follows, neither for completion nor for an error, and the
    // working dialog is closed again.
    EXPECT_EQ(ui.messages, std::vector<Msg>{flashQuestion(library, 3)});
    EXPECT_FALSE(ui.workingOpen);
}

TEST_F(MaintenanceLink, FailedLibraryHeaderSendsNoImage) {
    port.answer(nak("4900"));
    const LibraryState library = thousandByteLibrary();
    EXPECT_FALSE(writeLibrary(ctx, 3, library));
    // The refused header ends the write. The working dialog belongs to the image send, so it never
    // opens.
    EXPECT_EQ(port.frames().size(), 1u);
    EXPECT_EQ(ui.messages, (std::vector<Msg>{flashQuestion(library, 3),
                                             info("Tarn is not in flash mode!", "Response NAK")}));
    EXPECT_TRUE(ui.workingOpened.empty());
}

}  // namespace
}  // namespace tarn::test
