// tarn-frame diff: two frame files compared field by field in Verify's words.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/cli_result.h"
#include "cli/cli_run.h"
#include "cli/sample_document.h"
#include "document/frame_file.h"
#include "support/file_faults.h"
#include "support/recording_ui.h"

namespace tarn {
namespace {

using Result = test::CliResult;

// Each test starts with its own temporary directory, the sample document in `base`, and that
// document's raw bytes in a.frm, whose path is in `a`. A second frame file is made from a copy of
// `base`, so the report holds just what the test changed.
class DiffCommandTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        resetDocument(docs);
        copySavedToWorking(docs);
        fillSampleDocument(docs.working);
        base = docs.working;
        a = write("a.frm", base);
    }
    // Goes through Save with a copy of `docs`, so the fixture's own documents stay as SetUp left
    // them. `com` counts from 0: 2 is reported as COM3. It is the way here to give a file another
    // port, since `write` takes none.
    std::string save(const char* name, const FrameDocument& doc, int com = 0) {
        Documents d = docs;
        d.working = doc;
        test::RecordingUi ui;
        EXPECT_TRUE(saveFrameFileAt(dir.filePath(name), d, com, ui));
        return dir.filePath(name).toStdString();
    }
    // The bytes as they are, not through Save (which lays the document out).
    std::string write(const char* name, const FrameDocument& doc) {
        EXPECT_TRUE(
            test::writeAll(dir.filePath(name), QByteArray(reinterpret_cast<const char*>(doc.data()),
                                                          static_cast<qsizetype>(kDocumentSize))));
        return dir.filePath(name).toStdString();
    }

    QTemporaryDir dir;
    Documents docs;
    FrameDocument base;
    std::string a;
};

// `change` is applied to a copy of the sample that becomes file B, while A stays the sample
// itself. `lines` leaves out the opening sentence, which the test works out from `what`, `args`
// and `lines`.
struct DiffCase {
    const char* what;
    std::function<void(FrameDocument&)> change;
    std::vector<std::string> args;  // after A and B
    int code;
    std::vector<std::string> lines;  // after the first line
};

TEST_F(DiffCommandTest, NamesWhatDiffersAsVerifyWordsIt) {
    const DiffCase cases[] = {
        {"equal", [](FrameDocument&) {}, {}, kExitOk, {}},
        {"a basic parameter",
         [](FrameDocument& d) { d.setSerialSettings(0x15); },  // 9600, 8, none, 1
         {},
         kExitFailed,
         {"Basic parameter Baud Rate differs (A 38400, B 9600)"}},
        {"a frame added",
         [](FrameDocument& d) {
             // Naming an empty record is what makes it a frame, so it is reported as present in B
             // alone; its contents are not listed. kListEnd closes the header after its single
             // byte.
             d.record(7).setName("NEW");
             d.record(7).setTxRx(1);
             d.record(7).header()[0] = 2;
             d.record(7).header()[1] = kListEnd;
         },
         {},
         kExitFailed,
         {"Frame 7 \"NEW\": only in B"}},
        {"a frame removed",
         [](FrameDocument& d) {
             d.record(1).setResponseName("");  // REPLY answered ACK, which goes
             clearRecord(d.record(2), 1);
         },
         {},
         kExitFailed,
         {"Frame 1 \"REPLY\": immediate response differs (A \"ACK\", B \"\")",
          "Frame 2 \"ACK\": only in A"}},
        {"one segment",
         [](FrameDocument& d) { d.record(0).slot(1).setSize(12); },
         {},
         kExitFailed,
         {"Frame 0 \"POLL\": segment 2 differs (A array (Convert) \"SD1\" size 10, B array "
          "(Convert) \"SD1\" size 12)"}},
        {"the BCC settings, field by field",
         [](FrameDocument& d) {
             d.record(0).bcc().setRule(5);
             d.record(0).bcc().setDataType(2);
         },
         {},
         kExitFailed,
         {"Frame 0 \"POLL\": BCC differs (A Default, B XOR 2)",
          "Frame 0 \"POLL\": BCC data type differs (A ASCII, B Hex)"}},
        {"residue only",
         [](FrameDocument& d) { d.record(40).bytes()[100] = 0x41; },
         {},
         kExitOk,
         {}},
        {"residue only, --bytes",
         [](FrameDocument& d) { d.record(40).bytes()[100] = 0x41; },
         {"--bytes"},
         kExitFailed,
         {"record 40 (not defined) byte 15176: A 00, B 41"}},
        {"bytes behind a name's end, --bytes",
         [](FrameDocument& d) { d.record(0).nameBytes()[10] = 'x'; },
         {"--bytes"},
         kExitFailed,
         {"record 0 name byte 50: A 00, B 78"}},
    };
    // After the words of diff, each round also compares what show prints for A and B. The outputs
    // must differ just when diff failed without --bytes: the size change alters both reports,
    // while the residue byte found by --bytes leaves show's text the same.
    for (const DiffCase& c : cases) {
        SCOPED_TRACE(c.what);
        FrameDocument b = base;
        c.change(b);
        write("A", base);
        write("B", b);
        // Relative names: the lines name the files as the user gave them.
        std::vector<std::string> args = {"diff", "A", "B"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // The current directory belongs to the whole process, so it is put back straight after the
        // run. A failing ASSERT further down leaves the test at once and would otherwise strand
        // later tests in a directory about to be deleted.
        const QString previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
        const Result r = test::runTool(args);
        QDir::setCurrent(previous);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.err, "");
        std::vector<std::string> lines;
        std::string out = r.out;
        // Cuts the output at each newline and drops the piece from `out`, so "x\ny\n" gives two
        // lines. Text after the last newline is not collected; a line that lost its newline would
        // show up as an absent entry.
        for (std::size_t end; (end = out.find('\n')) != std::string::npos; out.erase(0, end + 1)) {
            lines.push_back(out.substr(0, end));
        }
        ASSERT_FALSE(lines.empty());
        const std::string first = lines.front();
        lines.erase(lines.begin());
        // These cases are picked by how `what` begins, so renaming one changes the sentence
        // expected of it. Each alters a single byte, hence the count of 1; without --bytes the
        // sentence ends in a hint, with it in a colon that introduces the list.
        if (std::string(c.what).rfind("residue only", 0) == 0 ||
            std::string(c.what).rfind("bytes behind", 0) == 0) {
            EXPECT_EQ(first, std::string("A and B describe the same basic parameters and frames. 1 "
                                         "byte outside them differs") +
                                 (c.args.empty() ? " (--bytes lists them)." : ":"));
        } else if (c.lines.empty()) {
            EXPECT_EQ(first, "A and B describe the same basic parameters and frames.");
        } else {
            EXPECT_EQ(first, "A and B differ:");
        }
        EXPECT_EQ(lines, c.lines);
        // What diff tells in words, show tells apart too: git's textconv sees only show.
        EXPECT_EQ(test::runTool({"show", dir.filePath("A").toStdString()}).out !=
                      test::runTool({"show", dir.filePath("B").toStdString()}).out,
                  c.code == kExitFailed && c.args.empty());
    }
}

// Two stored values that read as the same words: diff names the values, and show prints
// them beside the words, so that a git diff through show has a line to show.
TEST_F(DiffCommandTest, ValuesThatShareTheirWordsAreToldApartByShowToo) {
    struct Case {
        const char* what;
        std::function<void(FrameDocument&)> first;
        std::function<void(FrameDocument&)> second;
        std::string field;  // diff's line names it with the two values
        std::string valueA;
        std::string valueB;
        std::string shownA;  // show's line for A, "" for none
        std::string shownB;  // and for B
    };
    // 0x0017 and 0x0057 differ only in bit 0x40, which turns the parity bits from 00 to 10, and
    // both read as None. Monitor entries 1 and 2 both read as 16x20. In each pair A holds the
    // usual value, so only B needs the stored value beside its words.
    const Case cases[] = {
        {"parity bits 10 read as None", [](FrameDocument& d) { d.setSerialSettings(0x0017); },
         [](FrameDocument& d) { d.setSerialSettings(0x0057); },
         "Basic parameter serial settings word", "0x0017", "0x0057", "",
         "Serial settings word: 0x0057"},
        {"a monitor entry past the list reads as the second",
         [](FrameDocument& d) { d.setMonitorEntry(1); },
         [](FrameDocument& d) { d.setMonitorEntry(2); }, "Basic parameter Monitor Entry", "1", "2",
         "Monitor entry: 16x20", "Monitor entry: 16x20 (stored as 2)"},
    };
    // Matches whole lines: the newline put in front lets the first line match too. A plain search
    // would find "Monitor entry: 16x20" inside "Monitor entry: 16x20 (stored as 2)" and pass for
    // the wrong value.
    auto hasLine = [](const std::string& text, const std::string& line) {
        return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameDocument fa = base;
        FrameDocument fb = base;
        c.first(fa);
        c.second(fb);
        write("A", fa);
        write("B", fb);
        const std::string pa = dir.filePath("A").toStdString();
        const std::string pb = dir.filePath("B").toStdString();
        const Result d = test::runTool({"diff", pa, pb});
        EXPECT_EQ(d.code, kExitFailed) << d.err;
        EXPECT_TRUE(hasLine(
            d.out, c.field + " differs (" + pa + " " + c.valueA + ", " + pb + " " + c.valueB + ")"))
            << d.out;
        const Result sa = test::runTool({"show", pa});
        const Result sb = test::runTool({"show", pb});
        ASSERT_EQ(sa.code, kExitOk) << sa.err;
        ASSERT_EQ(sb.code, kExitOk) << sb.err;
        EXPECT_NE(sa.out, sb.out);
        if (!c.shownA.empty()) {
            EXPECT_TRUE(hasLine(sa.out, c.shownA)) << sa.out;
        }
        EXPECT_TRUE(hasLine(sb.out, c.shownB)) << sb.out;
        // In neither case does A need its serial settings word: 0x0017 is fully told by its words,
        // and the monitor case keeps the sample's settings. The extra line must not appear there.
        EXPECT_EQ(sa.out.find("Serial settings word"), std::string::npos) << sa.out;
    }
}

TEST_F(DiffCommandTest, ThePortAndTheSideAreComparedToo) {
    FrameDocument b = base;
    b.setChannel(kChannel422);
    const std::string other = save("b.frm", b, 2);
    const Result r = test::runTool({"diff", a, other});
    EXPECT_EQ(r.code, kExitFailed);
    EXPECT_EQ(r.out, a + " and " + other + " differ:\n" + "COM port differs (" + a + " COM1, " +
                         other + " COM3)\n" + "Channel differs (" + a + " RS232 side, " + other +
                         " RS422 side)\n");
}

// A file's name comes from outside: its control characters must not reach the terminal.
TEST_F(DiffCommandTest, NamesShowTheirControlCharactersEscaped) {
    // The hex escape ends at '[', which is no hex digit, so the name holds one ESC byte followed
    // by "[2J". diff prints that byte as \x1b in lower case, while show prints control bytes from
    // inside the file in upper case, as \x1B.
    const std::string odd = write("b\x1b[2J.frm", base);
    const std::string shown = dir.filePath("b").toStdString() + "\\x1b[2J.frm";
    Result r = test::runTool({"diff", a, odd});
    EXPECT_EQ(r.code, kExitOk);
    EXPECT_EQ(r.out, a + " and " + shown + " describe the same basic parameters and frames.\n");
    FrameDocument b = base;
    b.setSerialSettings(0x15);
    write("b\x1b[2J.frm", b);
    r = test::runTool({"diff", odd, a});
    EXPECT_EQ(r.code, kExitFailed);
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
    EXPECT_EQ(r.out.rfind(shown + " and " + a + " differ:\n", 0), 0u) << r.out;
}

// Three changes, but two entries in `differences`: the resized segment and the new frame. The byte
// set in record 40, which defines no frame, is only counted, in otherByteCount.
TEST_F(DiffCommandTest, JsonCarriesEachDifferenceFieldByField) {
    FrameDocument b = base;
    b.record(0).slot(1).setSize(12);
    b.record(7).setName("NEW");
    b.record(40).bytes()[100] = 0x41;
    const std::string other = write("b.frm", b);
    const Result r = test::runTool({"diff", a, other, "--json"});
    EXPECT_EQ(r.code, kExitFailed);
    const nlohmann::json j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["first"], a);
    EXPECT_EQ(j["second"], other);
    EXPECT_EQ(j["same"], false);
    ASSERT_EQ(j["differences"].size(), 2u);
    const nlohmann::json& segment = j["differences"][0];
    EXPECT_EQ(segment["kind"], "values");
    EXPECT_EQ(segment["record"], 0);
    EXPECT_EQ(segment["name"], "POLL");
    EXPECT_EQ(segment["field"], "segment 2");
    EXPECT_EQ(segment["first"], "array (Convert) \"SD1\" size 10");
    EXPECT_EQ(segment["second"], "array (Convert) \"SD1\" size 12");
    EXPECT_EQ(segment["text"], "Frame 0 \"POLL\": segment 2 differs (" + a +
                                   " array (Convert) \"SD1\" size 10, " + other +
                                   " array (Convert) \"SD1\" size 12)");
    EXPECT_EQ(j["differences"][1]["kind"], "only-in-second");
    EXPECT_EQ(j["differences"][1]["record"], 7);
    EXPECT_EQ(j["otherByteCount"], 1);
    EXPECT_FALSE(j.contains("otherBytes"));  // listed with --bytes

    const nlohmann::json bytes =
        nlohmann::json::parse(test::runTool({"diff", a, other, "--json", "--bytes"}).out);
    ASSERT_EQ(bytes["otherBytes"].size(), 1u);
    // The offset counts from the start of the file. The sizes fit 36 bytes followed by 64 records
    // of 376, 24100 in all, so byte 100 of record 40 is at 36 + 40 * 376 + 100 = 15176.
    EXPECT_EQ(bytes["otherBytes"][0]["offset"], 15176);
    EXPECT_EQ(bytes["otherBytes"][0]["record"], 40);
    EXPECT_EQ(bytes["otherBytes"][0]["defined"], false);
    EXPECT_EQ(bytes["otherBytes"][0]["second"], "41");

    const Result same = test::runTool({"diff", a, a, "--json"});
    EXPECT_EQ(same.code, kExitOk);
    EXPECT_EQ(nlohmann::json::parse(same.out)["same"], true);
}

// diff uses kExitFailed for files that differ, so input it cannot compare gets kExitUsage instead,
// and a script can tell the two apart. show and check answer the same six-byte text with
// kExitFailed.
TEST_F(DiffCommandTest, FilesThatCannotBeComparedExitTwo) {
    ASSERT_TRUE(test::writeAll(dir.filePath("text.frm"), "hello\n"));
    const std::string text = dir.filePath("text.frm").toStdString();
    Result r = test::runTool({"diff", a, text});
    EXPECT_EQ(r.code, kExitUsage);
    EXPECT_EQ(r.err, "tarn-frame: " + text +
                         " is not a frame file: size 6 bytes (a frame file holds 24100) (give "
                         "--force to diff it all the same)\n");
    EXPECT_EQ(r.out, "");
    r = test::runTool({"diff", a, dir.filePath("none.frm").toStdString()});
    EXPECT_EQ(r.code, kExitUsage);
    EXPECT_NE(r.err.find("Can't open the frame file."), std::string::npos) << r.err;
    r = test::runTool({"diff", a});
    EXPECT_EQ(r.code, kExitUsage);
}

}  // namespace
}  // namespace tarn
