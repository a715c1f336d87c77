// tarn-frame ports: the devices present, the four assignments with their source, and
// --set / --unset on the assignments.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/cli_run.h"
#include "cli/commands.h"
#include "serial/port_settings.h"
#include "support/port_stand_ins.h"
#include "support/special_files.h"

namespace tarn {
namespace {

class PortsCommandTest : public ::testing::Test {
  protected:
    // The environment belongs to the whole process: a variable inherited from the shell, or set by
    // an earlier test, would change the source shown for a port.
    void SetUp() override {
        for (const char* v : {"TARN_COM1", "TARN_COM2", "TARN_COM3", "TARN_COM4"}) {
            ::unsetenv(v);
        }
    }
    // Fresh streams for each call keep one command's text out of the next one's checks, while
    // changes to the store stay in place.
    int run(const std::vector<std::string>& args) {
        std::ostringstream o, e;
        const int code = runCli(args, o, e, store, devices);
        out = o.str();
        err = e.str();
        return code;
    }

    // saved holds COM1 to COM4 at indexes 0 to 3, an empty string meaning no assignment.
    // assignCalls counts the attempts to change them, and a text in failWith makes such an attempt
    // fail.
    test::MemoryPortAssignments store;
    test::FixedDeviceList devices{test::sampleDevices()};
    std::string out;
    std::string err;
};

TEST_F(PortsCommandTest, ListsTheDevicesAndWhatEachPortStandsFor) {
    // Gives each port a different source: COM1 its saved path, COM2 the option over a saved path,
    // COM3 the environment, and COM4 the default.
    store.saved = {"/dev/ttyUSB0", "/dev/ttyUSB1", "", ""};
    ::setenv("TARN_COM3", "/dev/ttyACM0", 1);
    EXPECT_EQ(run({"ports", "--com2", "/dev/pts/7"}), 0) << err;
    EXPECT_EQ(err, "");
    // The full text is compared, so the padding counts too: the longest path has 12 characters,
    // and a path of 10 such as /dev/pts/7 gets four spaces instead of two. The saved path that the
    // option overrides is still shown.
    EXPECT_EQ(out,
              "Serial devices present:\n"
              "  /dev/ttyS0    in use (process 812, minicom)\n"
              "  /dev/ttyUSB0  FT232R USB UART (FTDI, serial number A50285BI)\n"
              "                /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0\n"
              "\n"
              "COM ports:\n"
              "  COM1  /dev/ttyUSB0  saved\n"
              "  COM2  /dev/pts/7    option --com2 (saved: /dev/ttyUSB1)\n"
              "  COM3  /dev/ttyACM0  environment TARN_COM3\n"
              "  COM4  /dev/ttyS3    default\n"
              "Assignments are kept in /memory/ports.conf.\n");
    // An option such as --com2 holds for this one command and must not be kept.
    EXPECT_EQ(store.assignCalls, 0);
}

TEST_F(PortsCommandTest, NoDevicesAndTextsThatCouldSteerTheTerminal) {
    devices.devices.clear();
    EXPECT_EQ(run({"ports"}), 0);
    // Only the first line is compared; the list of COM ports still follows it.
    EXPECT_EQ(out.substr(0, out.find('\n')),
              "Serial devices present: none (pseudo-terminals are not listed)");
    SerialDevice odd;
    odd.path = "/dev/ttyUSB9";
    // ESC ]0; up to BEL is the sequence by which a terminal's title is set. A device's description
    // comes from the hardware, so it may hold such bytes.
    odd.description = "evil\x1b]0;owned\x07";
    devices.devices = {odd};
    EXPECT_EQ(run({"ports"}), 0);
    // The doubled backslash in the literal means that the output holds the four visible characters
    // \x1B in place of the control byte.
    EXPECT_NE(out.find("  /dev/ttyUSB9  evil\\x1B]0;owned\\x07\n"), std::string::npos) << out;
}

TEST_F(PortsCommandTest, SetAndUnsetChangeTheAssignmentsInOneGo) {
    // COM1 starts with a path, so that the command below has something to remove as well as
    // something to add.
    store.saved = {"/dev/ttyUSB0", "", "", ""};
    // Paths that no machine has, so that each is reported as not present.
    EXPECT_EQ(run({"ports", "--set", "COM2", "/dev/tarn-none/3", "--unset", "com1", "--set", "com4",
                   "/dev/serial/by-id/usb-x"}),
              0)
        << err;
    // Port names are taken in either case: com1 empties index 0 and com4 fills index 3. COM3 was
    // not named and stays empty.
    EXPECT_EQ(store.saved, (SavedPorts{"", "/dev/tarn-none/3", "", "/dev/serial/by-id/usb-x"}));
    // All three changes go to the store in a single call, so they are kept or refused together.
    EXPECT_EQ(store.assignCalls, 1);
    // The report follows the order of the ports, not of the options: COM2 was given first, but
    // COM1 is told first.
    EXPECT_EQ(out.substr(0, out.find("COM ports:")),
              "COM1: assignment removed\n"
              "COM2: assigned /dev/tarn-none/3\n"
              "  (/dev/tarn-none/3 is not present now)\n"
              "COM4: assigned /dev/serial/by-id/usb-x\n"
              "  (/dev/serial/by-id/usb-x is not present now)\n");
    // The listing after the change already shows the new state. The longest path now has 23
    // characters, so this one of 16 is followed by 7 + 2 = 9 spaces.
    EXPECT_NE(out.find("  COM2  /dev/tarn-none/3         saved\n"), std::string::npos) << out;
    // Changing lists no devices.
    EXPECT_EQ(devices.listCalls, 0);

    // Removing what is not there changes nothing and says so.
    EXPECT_EQ(run({"ports", "--unset", "COM3"}), 0) << err;
    EXPECT_EQ(store.saved, (SavedPorts{"", "/dev/tarn-none/3", "", "/dev/serial/by-id/usb-x"}));
    // The exit status is still 0, so a script may remove an assignment without first asking
    // whether there is one.
    EXPECT_EQ(out.substr(0, out.find("COM ports:")),
              "COM3: had no assignment (nothing to remove)\n");
}

TEST_F(PortsCommandTest, ARelativePathIsKeptAsTheAbsolutePathItNames) {
    EXPECT_EQ(run({"ports", "--set", "COM1", "link/com1"}), 0) << err;
    // A relative path would name another device once the command is run from another directory, so
    // the current one is joined to it when it is assigned. The path need not exist.
    EXPECT_EQ(store.saved[0], QDir::current().absoluteFilePath("link/com1").toStdString());
}

TEST_F(PortsCommandTest, ADeviceServersAddressIsAssignedAsGiven) {
    EXPECT_EQ(run({"ports", "--set", "COM3", "rfc2217://plant-gw:2217"}), 0) << err;
    // An address is not taken for a relative path: nothing is put in front of it.
    EXPECT_EQ(store.saved[2], "rfc2217://plant-gw:2217");
    // Whether it answers shows only when it is opened: no "not present".
    EXPECT_EQ(out.substr(0, out.find("COM ports:")), "COM3: assigned rfc2217://plant-gw:2217\n");
}

TEST_F(PortsCommandTest, UsageErrorsChangeNothing) {
    // err is the whole expected error text, not a part of it.
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // These cover a name outside the four ports, one port both set and removed, a path of blanks
    // only, and an address without its port number.
    const Case cases[] = {
        {{"ports", "--set", "COM5", "/dev/x"},
         "tarn-frame ports: COM5 is not one of COM1, COM2, COM3, COM4\n"},
        {{"ports", "--set", "COM1", "/dev/x", "--unset", "COM1"},
         "tarn-frame ports: COM1 is given twice\n"},
        {{"ports", "--set", "COM1", " "},
         "tarn-frame ports: --set COM1: the device path is empty (--unset removes it)\n"},
        {{"ports", "--set", "COM1", "tcp://plant-gw"},
         "tarn-frame ports: --set COM1: tcp://plant-gw: no port number (expected "
         "tcp://HOST:PORT or rfc2217://HOST:PORT)\n"},
        {{"ports", "--unset", "LPT1"},
         "tarn-frame ports: LPT1 is not one of COM1, COM2, COM3, COM4\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.args), kExitUsage);
        EXPECT_EQ(err, c.err);
        EXPECT_EQ(out, "");
    }
    // A --set with one of its two values missing is reported with another prefix, tarn-frame:
    // instead of tarn-frame ports:, and only that beginning is checked.
    EXPECT_EQ(run({"ports", "--set", "COM1"}), kExitUsage);
    EXPECT_EQ(err.rfind("tarn-frame: --set", 0), 0u) << err;
    // The counter runs over the whole test, so this one check covers every command above.
    EXPECT_EQ(store.assignCalls, 0);
    EXPECT_EQ(store.saved, SavedPorts{});
}

TEST_F(PortsCommandTest, AssignmentsThatCannotBeKeptFail) {
    // The store's own reason must reach the user unchanged after the command's words.
    store.failWith = "/ro/tarn-frame-editor.conf: cannot be written";
    EXPECT_EQ(run({"ports", "--set", "COM1", "/dev/ttyUSB0"}), kExitFailed);
    EXPECT_EQ(err,
              "tarn-frame ports: the assignment could not be kept: /ro/tarn-frame-editor.conf: "
              "cannot be written\n");
    // No line may claim an assignment before the store has accepted it.
    EXPECT_EQ(out, "");
}

// Over the settings file itself: a damaged one is listed from but left as it is, and one
// that is no regular file is neither waited on nor replaced; both are named.
TEST_F(PortsCommandTest, ASettingsFileThatMayNotBeWrittenIsNamedAndLeftAsItIs) {
    QTemporaryDir dir;
    const QString damaged = dir.filePath("damaged.conf");
    // The third line lacks its equals sign. The line before it is sound, so COM1 can still be
    // read.
    const QByteArray text = "[ports]\nCOM1=/dev/ttyUSB0\nCOM2 /dev/ttyUSB1\n";
    {
        // The enclosing block ends the life of f, which flushes and closes the file before the
        // command reads it.
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // The same text is expected twice: as the reason a change fails, and as a notice beside a
    // listing that succeeds.
    const std::string problem = damaged.toStdString() +
                                ": line 3 is not a setting (NAME=VALUE); the file is left as it is "
                                "until that line is mended or removed";
    SettingsPortAssignments settings(damaged);
    // Does what run does, but on the real settings. It holds them by reference, so giving settings
    // a new value further down changes what later calls work on.
    auto runOn = [&](const std::vector<std::string>& args) {
        std::ostringstream o, e;
        const int code = runCli(args, o, e, settings, devices);
        out = o.str();
        err = e.str();
        return code;
    };
    EXPECT_EQ(runOn({"ports", "--set", "COM2", "/dev/ttyUSB1"}), kExitFailed);
    EXPECT_EQ(err, "tarn-frame ports: the assignment could not be kept: " + problem + "\n");
    EXPECT_EQ(out, "");
    QFile after(damaged);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    // Compared byte for byte: saving would have had to drop or rewrite the line that could not be
    // understood.
    EXPECT_EQ(after.readAll(), text);

    // Reading goes on past the damage: the listing succeeds with COM1 from the sound line, and the
    // problem goes to the error stream alone.
    EXPECT_EQ(runOn({"ports"}), kExitOk);
    EXPECT_NE(out.find("  COM1  /dev/ttyUSB0  saved\n"), std::string::npos) << out;
    EXPECT_EQ(err, "tarn-frame ports: " + problem + "\n");

    // Opening a FIFO to read normally blocks until some process opens it to write, and here none
    // does, so the kind of file has to be found out without such an open.
    test::FifoWithoutWriter fifo(dir.filePath("fifo.conf"));
    ASSERT_TRUE(fifo.made());
    settings = SettingsPortAssignments(dir.filePath("fifo.conf"));
    // One limit of a second covers both commands below; a steady clock is not moved by changes to
    // the system time.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(runOn({"ports"}), kExitOk);
    EXPECT_EQ(err, "tarn-frame ports: " + dir.filePath("fifo.conf").toStdString() +
                       ": a FIFO, not a regular file\n");
    EXPECT_EQ(runOn({"ports", "--set", "COM1", "/dev/ttyUSB0"}), kExitFailed);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    // Saving by putting a new file in the old one's place would have left a regular file here.
    EXPECT_FALSE(QFileInfo(dir.filePath("fifo.conf")).isFile());
}

}  // namespace
}  // namespace tarn

namespace tarn {
namespace {

// ports --json: what the words list, as values.
TEST_F(PortsCommandTest, JsonListsTheDevicesAndEachPortsSource) {
    // The same start as in the listing in words, so that the two forms can be held against each
    // other.
    store.saved = {"/dev/ttyUSB0", "/dev/ttyUSB1", "", ""};
    ::setenv("TARN_COM3", "/dev/ttyACM0", 1);
    ASSERT_EQ(run({"ports", "--com2", "/dev/pts/7", "--json"}), 0) << err;
    // parse throws on anything but one JSON value, so a stray word before or after it on the
    // output fails the test too.
    const nlohmann::json j = nlohmann::json::parse(out);
    ASSERT_EQ(j["devices"].size(), 2u);
    EXPECT_EQ(j["devices"][0]["path"], "/dev/ttyS0");
    EXPECT_EQ(j["devices"][0]["inUse"], true);
    EXPECT_EQ(j["devices"][0]["holderPid"], 812);
    EXPECT_EQ(j["devices"][0]["holderName"], "minicom");
    EXPECT_EQ(j["devices"][1]["description"], "FT232R USB UART");
    EXPECT_EQ(j["devices"][1]["manufacturer"], "FTDI");
    EXPECT_EQ(j["devices"][1]["serialNumber"], "A50285BI");
    EXPECT_EQ(j["devices"][1]["stableLink"],
              "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    // One expected entry of comPorts. A null saved stands for JSON null, a port without an
    // assignment.
    struct Port {
        const char* device;
        const char* source;
        const char* detail;
        const char* saved;
    };
    // COM2 shows why device and saved are separate: the option's path is in use while the saved
    // one is still reported.
    const Port ports[] = {{"/dev/ttyUSB0", "saved", "saved", "/dev/ttyUSB0"},
                          {"/dev/pts/7", "option", "option --com2", "/dev/ttyUSB1"},
                          {"/dev/ttyACM0", "environment", "environment TARN_COM3", nullptr},
                          {"/dev/ttyS3", "default", "default", nullptr}};
    ASSERT_EQ(j["comPorts"].size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const nlohmann::json& p = j["comPorts"][i];
        EXPECT_EQ(p["name"], "COM" + std::to_string(i + 1));
        EXPECT_EQ(p["device"], ports[i].device);
        EXPECT_EQ(p["source"], ports[i].source);
        EXPECT_EQ(p["detail"], ports[i].detail);
        // Null needs a branch of its own, because comparing a JSON value with a null character
        // pointer would try to make a string of it.
        if (ports[i].saved == nullptr) {
            EXPECT_TRUE(p["saved"].is_null());
        } else {
            EXPECT_EQ(p["saved"], ports[i].saved);
        }
    }
    EXPECT_EQ(j["assignmentsFile"], "/memory/ports.conf");
    EXPECT_TRUE(j["problem"].is_null());
    // A plain listing has no changes key at all, rather than an empty list.
    EXPECT_FALSE(j.contains("changes"));

    ASSERT_EQ(run({"ports", "--set", "COM4", "tcp://rack2:4001", "--unset", "COM1", "--json"}), 0)
        << err;
    const nlohmann::json changed = nlohmann::json::parse(out);
    ASSERT_EQ(changed["changes"].size(), 2u);
    // As in the words, the changes come in port order although COM4 was given first.
    EXPECT_EQ(changed["changes"][0]["name"], "COM1");
    EXPECT_TRUE(changed["changes"][0]["assigned"].is_null());
    EXPECT_EQ(changed["changes"][1]["name"], "COM4");
    EXPECT_EQ(changed["changes"][1]["assigned"], "tcp://rack2:4001");
    // The same answer already lists the new assignment, so a script needs no second command to see
    // it.
    EXPECT_EQ(changed["comPorts"][3]["device"], "tcp://rack2:4001");
    EXPECT_FALSE(changed.contains("devices"));
    // "present" as the words tell it: a path is there or not; a removal or a device
    // server's address has no answer.
    EXPECT_TRUE(changed["changes"][0]["present"].is_null());
    EXPECT_TRUE(changed["changes"][1]["present"].is_null());
    QTemporaryDir dir;
    const std::string there = dir.filePath("ttyUSB7").toStdString();
    // Opening for writing creates the file, and the temporary object closes it at the end of the
    // statement. An ordinary empty file will do, since present tells only whether the path exists.
    ASSERT_TRUE(QFile(QString::fromStdString(there)).open(QIODevice::WriteOnly));
    ASSERT_EQ(run({"ports", "--set", "COM2", there, "--set", "COM3", "/dev/tarn-none/3", "--json"}),
              0)
        << err;
    const nlohmann::json paths = nlohmann::json::parse(out);
    ASSERT_EQ(paths["changes"].size(), 2u);
    EXPECT_EQ(paths["changes"][0]["present"], true);
    EXPECT_EQ(paths["changes"][1]["present"], false);
    ::unsetenv("TARN_COM3");
}

}  // namespace
}  // namespace tarn
