// tarn-frame mode, info and flash against tarn-sim.

#include <QFile>
#include <QProcess>

#include "e2e/tool_fixture.h"

namespace tarn::e2e {
namespace {

// One run of the mode test. The switch number goes to the simulator and also forms the test's
// name, so no two cases may share it.
struct ModeCase {
    int modeSwitch;
    std::vector<std::string> lines;  // expected lines of `mode read`
    std::string status;              // "" = no status line
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ModeCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << "switch " << c.modeSwitch;
}

class ModeSwitchTest : public ToolTest, public ::testing::WithParamInterface<ModeCase> {};

// Each case writes the same three modes, so a difference in what reads back comes from the switch
// alone. At switch 6, for example, the library mode written to RS-422 reads back as user defined.
TEST_P(ModeSwitchTest, WrittenModeReadsBackAsTheSwitchDecides) {
    const ModeCase& c = GetParam();
    startSim({"--switch", QString::number(c.modeSwitch)});
    ToolResult w = tool({"mode", "write", "--slot", "2", "--rs232", "dedicated", "--rs422",
                         "library", "--operation", "standalone"});
    ASSERT_EQ(w.exitCode, 0) << w.err;
    EXPECT_TRUE(hasLine(w.err, "Write: Operation Mode Transmission is completed.")) << w.err;

    ToolResult r = tool({"mode", "read", "--slot", "2"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(hasLine(r.err, "Read: Operation mode is received.")) << r.err;
    // hasLine matches whole lines, so a plain "RS-422: Dedicated Mode" would not pass for the
    // longer line with the greyed remark.
    for (const auto& line : c.lines) {
        EXPECT_TRUE(hasLine(r.out, line)) << line << "\n--- got:\n" << r.out;
    }
    // The empty status needs a branch of its own: hasLine finds an empty line at the end of any
    // text that closes with a newline, so it would pass without proving that the status is absent.
    if (c.status.empty()) {
        EXPECT_EQ(r.out.find("Mode switch number"), std::string::npos) << r.out;
    } else {
        EXPECT_TRUE(hasLine(r.out, c.status)) << r.out;
    }

    // The module keeps what was written, whatever its switch shows.
    sim::ModuleState state = stopSim();
    // The expected values are those of the write and not of the read: dedicated is held as 1,
    // library as 2 and standalone as 1, even where switch 1 makes the read say Interlock.
    EXPECT_EQ(state.slot[2].mode.mode232, 1);
    EXPECT_EQ(state.slot[2].mode.mode422, 2);
    EXPECT_EQ(state.slot[2].mode.channelOperation, 1);
}

// The lambda turns each case into a suffix such as switch9. GoogleTest wants these suffixes unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Switch, ModeSwitchTest,
    ::testing::Values(
        ModeCase{9,
                 {"RS-232C: Dedicated Mode", "RS-422: Library Mode", "Channel: Stand Alone"},
                 "Mode switch number : 9 [Online Mode]"},
        ModeCase{6,
                 {"RS-232C: Tolvan Mode", "RS-422: User Defined Mode", "Channel: Stand Alone"},
                 "Mode switch number : 6 [Offline Mode]"},
        ModeCase{1,
                 {"RS-232C: Dedicated Mode",
                  "RS-422: Dedicated Mode (greyed under Interlock, where the two sides work "
                  "together)",
                  "Channel: Interlock"},
                 "Mode switch number : 1 [Offline Mode]"},
        ModeCase{
            8, {"RS-232C: Dedicated Mode", "RS-422: Library Mode", "Channel: Stand Alone"}, ""}),
    [](const auto& info) { return "switch" + std::to_string(info.param.modeSwitch); });

// Under Interlock the editor's dialog keeps its RS-422 buttons as they were and greys them;
// the command line prints what the module holds, and says why the editor greys it.
TEST_F(ToolTest, ModeReadUnderInterlockPrintsTheStoredRs422Mode) {
    startSim();
    ToolResult w = tool({"mode", "write", "--slot", "3", "--rs232", "user", "--rs422", "library",
                         "--operation", "interlock"});
    ASSERT_EQ(w.exitCode, 0) << w.err;
    ToolResult r = tool({"mode", "read", "--slot", "3"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The whole output is compared, so an extra line or a changed order fails too. Interlock comes
    // from the write here, with the switch at 9, whereas in the switch 1 case above it appears
    // although standalone was written.
    EXPECT_EQ(
        r.out,
        "Slot: 3\nLocation: Local\nRS-232C: User Defined Mode\nRS-422: Library Mode (greyed "
        "under Interlock, where the two sides work together)\nChannel: Interlock\nMode switch "
        "number : 9 [Online Mode]\n");
}

TEST_F(ToolTest, SystemInformationOfTheOs) {
    startSim({"--os", "Tarn OS 3.07 test build"});
    ToolResult r = tool({"info", "--slot", "0", "--what", "os"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(hasLine(r.out, "Description: Tarn OS 3.07 test build")) << r.out;
    EXPECT_TRUE(hasLine(r.err, "Read: Lib information is received")) << r.err;
}

// Builds a library file in memory. The size must be at least 64, since bytes up to 63 are set by
// index, and a description of up to 41 bytes keeps a zero behind it.
QByteArray libraryFile(const std::string& description, int size) {
    QByteArray lib(size, '\x5A');
    QByteArray sig("QX&R SYS TARN");
    // The signature's 13 characters fill bytes 0 to 12, and the zero at 13 ends it. Byte 17 is the
    // type the module later reports. The length at 18 and 19 stays zero, so that the test can see
    // it filled in on the way out.
    lib.replace(0, sig.size(), sig);
    lib[13] = 0;
    lib[17] = 3;
    lib[18] = 0;
    lib[19] = 0;
    for (int i = 22; i < 64; ++i) {
        lib[i] = 0;
    }
    // As many bytes are removed as are put in, so the size does not change. "Protocol pack 4.2"
    // takes bytes 22 to 38, and the zeros from 39 on end it.
    lib.replace(22, static_cast<int>(description.size()), QByteArray::fromStdString(description));
    return lib;
}

TEST_F(ToolTest, LibraryWrittenToFlashReadsBackItsDescription) {
    startSim();
    QByteArray lib = libraryFile("Protocol pack 4.2", 1000);
    QString libPath = path("pack.lib");
    {
        // The inner scope closes the file, which flushes it to disk before the tool opens it.
        QFile f(libPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(lib);
    }
    ToolResult w = tool({"flash", libPath, "--slot", "5"});
    ASSERT_EQ(w.exitCode, 0) << w.err;
    EXPECT_TRUE(hasLine(w.err, "Write: Lib file transmission is completed.")) << w.err;
    // The length is patched into what is sent, never into the user's file.
    EXPECT_EQ(fileBytes(libPath), lib) << "the library file on disk changed";

    ToolResult r = tool({"info", "--slot", "5", "--what", "library"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(hasLine(r.out, "Description: Protocol pack 4.2")) << r.out;

    sim::ModuleState state = stopSim();
    ASSERT_TRUE(state.slot[5].library.written);
    EXPECT_EQ(state.slot[5].library.type, 3);
    // The image as sent: the file with its length patched in at 18.
    QByteArray sent = lib;
    // 1000 is 0x03E8, stored low byte first: E8 at 18 and 03 at 19.
    sent[18] = static_cast<char>(0xE8);
    sent[19] = 0x03;
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(state.slot[5].library.image.data()),
                         static_cast<int>(state.slot[5].library.image.size())),
              sent);
}

// The sample library tarn-sim hands out loads as a library and goes into flash memory; a
// second hand-out does not replace a file that is there.
TEST_F(ToolTest, SampleLibraryFromTheSimulatorGoesIntoFlash) {
    const QString libPath = path("sample.lib");
    QProcess give;
    give.start(simPath(), {"--sample-lib", libPath});
    ASSERT_TRUE(give.waitForFinished(10000));
    EXPECT_EQ(give.exitCode(), 0) << give.readAllStandardError().toStdString();
    EXPECT_EQ(give.readAllStandardOutput().toStdString(),
              libPath.toStdString() +
                  ": a library file of 1000 bytes, type 1, \"Tarn sample library (tarn-sim)\"\n");
    const QByteArray lib = fileBytes(libPath);
    // The checks below index into the bytes, so a missing or short file has to end the test here.
    ASSERT_EQ(lib.size(), 1000);
    // The explicit 14 takes in the literal's closing zero, which belongs to the signature.
    EXPECT_EQ(lib.left(14), QByteArray("QX&R SYS TARN", 14));
    EXPECT_EQ(lib[17], 1);
    // Unlike the output of libraryFile, the sample already carries its length, 1000, low byte
    // first.
    EXPECT_EQ(lib.mid(18, 2), QByteArray("\xE8\x03", 2));

    startSim();
    ToolResult w = tool({"flash", libPath, "--slot", "2"});
    ASSERT_EQ(w.exitCode, 0) << w.err;
    EXPECT_TRUE(hasLine(w.out, "Description: Tarn sample library (tarn-sim)")) << w.out;
    ToolResult r = tool({"info", "--slot", "2", "--what", "library"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(hasLine(r.out, "Description: Tarn sample library (tarn-sim)")) << r.out;
    sim::ModuleState state = stopSim();
    EXPECT_EQ(state.slot[2].library.type, 1);
    EXPECT_EQ(state.slot[2].library.image.size(), 1000u);

    {
        // Any content that is not a library will do: the bytes must come through the refused
        // hand-out untouched.
        QFile f(path("pack.lib"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("mine");
    }
    QProcess twice;
    twice.start(simPath(), {"--sample-lib", path("pack.lib")});
    ASSERT_TRUE(twice.waitForFinished(10000));
    EXPECT_EQ(twice.exitCode(), 1);
    EXPECT_EQ(
        twice.readAllStandardError().toStdString(),
        "tarn-sim: " + path("pack.lib").toStdString() + " exists; give a name that does not\n");
    EXPECT_EQ(fileBytes(path("pack.lib")), "mine");
}

TEST_F(ToolTest, EmptySlotRefusesTheMaintenanceRequest) {
    // Only slots 0 to 9 are filled, so slot 12 is refused by the module's own reply, and the tool
    // ends with status 1 and no description.
    startSim({"--slots", "0-9"});
    ToolResult r = tool({"info", "--slot", "12", "--what", "os"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(hasLine(r.err, "Response NAK: Invalid Slot Number!")) << r.err;
    EXPECT_EQ(r.out.find("Description:"), std::string::npos);
}

// The fault string goes to the simulator as it is, and the line must appear whole in the tool's
// error output.
struct ReplyFault {
    const char* name;
    const char* fault;
    std::string line;
};

void PrintTo(const ReplyFault& c, std::ostream* os) {
    *os << c.name;
}

class ReplyFaultTest : public ToolTest, public ::testing::WithParamInterface<ReplyFault> {};

// Besides the fault's message, neither the success line nor any mode status may appear, so a bad
// reply is not shown as a result.
TEST_P(ReplyFaultTest, MaintenanceReplyFaultShowsItsMessageAndNothingElse) {
    startSim({"--fault", GetParam().fault});
    ToolResult r = tool({"mode", "read", "--slot", "4"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(hasLine(r.err, GetParam().line)) << r.err;
    EXPECT_EQ(r.err.find("Operation mode is received."), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("Mode switch number"), std::string::npos) << r.out;
}

// The space that ends the BCC message matters, because hasLine compares up to the newline. The
// names become test suffixes, so they must be unique and free of spaces and dots.
INSTANTIATE_TEST_SUITE_P(
    Faults, ReplyFaultTest,
    ::testing::Values(
        ReplyFault{"replyBcc", "read.22:bcc", "Response Error: BCC is incorrect. "},
        ReplyFault{"replyGarbage", "read.22:garbage", "Response Error: Unknown Response"},
        ReplyFault{"replyNak", "read.22:nak=4A", "Response NAK: No Response!"},
        ReplyFault{"requestNak", "write.11:nak=49", "Response NAK: Tarn is not in flash mode!"},
        ReplyFault{"requestWrongEcho", "write.11:echo", "Response ACK: 'Z(z)': no response!!"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarn::e2e
