/*
 * Runs show, check, export, compile and new on files in a temporary directory and compares exit
 * status, standard output and standard error, often to the letter; one test drives TerminalUi
 * directly. A test edits the working copy in `docs`, writes it to disk, runs the tool on the path
 * and, for commands that write, reads the result back. Writing goes through Save where the
 * document is acceptable and as raw bytes where Save would refuse it. Edits have to precede the
 * write, since the tool sees only the file. A second fixture repeats the pattern for --json
 * output.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/cli_result.h"
#include "cli/cli_run.h"
#include "cli/sample_document.h"
#include "cli/terminal_ui.h"
#include "document/document_passes.h"
#include "document/download_image.h"
#include "document/frame_file.h"
#include "editing/control_names.h"
#include "support/file_faults.h"
#include "support/recording_ui.h"

namespace tarn {
namespace {

using test::readAll;

using Result = test::CliResult;

Result run(const std::vector<std::string>& args) {
    return test::runTool(args);
}

// The first newline must also be the last character: "a\n" passes, "a\nb\n" and "a" do not. The
// empty string is ruled out first because size() - 1 would wrap round to npos, the very value find
// gives when there is no newline.
bool isOneLine(const std::string& s) {
    return !s.empty() && s.find('\n') == s.size() - 1;
}

class FileCommandsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetDocument(docs);
        copySavedToWorking(docs);
    }
    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }
    // Saves the working copy as NAME with COM port `com`.
    std::string save(const char* name, int com = 0) {
        // `com` counts from 0, so 2 is shown as COM3. `docs` itself is passed, not a copy, and
        // after Save docs.saved holds what was written, which the compile test builds on. A failed
        // Save marks the test as failed but still returns the path.
        test::RecordingUi ui;
        EXPECT_TRUE(saveFrameFileAt(dir.filePath(name), docs, com, ui));
        return path(name);
    }

    // `odd` is the sentence naming the file and its first odd field, without the "tarn-frame: " in
    // front or the newline behind. `output` is where compile would write and must not exist when
    // this is called.
    void expectRefusedUnlessForced(const std::string& file, const std::string& odd,
                                   const std::string& output);

    QTemporaryDir dir;
    Documents docs;
};

TEST_F(FileCommandsTest, ShowPrintsParametersAndEveryFieldOfEachFrame) {
    FrameDocument& d = docs.working;
    d.setChannel(422);
    d.setStation(12);
    d.setLineType(2);
    d.setSerialSettings(0x08 | 0x60 | 0x80);  // 76800, 7 data bits, even, 2 stop bits
    d.setInitCommand("ATDT");
    d.setMonitorEntry(1);
    RecordView poll = d.record(3);
    // The frame gets no direction, header, tail or response, so these lines print their defaults:
    // Send and none. Segments 1, 2 and 8 are set; the empty slots between are left out and the
    // numbers still follow the slot, so slot 7 prints as SG8.
    poll.setName("POLL");
    poll.slot(0).setKind(SegmentKind::ConstAscii);
    poll.slot(0).setText("RD");
    poll.slot(0).setSize(2);
    poll.slot(1).setKind(SegmentKind::ConstHex);
    poll.slot(1).textBytes()[0] = 0x0D;
    poll.slot(1).textBytes()[1] = 0x0A;
    poll.slot(1).setSize(2);
    poll.slot(7).setKind(SegmentKind::ArrayConvert);
    poll.slot(7).setText("SD1");
    poll.slot(7).setSize(10);
    RecordView ans = d.record(9);
    ans.setName("ANS");
    ans.setTxRx(2);
    ans.setResponseName("POLL");
    // Eight header bytes with no 253 to close them, and show has to print them all. The tail below
    // is shorter, so 253 closes it, and 254 in it stands for [BCC].
    const std::uint8_t header[8] = {2, 3, 4, 6, 21, 1, 5, 7};
    std::copy(header, header + 8, ans.header().begin());
    ans.tail()[0] = 3;
    ans.tail()[1] = 254;
    ans.tail()[2] = 253;
    ans.slot(2).setKind(SegmentKind::ArrayNone);
    ans.slot(2).setText("RD1");
    ans.slot(2).setSize(4);
    ans.bcc().setRule(5);
    ans.bcc().setDataType(2);
    ans.bcc().setMaskOp(2);
    ans.bcc().setMaskValue(0x30);
    // The range is stored as characters for the letters and brackets but as plain numbers for the
    // indexes: the byte 2, not the digit '2'. It prints as H[2]~T[1]. Mask operation 2 with 0x30
    // prints as |30.
    const std::uint8_t range[] = {'H', '[', 2, ']', '~', 'T', '[', 1, ']'};
    std::ranges::copy(range, ans.bcc().range().begin());
    std::string file = save("a.frm", 2);

    Result r = run({"show", file});
    EXPECT_EQ(r.code, kExitOk);
    EXPECT_EQ(r.err, "");
    // Nothing names the file: git shows a frame file's changes through `show` of a copy.
    EXPECT_EQ(r.out,
              "COM port: COM3\n"
              "Channel: RS422 side\n"
              "Station: 12\n"
              "Type: RS 485\n"
              "Baud rate: 76800\n"
              "Data bits: 7\n"
              "Parity: Even\n"
              "Stop bits: 2\n"
              "Init command: ATDT\n"
              "Monitor entry: 16x20\n"
              "Frames: 2\n"
              "\n"
              "Frame 3: POLL\n"
              "  Direction: Send\n"
              "  Header: none\n"
              "  SG1: constant (ASCII) \"RD\"\n"
              "  SG2: constant (hex) 0D0A\n"
              "  SG8: array (Convert) \"SD1\" size 10\n"
              "  Tail: none\n"
              "  BCC: Default, ASCII, range H[1]~T[0], mask &ff (the tail has no [BCC])\n"
              "  Response: none\n"
              "\n"
              "Frame 9: ANS\n"
              "  Direction: Receive\n"
              "  Header: [STX][ETX][EOT][ACK][NAK][SOH][ENQ][BEL]\n"
              "  SG3: array (None) \"RD1\" size 4\n"
              "  Tail: [ETX][BCC]\n"
              "  BCC: XOR 2, Hex, range H[2]~T[1], mask |30\n"
              "  Response: POLL\n");
    EXPECT_EQ(r.out.find("Summary"), std::string::npos);
}

TEST_F(FileCommandsTest, ShowOfValuesNoListOffers) {
    docs.working.setSerialSettings(0xFFFF);
    docs.working.setStation(40);
    docs.working.setLineType(0);
    std::string file = save("a.frm");
    // Such a file is odd: shown only when asked, after the warning.
    Result r = run({"show", file, "--force"});
    EXPECT_EQ(r.code, kExitOk);
    // The warning names the station because that is what makes the file odd. Serial settings of
    // 0xFFFF pass the check, as a case further down shows, although four of the lines here read
    // none because of them.
    EXPECT_EQ(r.err, "tarn-frame: warning: " + file + " is not a frame file: station 40\n");
    for (const char* line : {"Station: none\n", "Type: none\n", "Baud rate: none\n",
                             "Data bits: none\n", "Parity: none\n", "Stop bits: none\n"}) {
        EXPECT_NE(r.out.find(line), std::string::npos) << line;
    }
}

TEST_F(FileCommandsTest, ShowEscapesControlBytesFromTheFile) {
    docs.working.record(0).setName("A\x1b[2J\xff");
    // The frame names itself as its response, because a response that matches no defined frame
    // fails the check and Save would refuse the file.
    docs.working.record(0).setResponseName("A\x1b[2J\xff");
    docs.working.setInitCommand("AT\\Q\r");
    std::string file = save("a.frm");
    Result r = run({"show", file});
    EXPECT_EQ(r.code, kExitOk);
    EXPECT_NE(r.out.find("Frame 0: A\\x1B[2J\\xFF\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Response: A\\x1B[2J\\xFF\n"), std::string::npos) << r.out;
    // The backslash is escaped as well, as \x5C, so an escape in the output cannot be confused
    // with the same characters typed into the command.
    EXPECT_NE(r.out.find("Init command: AT\\x5CQ\\x0D\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
}

TEST_F(FileCommandsTest, ShowOneFrameWithItsLayout) {
    RecordView r = docs.working.record(6);
    r.setName("POLL");
    std::ranges::copy(std::array<std::uint8_t, 8>{2, 'A', 253, 253, 253, 253, 253, 253},
                      r.header().begin());
    r.slot(1).setKind(SegmentKind::ArrayConvert);
    r.slot(1).setText("SD1\x1b");  // a name a terminal must not take as an escape sequence
    r.slot(1).setSize(3);
    std::ranges::copy(std::array<std::uint8_t, 8>{3, 254, 253, 253, 253, 253, 253, 253},
                      r.tail().begin());
    r.bcc().setRule(3);
    r.bcc().setMaskOp(3);
    const std::uint8_t range[] = {'H', '[', 0, ']', '~', 'T', '[', 0, ']'};
    std::ranges::copy(range, r.bcc().range().begin());
    std::string file = save("a.frm");

    Result one = run({"show", file, "--frame", "6", "--layout"});
    EXPECT_EQ(one.code, kExitOk);
    EXPECT_EQ(one.out.find("File: "), std::string::npos);  // the frame alone
    EXPECT_NE(one.out.find("Frame 6: POLL\n"), std::string::npos) << one.out;
    // SG2 has three elements in Convert, two bytes each, hence 6 bytes. The braces mark the BCC
    // range: H[0]~T[0] runs from the first header byte to the first tail byte, so they enclose
    // everything up to the BCC itself.
    EXPECT_NE(one.out.find("  Layout: H {02[STX] 41 | SG2 <SD1\\x1B \u00D73 Convert: 6 bytes> | T "
                           "03[ETX]} <BCC SUM 2, ASCII: 2 bytes, ^ff>\n"
                           "  BCC range: H[0]~T[0] (the bytes between { and })\n"),
              std::string::npos)
        << one.out;

    // Every frame's layout with the whole file; none without --layout.
    Result all = run({"show", file, "--layout"});
    EXPECT_EQ(all.out.rfind("COM port: COM1\n", 0), 0u) << all.out;
    EXPECT_NE(all.out.find("  Layout: H {02[STX]"), std::string::npos);
    EXPECT_EQ(run({"show", file}).out.find("Layout:"), std::string::npos);
    // A record that is not defined is shown when asked for.
    EXPECT_NE(run({"show", file, "--frame", "0", "--layout"}).out.find("  Layout: (no bytes)\n"),
              std::string::npos);
    // Record numbers run from 0 to 63, so 64 is the first one out of range and counts as a usage
    // error.
    EXPECT_EQ(run({"show", file, "--frame", "64"}).code, kExitUsage);
}

// A deleted frame (Delete clears only the first byte of its name, header and tail) is shown
// as the editor shows it: as a new record, none of the old frame's bytes in it.
TEST_F(FileCommandsTest, ShowOfADeletedFrameShowsNoneOfItsOldBytes) {
    RecordView r = docs.working.record(4);
    r.setName("GONE");
    // Receive is set so that the expected "Direction: Send" proves the old value is not shown.
    // --frame is needed below, as show for the whole file prints defined frames only.
    r.setTxRx(2);
    std::ranges::copy(parseHeader("[STX][A]").bytes, r.header().begin());
    r.slot(0).setKind(SegmentKind::ConstAscii);
    r.slot(0).setText("AB");
    r.slot(0).setSize(2);
    std::ranges::copy(parseTail("[ETX][CR][LF]").bytes, r.tail().begin());
    clearFrame(docs, 4);
    ASSERT_EQ(r.tail()[1], '\r');  // the residue the file keeps
    const std::string file = save("deleted.frm");
    const Result shown = run({"show", file, "--frame", "4", "--layout"});
    EXPECT_EQ(shown.code, kExitOk);
    EXPECT_EQ(shown.out,
              "\nFrame 4: \n"
              "  Direction: Send\n"
              "  Header: none\n"
              "  Segments: none\n"
              "  Tail: none\n"
              "  BCC: Default, ASCII, range H[1]~T[0], mask &ff (the tail has no [BCC])\n"
              "  Response: none\n"
              "  Layout: (no bytes)\n");
}

TEST_F(FileCommandsTest, CheckWarnsOnStandardErrorAndStrictMakesWarningsFail) {
    docs.working.record(3).setName("RX");
    docs.working.record(3).setTxRx(2);  // a receive frame with an empty header
    std::string file = save("w.frm");
    const std::string warning =
        "tarn-frame: warning: Frame 3: A receive frame with an empty header: the module cannot "
        "tell where it begins.\n";

    Result r = run({"check", file});
    EXPECT_EQ(r.code, kExitOk);
    EXPECT_EQ(r.out, file + ": check passed\n");
    EXPECT_EQ(r.err, warning);

    // The same warning is printed first, then a line with the count. The passed line on standard
    // output is gone, so a script cannot read success there.
    r = run({"check", file, "--strict"});
    EXPECT_EQ(r.code, kExitFailed);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, warning + "tarn-frame: " + file + ": 1 warning (--strict)\n");

    // Without warnings --strict passes.
    docs.working.record(3).header()[0] = 2;
    std::string clean = save("c.frm");
    EXPECT_EQ(run({"check", clean, "--strict"}).code, kExitOk);
    EXPECT_EQ(run({"check", clean, "--strict"}).err, "");
}

// check fails for every file that does not hold a frame file, naming its first odd field;
// values the editor itself produces, however rare, pass. Opening is otherwise unchanged:
// show still shows such a file.
TEST_F(FileCommandsTest, CheckFailsForFilesThatAreNotFrameFilesNamingTheField) {
    const QByteArray good = readAll(QString::fromStdString(save("good.frm")));
    ASSERT_EQ(run({"export", path("good.frm"), "-o", path("good.json")}).code, kExitOk);
    const QByteArray json = readAll(dir.filePath("good.json"));
    ASSERT_GT(json.size(), 0);

    using Edit = std::function<void(FrameDocument&)>;
    // A case gives either `bytes`, written as they are, or `edit`, applied to a new document that
    // then goes through Save. `odd` is the text expected after "is not a frame file: ".
    struct Case {
        const char* what;
        QByteArray bytes;  // written as the file when `edit` is empty
        Edit edit;         // otherwise the working copy with this edit, saved
        std::string odd;   // empty: the check passes
    };
    // The sizes around 24100 show that only the exact length is taken. Records count from 0 and
    // segments from 1 in the messages, so record(2).slot(3) is "record 2 segment 4".
    const std::vector<Case> cases = {
        {"a text", "hello\n", {}, "size 6 bytes (a frame file holds 24100)"},
        {"an empty file", "", {}, "size 0 bytes (a frame file holds 24100)"},
        {"the JSON export",
         json,
         {},
         "size " + std::to_string(json.size()) + " bytes (a frame file holds 24100)"},
        {"one byte more",
         good + QByteArray(1, '\0'),
         {},
         "size 24101 bytes (a frame file holds 24100)"},
        {"one byte less",
         good.left(good.size() - 1),
         {},
         "size 24099 bytes (a frame file holds 24100)"},
        {"station 40", {}, [](FrameDocument& d) { d.setStation(40); }, "station 40"},
        {"a kind no segment has",
         {},
         [](FrameDocument& d) {
             // The name makes the record a frame. Without it the same kind 7 is passed over, as
             // the last case shows.
             d.record(2).setName("ODD");
             d.record(2).slot(3).setKindValue(7);
         },
         "record 2 segment 4 kind 7"},
        {"a direction beyond Receive",
         {},
         [](FrameDocument& d) {
             d.record(63).setName("LAST");
             d.record(63).setTxRx(3);
         },
         "record 63 txRx 3"},
        {"the frame file as saved", good, {}, ""},
        {"the missing baud", {}, [](FrameDocument& d) { d.setSerialSettings(0xFFFF); }, ""},
        {"an odd kind in a frame not defined",
         {},
         [](FrameDocument& d) { d.record(2).slot(3).setKindValue(7); },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string file;
        if (c.edit) {
            // A fresh document for each case, or station 40 from an earlier one would still be in
            // later files and make them odd too.
            resetDocument(docs);
            copySavedToWorking(docs);
            c.edit(docs.working);
            file = save("case.frm");
        } else {
            file = path("case.frm");
            ASSERT_TRUE(test::writeAll(QString::fromStdString(file), c.bytes));
        }
        Result r = run({"check", file});
        if (c.odd.empty()) {
            EXPECT_EQ(r.code, kExitOk);
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(r.out, file + ": check passed\n");
            // A file that check passes must also open in show without --force. The rest of the
            // loop is for odd files.
            EXPECT_EQ(run({"show", file}).code, kExitOk);
            continue;
        }
        const std::string odd = file + " is not a frame file: " + c.odd;
        EXPECT_EQ(r.code, kExitFailed);
        EXPECT_EQ(r.err, "tarn-frame: " + odd + "\n");
        EXPECT_EQ(r.out, "");
        expectRefusedUnlessForced(file, odd, path("out.dwn"));
    }
}

// show, export and compile refuse a file that is not a frame file as write does, naming its
// first odd field; --force goes on after the same words as a warning.
void FileCommandsTest::expectRefusedUnlessForced(const std::string& file, const std::string& odd,
                                                 const std::string& output) {
    // The loop variable is a std::string so that the comparison with "compile" below looks at the
    // characters; on const char* it would compare addresses.
    for (const std::string command : {"show", "export", "compile"}) {
        SCOPED_TRACE(command);
        std::vector<std::string> args = {command, file};
        // Without -o compile would write frame.dwn into the current directory, outside the test's
        // own.
        if (command == "compile") {
            args.insert(args.end(), {"-o", output});
        }
        const Result refused = run(args);
        EXPECT_EQ(refused.code, kExitFailed);
        EXPECT_EQ(refused.err,
                  "tarn-frame: " + odd + " (give --force to " + command + " it all the same)\n");
        EXPECT_EQ(refused.out, "");
        EXPECT_FALSE(QFile::exists(QString::fromStdString(output)));
        args.push_back("--force");
        const Result forced = run(args);
        // Only the start is compared: after the warning a forced compile may add messages of its
        // own.
        EXPECT_EQ(forced.err.rfind("tarn-frame: warning: " + odd + "\n", 0), 0u) << forced.err;
        if (command != "compile") {  // compile then runs the check, which the junk may fail
            EXPECT_EQ(forced.code, kExitOk);
            EXPECT_NE(forced.out, "");
        }
        // A forced compile may have written the file. It has to go, since callers pass the same
        // path case after case and the refused runs are checked for having written nothing.
        QFile::remove(QString::fromStdString(output));
    }
}

TEST_F(FileCommandsTest, ShowExportAndCompileRefuseWhatIsNotAFrameFile) {
    // The files a user mistakes for frame files: a JSON export, a cut copy, random bytes of
    // a frame file's size.
    std::string good = save("good.frm");
    ASSERT_EQ(run({"export", good, "-o", path("good.json")}).code, kExitOk);
    QByteArray cut = readAll(QString::fromStdString(good)).left(12000);
    ASSERT_TRUE(test::writeAll(dir.filePath("cut.frm"), cut));
    // The noise has the exact size of a frame file, so the size test cannot catch it and an odd
    // field must. It comes from a xorshift generator with a fixed seed, so each run gets the same
    // bytes; the seed must not be 0, which the shifts would leave at 0.
    QByteArray noise(static_cast<qsizetype>(kDocumentSize), '\0');
    std::uint32_t seed = 2463534242u;
    for (char& c : noise) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        c = static_cast<char>(seed & 0xFF);
    }
    ASSERT_TRUE(test::writeAll(dir.filePath("noise.frm"), noise));
    for (const char* name : {"good.json", "cut.frm", "noise.frm"}) {
        SCOPED_TRACE(name);
        const Result checked = run({"check", path(name)});
        ASSERT_EQ(checked.code, kExitFailed);
        const std::string prefix = "tarn-frame: ";
        ASSERT_EQ(checked.err.rfind(prefix + path(name) + " is not a frame file: ", 0), 0u)
            << checked.err;
        // check's own words are reused as the expected sentence, so the odd field in the noise
        // need not be spelt out here. The substr drops the 12 characters of the prefix and the
        // final newline.
        expectRefusedUnlessForced(
            path(name), checked.err.substr(prefix.size(), checked.err.size() - prefix.size() - 1),
            path("out.dwn"));
    }
    EXPECT_EQ(run({"check", path("cut.frm")}).err,
              "tarn-frame: " + path("cut.frm") +
                  " is not a frame file: size 12000 bytes (a frame file holds 24100)\n");
}

// The message keeps its text; its second line names the file and the system's reason.
TEST_F(FileCommandsTest, UnreadableFileNamesTheFileAndTheReasonAndExitsTwo) {
    // A directory with a frame file's name exists but cannot be read as one, which gives a second
    // system reason.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.frm"));
    const std::pair<const char*, const char*> cases[] = {
        {"missing.frm", "No such file or directory"},
        {"folder.frm", "Is a directory"},
    };
    for (const auto& [name, reason] : cases) {
        for (const char* command : {"show", "check", "compile"}) {
            SCOPED_TRACE(std::string(command) + " " + name);
            Result r = run({command, path(name)});
            EXPECT_EQ(r.code, kExitUsage);
            EXPECT_EQ(r.err, "File Open Error: Can't open the frame file.\n" + path(name) + ": " +
                                 reason + "\n");
            EXPECT_EQ(r.out, "");
        }
    }
}

TEST_F(FileCommandsTest, UsageErrorsAreOneLineAndExitTwo) {
    std::string file = save("a.frm");
    // In turn: no file, an unknown option, an option without its value, an unknown command, and
    // port 0, where ports count from 1.
    for (std::vector<std::string> args :
         std::vector<std::vector<std::string>>{{"show"},
                                               {"show", file, "--bogus"},
                                               {"compile", file, "-o"},
                                               {"nosuch", file},
                                               {"new", path("b.frm"), "--com", "0"}}) {
        Result r = run(args);
        EXPECT_EQ(r.code, kExitUsage) << args[0];
        EXPECT_TRUE(isOneLine(r.err)) << r.err;
    }
}

TEST_F(FileCommandsTest, HelpForEachCommand) {
    for (const char* command : {"show", "check", "compile", "new"}) {
        // --help is answered before the file is asked for: show without one is otherwise a usage
        // error.
        Result r = run({command, "--help"});
        EXPECT_EQ(r.code, kExitOk) << command;
        EXPECT_NE(r.out.find(std::string("tarn-frame ") + command), std::string::npos) << r.out;
    }
    EXPECT_NE(run({"compile", "--help"}).out.find("--output"), std::string::npos);
    Result top = run({"--help"});
    for (const char* command : {"show", "check", "compile", "new"}) {
        EXPECT_NE(top.out.find(command), std::string::npos) << command;
    }
}

TEST_F(FileCommandsTest, CheckPassesAndFails) {
    std::string good = save("good.frm");
    Result r = run({"check", good});
    EXPECT_EQ(r.code, kExitOk);
    EXPECT_EQ(r.err, "");

    docs.working.record(4).setName("RX");
    docs.working.record(4).setResponseName("GONE");
    // A file holding this can only come from elsewhere: write the image directly.
    ASSERT_TRUE(test::writeAll(
        dir.filePath("bad.frm"),
        QByteArray(reinterpret_cast<const char*>(docs.working.data()), kDocumentSize)));
    r = run({"check", path("bad.frm")});
    EXPECT_EQ(r.code, kExitFailed);
    // The first line counts frames from 1 ("5th"), the second goes by record number (4); both mean
    // record(4).
    EXPECT_EQ(r.err,
              "Input Error:5th Frame: Frame for immediate reponse frame is not defined.\nFrame 4 "
              "\"RX\" names \"GONE\" as its immediate response, and no frame has that name.\n");
}

TEST_F(FileCommandsTest, CompileGivesTheInMemoryImageAndLeavesTheFile) {
    docs.working.record(0).setName("A");
    docs.working.record(0).slot(3).setKind(SegmentKind::ConstAscii);
    docs.working.record(0).slot(3).setText("HELLO");
    docs.working.record(0).slot(3).setSize(5);
    docs.working.record(5).setName("B");
    docs.working.record(5).setResponseName("A");
    std::string file = save("a.frm", 1);
    QByteArray before = readAll(QString::fromStdString(file));

    // Save has put the edited document into docs.saved. Laying it out and building the image by
    // hand gives the bytes compile has to match; the layout comes first because the image is built
    // from the laid-out document.
    FrameDocument expected = docs.saved;
    layoutDocument(expected);
    std::vector<std::uint8_t> image = buildDownloadImage(expected);
    QByteArray want(reinterpret_cast<const char*>(image.data()),
                    static_cast<qsizetype>(image.size()));

    Result r = run({"compile", file, "-o", path("one.dwn")});
    EXPECT_EQ(r.code, kExitOk) << r.err;
    EXPECT_EQ(readAll(dir.filePath("one.dwn")), want);
    EXPECT_EQ(run({"compile", file, "--output", path("two.dwn")}).code, kExitOk);
    EXPECT_EQ(readAll(dir.filePath("two.dwn")), want);
    // Whatever compile does to the document in memory, the file on disk keeps its bytes.
    EXPECT_EQ(readAll(QString::fromStdString(file)), before);
}

TEST_F(FileCommandsTest, CompileDefaultsToFrameDwnInCurrentDirectory) {
    std::string file = save("a.frm");
    QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    Result r = run({"compile", file});
    // Put back before the checks, so a failure cannot leave later tests in the temporary
    // directory.
    QDir::setCurrent(previous);
    EXPECT_EQ(r.code, kExitOk);
    // A document without frames compiles to four bytes. The length is passed because the zeros
    // would otherwise end the string after the first byte.
    EXPECT_EQ(readAll(dir.filePath("frame.dwn")), QByteArray("\x02\x00\x00\x00", 4));
}

TEST_F(FileCommandsTest, CompileFailuresWriteNothing) {
    std::string file = save("a.frm");
    // An ordinary file called plain makes plain/frame.dwn impossible to create, since its parent
    // is no directory.
    ASSERT_TRUE(test::writeAll(dir.filePath("plain"), "x"));
    Result r = run({"compile", file, "-o", path("plain/frame.dwn")});
    EXPECT_EQ(r.code, kExitFailed);
    // The reason leads: the first line blames the disk whatever the cause.
    EXPECT_EQ(r.err, "System Error: Insufficient Hard Disk.\nNot a directory: " +
                         path("plain/frame.dwn") + "\n");

    docs.working.record(0).setName("RX");
    docs.working.record(0).setResponseName("NONE");
    // NONE is a real frame here, so the name is found and the check goes on to its segments, where
    // the array of type None is refused as part of a response. As Save would refuse this document,
    // its bytes are written directly.
    docs.working.record(1).setName("NONE");
    docs.working.record(1).slot(0).setKind(SegmentKind::ArrayNone);
    ASSERT_TRUE(test::writeAll(
        dir.filePath("bad.frm"),
        QByteArray(reinterpret_cast<const char*>(docs.working.data()), kDocumentSize)));
    r = run({"compile", path("bad.frm"), "-o", path("out.dwn")});
    EXPECT_EQ(r.code, kExitFailed);
    EXPECT_EQ(r.err,
              "Input Error:1th Frame: Array Type could not be used in immediate response.\nFrame "
              "0 \"RX\" names \"NONE\" as its immediate response, and frame 1 \"NONE\" has an "
              "array of data type None; a response's arrays must be Convert.\n");
    EXPECT_FALSE(QFile::exists(dir.filePath("out.dwn")));
}

TEST_F(FileCommandsTest, NewWritesANewDocumentAndKeepsExistingFiles) {
    Result r = run({"new", path("n.frm"), "--com", "4"});
    EXPECT_EQ(r.code, kExitOk) << r.err;
    Documents opened;
    int com = 0;
    test::RecordingUi ui;
    ASSERT_TRUE(openFrameFileAt(dir.filePath("n.frm"), opened, com, ui));
    EXPECT_EQ(com, 3);
    // `docs` was not touched since SetUp, so docs.saved is still a new document; laid out, it must
    // equal what new wrote. --com 4 came back as 3 because the stored port counts from 0.
    FrameDocument fresh = docs.saved;
    layoutDocument(fresh);
    EXPECT_EQ(opened.saved, fresh);

    // An existing file is kept unless --force is given. The sample then replaces the empty
    // document, which its three frames prove.
    r = run({"new", path("n.frm"), "--sample"});
    EXPECT_EQ(r.code, kExitFailed);
    EXPECT_TRUE(isOneLine(r.err));
    EXPECT_EQ(run({"new", path("n.frm"), "--sample", "--force"}).code, kExitOk);
    EXPECT_EQ(run({"check", path("n.frm")}).code, kExitOk);
    EXPECT_NE(run({"show", path("n.frm")}).out.find("Frames: 3\n"), std::string::npos);
}

// The COM port a new file records is spelt --port COMn, as for the online commands; the older
// --com N stays as its alias.
TEST_F(FileCommandsTest, NewTakesThePortAsPortComNAndAsTheOlderComN) {
    const struct {
        std::vector<std::string> options;
        int com;
    } cases[] = {
        {{}, 0},
        {{"--port", "COM3"}, 2},
        {{"--port", "com2"}, 1},
        {{"--port", "COM4"}, 3},
        {{"--com", "1"}, 0},
        {{"--com", "2"}, 1},
        {{"--com", "4"}, 3},
    };
    for (const auto& c : cases) {
        // All cases write p.frm, so --force is needed from the second on. It also puts a case's
        // options at args[3] and args[4], which the trace reads when there are more than three
        // arguments.
        std::vector<std::string> args = {"new", path("p.frm"), "--force"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        SCOPED_TRACE(args.size() > 3 ? args[3] + " " + args[4] : "no option");
        Result r = run(args);
        ASSERT_EQ(r.code, kExitOk) << r.err;
        Documents opened;
        // Starts at -1, which no case expects, so a port that was never set cannot pass as COM1.
        int com = -1;
        test::RecordingUi ui;
        ASSERT_TRUE(openFrameFileAt(dir.filePath("p.frm"), opened, com, ui));
        EXPECT_EQ(com, c.com);
    }
    // Both spellings at once, or a name that is no COM port: a usage error, nothing written.
    for (std::vector<std::string> options : std::vector<std::vector<std::string>>{
             {"--port", "COM1", "--com", "2"}, {"--port", "COM5"}, {"--port", "1"}}) {
        // No --force here and a name of its own: q.frm must not exist after any of the three runs.
        std::vector<std::string> args = {"new", path("q.frm")};
        args.insert(args.end(), options.begin(), options.end());
        Result r = run(args);
        EXPECT_EQ(r.code, kExitUsage) << options[1];
        EXPECT_TRUE(isOneLine(r.err)) << r.err;
        EXPECT_FALSE(QFile::exists(dir.filePath("q.frm")));
    }
}

TEST(TerminalUi, MessagesAreCaptionColonTextLinesAndQuestionsTakeTheFlag) {
    std::ostringstream err;
    TerminalUi no(err);
    EXPECT_EQ(no.showMessage("Completed.", "Transfer Frame Data", Icon::Information), Answer::Ok);
    // Without the flag a question gets the refusing button it offers: No for YesNoCancel, Cancel
    // for OkCancel. The plain message above is answered Ok.
    EXPECT_EQ(no.showMessage("Save?", "Computer Link", Icon::Question, Buttons::YesNoCancel),
              Answer::No);
    EXPECT_EQ(no.showMessage("Go?", "Q", Icon::Question, Buttons::OkCancel), Answer::Cancel);
    EXPECT_EQ(err.str(), "Transfer Frame Data: Completed.\nComputer Link: Save?\nQ: Go?\n");
    // str() returns a new string on each call, so begin() and end() need one stored copy; taken
    // from two calls they would belong to different strings.
    const std::string shown = err.str();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 3);

    // Writes to the same stream, so the text above has to be compared before this one asks
    // anything.
    TerminalUi yes(err, true);
    EXPECT_EQ(yes.showMessage("Go?", "Q", Icon::Question, Buttons::OkCancel), Answer::Ok);
    EXPECT_EQ(yes.showMessage("Go?", "Q", Icon::Question, Buttons::YesNo), Answer::Yes);
}

}  // namespace
}  // namespace tarn

namespace tarn {
namespace {

// Starts like FileCommandsTest, but save has the port fixed at 1, which reads as COM2.
class FileJsonTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetDocument(docs);
        copySavedToWorking(docs);
    }
    std::string save(const char* name) {
        test::RecordingUi ui;
        EXPECT_TRUE(saveFrameFileAt(dir.filePath(name), docs, 1, ui));
        return dir.filePath(name).toStdString();
    }
    QTemporaryDir dir;
    Documents docs;
};

// show --json prints the document's text form (what export writes): every field the words
// carry, for scripts; --frame and --layout as for the words.
TEST_F(FileJsonTest, ShowPrintsTheDocumentAsJson) {
    fillSampleDocument(docs.working);
    const std::string file = save("s.frm");
    const test::CliResult shown = test::runTool({"show", file, "--json"});
    ASSERT_EQ(shown.code, kExitOk);
    EXPECT_EQ(shown.out, test::runTool({"export", file}).out);
    const nlohmann::json doc = nlohmann::json::parse(shown.out);
    EXPECT_EQ(doc["comPort"], "COM2");
    EXPECT_EQ(doc["channel"], 232);
    EXPECT_EQ(doc["baud"], 38400);
    ASSERT_EQ(doc["frames"].size(), 3u);  // the words' "Frames: 3"
    const nlohmann::json& poll = doc["frames"][0];
    EXPECT_EQ(poll["name"], "POLL");
    EXPECT_EQ(poll["segments"][1]["array"], "SD1");
    EXPECT_EQ(poll["segments"][1]["dataType"], "Convert");
    EXPECT_EQ(poll["segments"][1]["size"], 10);
    EXPECT_EQ(poll["bcc"]["rule"], "Default");
    EXPECT_EQ(poll["bcc"]["range"], "H[1]~T[0]");
    EXPECT_EQ(doc["frames"][1]["response"], "ACK");

    const nlohmann::json laid =
        nlohmann::json::parse(test::runTool({"show", file, "--json", "--layout"}).out);
    // The range H[1]~T[0] skips the first header byte, so the brace opens at SG1 and closes after
    // the ETX of the tail. Ten Convert elements take two bytes each, hence 20.
    EXPECT_EQ(laid["frames"][0]["layout"]["line"],
              "H 02[STX] | SG1 {52 44 | SG2 <SD1 \u00D710 Convert: 20 bytes> | T 03[ETX]} <BCC "
              "Default, ASCII: 2 bytes>");
    EXPECT_EQ(laid["frames"][0]["layout"]["bccRangeFits"], "covered");
    EXPECT_TRUE(laid["frames"][1]["layout"]["bccRange"].is_null());  // no BCC in its tail

    const nlohmann::json one =
        nlohmann::json::parse(test::runTool({"show", file, "--json", "--frame", "9"}).out);
    // --frame prints one object instead of the list, also for a record that holds no frame;
    // `defined` tells the two apart.
    EXPECT_EQ(one["record"], 9);
    EXPECT_EQ(one["defined"], false);
    const std::string frame1 = test::runTool({"show", file, "--json", "--frame", "1"}).out;
    EXPECT_EQ(nlohmann::json::parse(frame1)["defined"], true);

    // A file that is not a frame file is refused as without --json, and nothing stands on
    // standard output for a script to take for a document; --force shows it all the same.
    ASSERT_TRUE(test::writeAll(dir.filePath("t.frm"), "hello\n"));
    const std::string odd = dir.filePath("t.frm").toStdString();
    const test::CliResult refused = test::runTool({"show", odd, "--json"});
    EXPECT_EQ(refused.code, kExitFailed);
    EXPECT_EQ(refused.out, "");
    const test::CliResult forced = test::runTool({"show", odd, "--json", "--force"});
    EXPECT_EQ(forced.code, kExitOk);
    // Only the shape is checked, as the values read from six bytes of text mean nothing.
    EXPECT_TRUE(nlohmann::json::parse(forced.out).contains("frames"));
}

// `checkPassed` is the check by itself, `passed` the outcome with --strict taken in. A warning
// under --strict therefore has checkPassed true and passed false. The last two fields are the
// lengths of the `warnings` and `messages` arrays.
struct CheckJsonCase {
    const char* what;
    std::function<void(FrameDocument&)> edit;
    std::vector<std::string> args;
    int code;
    bool passed;
    bool checkPassed;
    std::size_t warnings;
    std::size_t messages;
};

TEST_F(FileJsonTest, CheckPrintsItsResultAsJsonWithTheSameExitStatus) {
    const CheckJsonCase cases[] = {
        {"passes", [](FrameDocument&) {}, {}, kExitOk, true, true, 0, 0},
        {"a warning",
         [](FrameDocument& d) {
             d.record(3).setName("RX");
             d.record(3).setTxRx(2);
         },
         {},
         kExitOk,
         true,
         true,
         1,
         0},
        {"a warning, --strict",
         [](FrameDocument& d) {
             d.record(3).setName("RX");
             d.record(3).setTxRx(2);
         },
         {"--strict"},
         kExitFailed,
         false,
         true,
         1,
         0},
        {"the check fails",
         [](FrameDocument& d) {
             d.record(0).setName("A");
             // No other frame is defined, so the name NONE leads nowhere and the check fails with
             // one message.
             d.record(0).setResponseName("NONE");
         },
         {},
         kExitFailed,
         false,
         false,
         0,
         1},
    };
    for (const CheckJsonCase& c : cases) {
        SCOPED_TRACE(c.what);
        resetDocument(docs);
        copySavedToWorking(docs);
        c.edit(docs.working);
        // Written as bytes: Save would refuse the failing document.
        ASSERT_TRUE(test::writeAll(dir.filePath("c.frm"),
                                   QByteArray(reinterpret_cast<const char*>(docs.working.data()),
                                              static_cast<qsizetype>(kDocumentSize))));
        const std::string file = dir.filePath("c.frm").toStdString();
        std::vector<std::string> args = {"check", file, "--json"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const test::CliResult r = test::runTool(args);
        EXPECT_EQ(r.code, c.code);
        const nlohmann::json j = nlohmann::json::parse(r.out);
        EXPECT_EQ(j["file"], file);
        EXPECT_EQ(j["frameFile"], true);
        EXPECT_EQ(j["passed"], c.passed);
        EXPECT_EQ(j["checkPassed"], c.checkPassed);
        // --strict is the one argument the cases use, so having arguments means strict.
        EXPECT_EQ(j["strict"], !c.args.empty());
        ASSERT_EQ(j["warnings"].size(), c.warnings);
        ASSERT_EQ(j["messages"].size(), c.messages);
        if (c.warnings > 0) {
            // The cases that warn do so about record 3. --json does not silence standard error:
            // the warning's text must be there too.
            EXPECT_EQ(j["warnings"][0]["record"], 3);
            EXPECT_NE(r.err.find(j["warnings"][0]["text"].get<std::string>()), std::string::npos);
        }
        if (c.messages > 0) {
            // The message the words show on standard error, caption and text apart.
            EXPECT_EQ(r.err, j["messages"][0]["caption"].get<std::string>() + ": " +
                                 j["messages"][0]["text"].get<std::string>() + "\n");
        }
    }
    ASSERT_TRUE(test::writeAll(dir.filePath("t.frm"), "hello\n"));
    const test::CliResult odd =
        test::runTool({"check", dir.filePath("t.frm").toStdString(), "--json"});
    // check still prints a result for such a file, with the reason in oddField, whereas show
    // --json leaves standard output empty.
    EXPECT_EQ(odd.code, kExitFailed);
    const nlohmann::json j = nlohmann::json::parse(odd.out);
    EXPECT_EQ(j["frameFile"], false);
    EXPECT_EQ(j["oddField"], "size 6 bytes (a frame file holds 24100)");
    EXPECT_EQ(j["checked"], false);
    EXPECT_EQ(j["passed"], false);
    // A file that cannot be read has no result: exit status 2, nothing on standard output.
    const test::CliResult missing =
        test::runTool({"check", dir.filePath("none.frm").toStdString(), "--json"});
    EXPECT_EQ(missing.code, kExitUsage);
    EXPECT_EQ(missing.out, "");
}

}  // namespace
}  // namespace tarn
