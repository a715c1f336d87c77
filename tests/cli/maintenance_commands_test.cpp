#include <gtest/gtest.h>

#include <unistd.h>
#include <QFile>
#include <csignal>
#include <cstring>
#include <nlohmann/json.hpp>

#include "online_fixture.h"

namespace tarn::test {
namespace {

// Builds a library file with the fields these tests rely on: the signature at 0, the type at 17
// and the description in the 42 bytes from 22 to 63. The size must be at least 64, and a
// description of up to 41 characters keeps a zero after it. The rest is a repeating pattern, so
// shifted or lost blocks show up when images are compared.
ByteVector libraryFile(std::size_t size, std::uint8_t type, const char* description) {
    ByteVector b(size);
    for (std::size_t i = 0; i < size; ++i) {
        b[i] = static_cast<std::uint8_t>(i * 5 + 1);
    }
    // 13 characters and the terminating zero, which is part of the signature.
    std::memcpy(b.data(), "QX&R SYS TARN", 14);
    b[17] = type;
    std::memset(b.data() + 22, 0, 42);
    std::memcpy(b.data() + 22, description, std::strlen(description));
    return b;
}

// An ASSERT in a helper leaves just the helper, so the test itself would go on after a failed
// open.
void writeFile(const std::string& path, const ByteVector& bytes) {
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

// A maintenance request is 32 zero bytes followed by the command code and its arguments. For a
// mode read of the remote side that is F2 01 behind the zeros, 34 bytes in all.
std::string requestHex(ByteVector tail) {
    ByteVector block(32 + tail.size(), 0);
    std::copy(tail.begin(), tail.end(), block.begin() + 32);
    return hexOf(block);
}

// A mode the dialog has no button for keeps the dialog's buttons as they were; the command
// line says what the module reported instead of what its own options left in them.
TEST_F(OnlineCommand, ModeReadPrintsModesTheDialogHasNoButtonFor) {
    sim::OperationMode& mode = peer.state().slot[1].mode;
    mode.mode232 = 7;
    mode.mode422 = 5;
    mode.channelOperation = 1;
    ASSERT_EQ(cli({"mode", "read", "--slot", "1"}), kExitOk) << err;
    EXPECT_TRUE(outHas("RS-232C: unknown mode 7")) << out;
    EXPECT_TRUE(outHas("RS-422: unknown mode 5")) << out;
    EXPECT_TRUE(outHas("Channel: Stand Alone")) << out;
}

TEST_F(OnlineCommand, ModeReadShowsTheSwitchRow) {
    // The module answers a mode read with its two side modes, the channel operation and the
    // switch position: 2, 2, 0, 6.
    sim::OperationMode& mode = peer.state().slot[2].mode;
    mode.mode232 = 2;
    mode.mode422 = 2;
    mode.channelOperation = 0;
    peer.state().modeSwitch = 6;
    ASSERT_EQ(cli({"mode", "read", "--slot", "2", "--location", "remote"}), kExitOk) << err;
    EXPECT_TRUE(outHas("RS-232C: Tolvan Mode"));
    EXPECT_TRUE(outHas("RS-422: User Defined Mode"));
    EXPECT_TRUE(outHas("Channel: Stand Alone"));
    // The reply does not carry the location; this line repeats what --location asked for.
    EXPECT_TRUE(outHas("Location: Remote"));
    EXPECT_TRUE(outHas("Mode switch number : 6 [Offline Mode]"));
    EXPECT_TRUE(errHas("Connect: Connection is completed."));
    EXPECT_TRUE(errHas("Read: Operation mode is received."));
    EXPECT_TRUE(errHas("Disconnect: Disconnection is completed."));
    auto bodies = peer.bodies();
    ASSERT_TRUE(framedBySession(bodies));
    // Connect, request, read of the reply, disconnect. Any additional frame would change the
    // count.
    ASSERT_EQ(bodies.size(), 4u);
    EXPECT_EQ(bodies[1], "z20211000022" + requestHex({0xF2, 1}));
    EXPECT_EQ(bodies[2], "z40222003C");
}

TEST_F(OnlineCommand, ModeWriteWithoutYesSendsNothing) {
    int rc = cli({"mode", "write", "--slot", "1", "--rs232", "user", "--rs422", "dedicated",
                  "--operation", "standalone"});
    EXPECT_NE(rc, kExitOk);
    EXPECT_TRUE(errHas("Write Operation Mode: Change Operation Mode?"));
    EXPECT_TRUE(peer.bodies().empty());
}

TEST_F(OnlineCommand, ModeWriteInInterlockSendsTheRs422Mode) {
    ASSERT_EQ(cli({"mode", "write", "--slot", "4", "--rs232", "tolvan", "--rs422", "library",
                   "--operation", "interlock", "--location", "remote", "--yes"}),
              kExitOk)
        << err;
    // After F1 come location, RS-232C mode, RS-422 mode and channel operation: remote 1, tolvan 3,
    // library 2, interlock 0. These numbers are not those of the read reply, where 2 is shown as
    // Tolvan Mode and channel operation 0 as Stand Alone, so the two directions need separate
    // tables.
    EXPECT_EQ(peer.lastMaintenanceRequest(), bytesOfHex(requestHex({0xF1, 1, 3, 2, 0, 0})));
    EXPECT_TRUE(errHas("Write: Operation Mode Transmission is completed."));
    const sim::OperationMode& mode = peer.state().slot[4].mode;
    EXPECT_EQ(mode.location, 1);
    EXPECT_EQ(mode.mode232, 3);
    EXPECT_EQ(mode.mode422, 2);
    EXPECT_EQ(mode.channelOperation, 0);
}

// The maintenance request's acknowledgement may take longer than any other answer: 11 s is
// inside its 15000 ms and outside the receive loop's 10000 ms. The time limits run on fast time
// over the real line (the answer comes 11 s late on the link's clock).
TEST_F(OnlineCommand, SendLoopWaitsLongerThanTheReceiveLoop) {
    peer.fault("write.11:delay=" + std::to_string(11000 / kFastTimeFactor));
    useFastTime();
    EXPECT_EQ(cli({"mode", "write", "--slot", "0", "--rs232", "user", "--rs422", "user",
                   "--operation", "interlock", "--yes"}),
              kExitOk)
        << err;
    EXPECT_TRUE(errHas("Write: Operation Mode Transmission is completed.")) << err;
}

// The words of the options are taken in any case and stand for the record's values.
TEST_F(OnlineCommand, ModeWriteWordsInAnyCase) {
    ASSERT_EQ(cli({"mode", "write", "--slot", "4", "--rs232", "Dedicated", "--rs422", "USER",
                   "--operation", "StandAlone", "--location", "Local", "--yes"}),
              kExitOk)
        << err;
    // Here local is 0, dedicated 1, user 0 and standalone 1, in the same order as in the interlock
    // test.
    EXPECT_EQ(peer.lastMaintenanceRequest(), bytesOfHex(requestHex({0xF1, 0, 1, 0, 1, 0})));
}

TEST_F(OnlineCommand, InfoPrintsTheDescription) {
    // The trailing escape byte comes from the module and must be printed as \x1B, just like text
    // from a file.
    peer.state().osDescription = "TARN OS 2.1\x1b";
    ASSERT_EQ(cli({"info", "--slot", "9", "--what", "os"}), kExitOk) << err;
    EXPECT_TRUE(outHas("Description: TARN OS 2.1\\x1B"));
    EXPECT_TRUE(errHas("Read: Lib information is received"));
    EXPECT_EQ(peer.lastMaintenanceRequest(), bytesOfHex(requestHex({0xF4, 2})));
}

// A slot whose flash holds no library answers with an empty description: that is said in
// words, not as an empty line.
TEST_F(OnlineCommand, InfoOfALibraryWithoutDescriptionSaysSo) {
    ASSERT_EQ(cli({"info", "--slot", "9", "--what", "library"}), kExitOk) << err;
    EXPECT_EQ(out, "Description: (no description)\n");
}

TEST_F(OnlineCommand, FlashWritesThePatchedImage) {
    ByteVector lib = libraryFile(1000, 0x42, "Modbus");
    writeFile(path("m.lib"), lib);
    ASSERT_EQ(cli({"flash", path("m.lib"), "--slot", "3", "--cpu", "B", "--yes"}), kExitOk) << err;
    ByteVector expected = lib;
    expected[18] = 0xE8;
    expected[19] = 0x03;
    const sim::FlashLibrary& flashed = peer.state().slot[3].library;
    EXPECT_TRUE(flashed.written);
    EXPECT_EQ(flashed.image, expected);
    EXPECT_EQ(flashed.type, 0x42);
    EXPECT_EQ(peer.lastMaintenanceRequest(), bytesOfHex(requestHex({0xF3, 0x42, 0xE8, 0x03})));
    EXPECT_EQ(peer.bodies().front(), "v1");
    EXPECT_TRUE(outHas("Description: Modbus"));
    EXPECT_TRUE(errHas("Write: Lib file transmission is completed."));
    EXPECT_TRUE(errHas("Write Library: Write library file[" + path("m.lib") +
                       "] into the flash memory of link3 ?\nDescription: Modbus"));
    // Asked once: --yes answers it as the write asks it.
    EXPECT_EQ(err.find("into the flash memory"), err.rfind("into the flash memory"));
}

// Writing flash memory changes the module as a write does: without --yes nothing is sent.
TEST_F(OnlineCommand, FlashAsksLikeTheOtherCommandsThatChangeTheModule) {
    writeFile(path("m.lib"), libraryFile(300, 0x42, "Modbus"));
    EXPECT_EQ(cli({"flash", path("m.lib"), "--slot", "3"}), kExitFailed);
    EXPECT_TRUE(errHas("Write Library: Write library file[" + path("m.lib") +
                       "] into the flash memory of link3 ?"));
    EXPECT_TRUE(errHas("tarn-frame: not confirmed, nothing sent (give --yes to answer yes)"));
    EXPECT_TRUE(peer.bodies().empty());
    // -y is --yes.
    EXPECT_EQ(cli({"flash", path("m.lib"), "--slot", "3", "-y"}), kExitOk) << err;
    EXPECT_TRUE(peer.state().slot[3].library.written);
}

// At a terminal the question is asked before connecting, with No as the default, and the
// write that asks it again takes that answer.
TEST_F(OnlineCommand, FlashAtATerminalAsksOnceWithNoAsTheDefault) {
    writeFile(path("m.lib"), libraryFile(300, 0x42, "Modbus"));
    const std::string question = "Write Library: Write library file[" + path("m.lib") +
                                 "] into the flash memory of link3 ?\nDescription: Modbus [y/N] ";
    EXPECT_EQ(cliAtTerminal({"flash", path("m.lib"), "--slot", "3"}, "\n"), kExitFailed);
    EXPECT_NE(err.find(question), std::string::npos) << err;
    EXPECT_TRUE(peer.bodies().empty());
    ASSERT_EQ(cliAtTerminal({"flash", path("m.lib"), "--slot", "3"}, "y\n"), kExitOk) << err;
    EXPECT_EQ(err.find("into the flash memory"), err.rfind("into the flash memory")) << err;
    EXPECT_TRUE(peer.state().slot[3].library.written);
}

TEST_F(OnlineCommand, FlashOfAFileWithoutSignatureSendsNothing) {
    ByteVector lib = libraryFile(200, 1, "x");
    // Replaces the zero that ends the signature. The visible text is still correct, so this checks
    // that the comparison covers all 14 bytes.
    lib[13] = ' ';
    writeFile(path("bad.lib"), lib);
    EXPECT_EQ(cli({"flash", path("bad.lib"), "--slot", "0"}), kExitFailed);
    EXPECT_TRUE(errHas("Open Lib File: Not Lib File!"));
    EXPECT_TRUE(peer.bodies().empty());
}

// As with frame files, a library file that cannot be opened is a usage error, and the
// message's second line says why.
TEST_F(OnlineCommand, FlashOfAnUnreadableFileIsAUsageError) {
    const struct {
        std::string file;
        const char* why;
    } cases[] = {{path("missing.lib"), "No such file or directory"},
                 {dir.path().toStdString(), "Is a directory"}};
    for (const auto& c : cases) {
        EXPECT_EQ(cli({"flash", c.file, "--slot", "0"}), kExitUsage) << c.file;
        EXPECT_EQ(err,
                  "Open Lib File: Can't open the library file.\n" + c.file + ": " + c.why + "\n")
            << c.file;
        EXPECT_TRUE(peer.bodies().empty());
    }
}

TEST_F(OnlineCommand, CtrlCDuringFlashSendsTheCancelFrame) {
    // Large enough to need at least three image frames; with fewer the signal below would never be
    // raised.
    writeFile(path("big.lib"), libraryFile(3000, 1, "Big"));
    int imageFrames = 0;
    peer.onFrame = [&](const std::string& body) {
        // The counter stands after && so that it advances for image frames to slot 3 and not for
        // connect or other traffic. The signal goes to the test's own process, where the command
        // is running.
        if (body.rfind("z20322", 0) == 0 && ++imageFrames == 3) {
            kill(getpid(), SIGINT);  // the user presses Ctrl-C while this frame is answered
        }
    };
    EXPECT_EQ(cli({"flash", path("big.lib"), "--slot", "3", "--yes"}), kExitCancelled);
    const std::vector<std::string> cancels = peer.cancels();
    // Exactly one cancel frame, even though the interrupt arrives in the middle of a series of
    // frames.
    ASSERT_EQ(cancels.size(), 1u);
    EXPECT_EQ(cancels[0].substr(0, 12),
              "z*0322"
              "11"
              "03"
              "3C");
    // Two image frames had been answered before the interrupt, yet nothing of them may remain in
    // the module's library.
    EXPECT_TRUE(peer.state().slot[3].library.image.empty());
    EXPECT_FALSE(peer.state().slot[3].library.written);
    EXPECT_TRUE(errHas("tarn-frame: cancelled"));
    EXPECT_EQ(err.find("transmission is completed"), std::string::npos);
    EXPECT_EQ(peer.bodies().back(), "yDFF");
}

// A reply of no data bytes ends the receive loop without a message; the command says so.
TEST_F(OnlineCommand, ReplyWithoutDataFailsWithAReason) {
    peer.fault("read.22:empty");  // the mode and the system information replies alike
    // Two commands with different reply formats, because both depend on the same receive loop and
    // have to report the empty reply alike.
    for (std::vector<std::string> args :
         {std::vector<std::string>{"info", "--slot", "0", "--what", "os"},
          std::vector<std::string>{"mode", "read", "--slot", "0"}}) {
        EXPECT_EQ(cli(args), kExitFailed) << args[0];
        EXPECT_TRUE(errHas("tarn-frame: the module's reply held no data")) << err;
        // Neither the success message nor a partly filled result may appear.
        EXPECT_EQ(err.find("is received"), std::string::npos);
        EXPECT_EQ(out, "");
    }
}

TEST_F(OnlineCommand, NegativeAnswerFailsTheCommand) {
    peer.fault("write.11:nak=4B");  // the request itself is refused
    EXPECT_EQ(cli({"info", "--slot", "0", "--what", "library"}), kExitFailed);
    // The code 4B from the fault is translated into this text, so the user sees a reason and not a
    // number.
    EXPECT_TRUE(errHas("Response NAK: Tarn is not in online mode!"));
    // The refusal ends the command but not the session, which still has to be closed.
    EXPECT_EQ(peer.bodies().back(), "yDFF");
}

}  // namespace
}  // namespace tarn::test

namespace tarn::test {
namespace {

// mode read --json and info --json: what the words print, as values; a failed read says so.
TEST_F(OnlineCommand, ModeReadAndInfoGiveTheirResultAsJson) {
    sim::OperationMode& mode = peer.state().slot[3].mode;
    mode.mode232 = 1;
    mode.mode422 = 2;
    mode.channelOperation = 0;
    peer.state().osDescription = "Tarn OS 4";
    ASSERT_EQ(cli({"mode", "read", "--slot", "3", "--json"}), kExitOk) << err;
    nlohmann::json j = nlohmann::json::parse(out);
    EXPECT_EQ(j["slot"], 3);
    EXPECT_EQ(j["location"], "local");
    EXPECT_EQ(j["read"], true);
    EXPECT_EQ(j["rs232"], "Dedicated Mode");
    EXPECT_EQ(j["rs232Code"], 1);
    EXPECT_EQ(j["rs422"], "Library Mode");
    EXPECT_EQ(j["rs422Code"], 2);
    EXPECT_EQ(j["rs422Greyed"], true);
    EXPECT_EQ(j["channel"], "Interlock");
    EXPECT_EQ(j["modeSwitch"], 9);
    EXPECT_EQ(j["status"], "Mode switch number : 9 [Online Mode]");

    ASSERT_EQ(cli({"info", "--slot", "3", "--what", "os", "--json"}), kExitOk) << err;
    j = nlohmann::json::parse(out);
    EXPECT_EQ(j["slot"], 3);
    EXPECT_EQ(j["what"], "os");
    EXPECT_EQ(j["read"], true);
    EXPECT_EQ(j["description"], "Tarn OS 4");

    peer.state().slot[3].present = false;
    EXPECT_EQ(cli({"info", "--slot", "3", "--what", "library", "--json"}), kExitFailed);
    j = nlohmann::json::parse(out);
    EXPECT_EQ(j["what"], "library");
    EXPECT_EQ(j["read"], false);
    EXPECT_TRUE(j["description"].is_null());
    EXPECT_EQ(cli({"mode", "read", "--slot", "3", "--json"}), kExitFailed);
    j = nlohmann::json::parse(out);
    EXPECT_EQ(j["read"], false);
    EXPECT_FALSE(j.contains("rs232"));
}

}  // namespace
}  // namespace tarn::test
