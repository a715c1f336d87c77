/*
 * Runs the export and import commands and checks their exit status, both output streams and the
 * files left on disk. The fixture builds orig.frm through the segment editor and the normal save,
 * so the tests start from a file made the way the editor makes it. Good input goes from frame file
 * to JSON and back and is compared byte for byte. For bad input, the exported JSON is changed in
 * one spot or replaced, and the exact message is expected while existing files keep their bytes.
 * SetUp makes everything again for each test, so no test relies on another.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <sstream>
#include <vector>

#include "cli/cli_result.h"
#include "cli/cli_run.h"
#include "document/frame_file.h"
#include "editing/segment_editor_state.h"
#include "support/file_faults.h"
#include "support/recording_ui.h"

namespace tarn {
namespace {

using test::readAll;

using Result = test::CliResult;

Result run(const std::vector<std::string>& args) {
    return test::runTool(args);
}

class TextCommandsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        resetDocument(docs);
        // The editor opens on the working copy, so that has to be filled from the freshly reset
        // document first.
        copySavedToWorking(docs);
        test::RecordingUi ui;
        // Records count from zero: messages below call this one both record 3 and 4th Frame. In
        // the JSON it is frames[0], being the sole frame defined.
        SegmentEditorState e = openSegmentEditor(docs.working, 3);
        e.name = "POLL";
        e.header = "[STX][A]";
        e.tail = "[ETX][BCC]";
        // The segment is given here by its number, 1, while its fields are reached at index 0.
        selectSegmentType(e, 1, kTypeArray);
        e.segments[0].sizeText = "10";
        e.segments[0].text = "SD1";
        // Exported as "XOR 1", which the round trip test looks for.
        e.bcc.rule = 4;
        ASSERT_TRUE(storeEditedFrame(e, docs.working, 3, ui));
        // The port is an index from zero, so 2 is exported as COM3.
        ASSERT_TRUE(saveFrameFileAt(dir.filePath("orig.frm"), docs, 2, ui));
    }
    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }
    // Opening with WriteOnly empties a file that is already there, so a name can be reused from
    // case to case. A failed ASSERT leaves this helper but not the calling test.
    void write(const char* name, const std::string& text) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), static_cast<qint64>(text.size()));
    }

    // Deletes the folder and its contents when the fixture is destroyed, after each test.
    QTemporaryDir dir;
    Documents docs;
};

TEST_F(TextCommandsTest, ExportThenImportGivesTheSameFile) {
    Result e = run({"export", path("orig.frm"), "-o", path("orig.json")});
    EXPECT_EQ(e.code, kExitOk) << e.err;
    EXPECT_TRUE(e.err.empty());
    QByteArray json = readAll(dir.filePath("orig.json"));
    EXPECT_TRUE(json.contains("\"comPort\": \"COM3\""));
    EXPECT_TRUE(json.contains("\"rule\": \"XOR 1\""));

    Result i = run({"import", path("orig.json"), "-o", path("back.frm")});
    EXPECT_EQ(i.code, kExitOk) << i.err;
    EXPECT_EQ(i.out, path("back.frm") + ": 1 frames\n");
    EXPECT_EQ(readAll(dir.filePath("back.frm")), readAll(dir.filePath("orig.frm")));
    // Two empty results would be equal too, so the size shows that a whole document was compared.
    EXPECT_EQ(readAll(dir.filePath("back.frm")).size(), static_cast<qsizetype>(kDocumentSize));
}

// The sample the build makes must be a document the editor itself accepts.
TEST_F(TextCommandsTest, SampleDocumentSurvivesExportAndImport) {
    ASSERT_EQ(run({"new", path("sample.frm"), "--sample"}).code, kExitOk);
    Result e = run({"export", path("sample.frm"), "-o", path("sample.json")});
    ASSERT_EQ(e.code, kExitOk) << e.err;
    Result i = run({"import", path("sample.json"), "-o", path("back.frm")});
    EXPECT_EQ(i.code, kExitOk) << i.err;
    EXPECT_EQ(readAll(dir.filePath("back.frm")), readAll(dir.filePath("sample.frm")));
}

TEST_F(TextCommandsTest, ExportWithoutOutputWritesStandardOutput) {
    Result e = run({"export", path("orig.frm")});
    EXPECT_EQ(e.code, kExitOk);
    // Exports a second time, now to a file: standard output must hold the same bytes, with no
    // status text mixed in.
    EXPECT_EQ(QByteArray::fromStdString(e.out), [&] {
        run({"export", path("orig.frm"), "-o", path("o.json")});
        return readAll(dir.filePath("o.json"));
    }());
    // A prefix test, which fixes the version as the first key and the indent at two spaces.
    EXPECT_EQ(e.out.rfind("{\n  \"version\": 1,\n", 0), 0u);
}

TEST_F(TextCommandsTest, ExportOfAMissingFile) {
    Result e = run({"export", path("none.frm"), "-o", path("x.json")});
    // A missing input counts as wrong usage, while an output that cannot be written, in the next
    // test, gives kExitFailed.
    EXPECT_EQ(e.code, kExitUsage);
    EXPECT_EQ(e.err, "File Open Error: Can't open the frame file.\n" + path("none.frm") +
                         ": No such file or directory\n");
    EXPECT_FALSE(QFile::exists(dir.filePath("x.json")));
}

TEST_F(TextCommandsTest, ExportToAnUnwritablePath) {
    // A regular file used as a folder fails with "Not a directory" for any user, whereas a folder
    // without write permission would not stop root.
    write("plain", "x");
    Result e = run({"export", path("orig.frm"), "-o", path("plain") + "/x.json"});
    EXPECT_EQ(e.code, kExitFailed);
    EXPECT_EQ(e.err, "Export Error: Can't write " + path("plain") + "/x.json.\n" + path("plain") +
                         "/x.json: Not a directory\n");
}

TEST_F(TextCommandsTest, FailedImportWritesNothing) {
    run({"export", path("orig.frm"), "-o", path("orig.json")});
    std::string json = readAll(dir.filePath("orig.json")).toStdString();
    QByteArray before = readAll(dir.filePath("orig.frm"));

    struct Case {
        std::string text;
        std::string err;
    };
    std::string badFrame = json;
    // The lengths include the quotes, so "SD1" is 5 characters. The text must be present: replace
    // throws when find returns npos. An RD name is not valid in a Send frame.
    badFrame.replace(badFrame.find("\"SD1\""), 5, "\"RD1\"");
    std::string badKey = json;
    badKey.replace(badKey.find("\"station\""), 9, "\"Station\"");
    std::string badResponse = json;
    // The 14 characters take in the key, colon, space and empty value, so a name is put where the
    // frame had none.
    badResponse.replace(badResponse.find("\"response\": \"\""), 14, "\"response\": \"NOPE\"");
    // Control names the segment editor would drop are refused, naming key, record and name.
    std::string badHeader = json;
    badHeader.replace(badHeader.find("[STX]"), 5, "[STXX]");
    std::string badTail = json;
    badTail.replace(badTail.find("[BCC]"), 5, "[BBC]");
    const Case cases[] = {
        {badFrame,
         "Input Error:1th Segment: Invalid Array (record 3)\nA Send frame's arrays are named SD1, "
         "SD2, SD3, SD4 in segment order, or all alike SD1., SD2., SD3. or SD4. (with the full "
         "stop).\n"},
        {badKey, "Import Error: Station: unknown key\n"},
        {badResponse,
         "Input Error:4th Frame: Frame for immediate reponse frame is not defined.\nFrame 3 "
         "\"POLL\" names \"NOPE\" as its immediate response, and no frame has that name.\n"},
        {badHeader, "Import Error: frames[0].header: unknown control name \"STXX\" (record 3)\n"},
        {badTail, "Import Error: frames[0].tail: unknown control name \"BBC\" (record 3)\n"},
        {"not json",
         "Import Error: input: not a JSON text: line 1, column 2: syntax error while "
         "parsing value - invalid literal; last read: 'no'\n"},
        {"{\n  \"version\": 1,\n",
         "Import Error: input: not a JSON text: line 3, column 1: syntax error while parsing "
         "object key - unexpected end of input; expected string literal\n"},
        {"{}\n}",
         "Import Error: input: not a JSON text: line 2, column 1: syntax error while parsing "
         "value - unexpected '}'; expected end of input\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        write("bad.json", c.text);
        // With --force the target may be replaced, so its unchanged bytes show that the input was
        // checked before anything was written.
        Result i = run({"import", path("bad.json"), "-o", path("orig.frm"), "--force"});
        EXPECT_EQ(i.code, kExitFailed);
        EXPECT_EQ(i.err, c.err);
        EXPECT_EQ(i.out, "");
        EXPECT_EQ(readAll(dir.filePath("orig.frm")), before);
        // The same input with a new name: a failed import must not leave a partial file behind
        // either.
        Result n = run({"import", path("bad.json"), "-o", path("new.frm")});
        EXPECT_EQ(n.code, kExitFailed);
        EXPECT_EQ(n.err, c.err);
        EXPECT_FALSE(QFile::exists(dir.filePath("new.frm")));
    }
}

// import -o refuses whatever already exists there unless --force; with it a regular file is
// replaced and anything else gets the save message naming the reason.
TEST_F(TextCommandsTest, ImportReplacesAnExistingFileOnlyWithForce) {
    run({"export", path("orig.frm"), "-o", path("orig.json")});
    const QByteArray frameFile = readAll(dir.filePath("orig.frm"));
    struct Case {
        const char* what;
        // Returns void, as the ASSERT in the folder case requires.
        std::function<void()> make;  // makes "target"
        std::string forcedErr;       // empty: --force replaces it
    };
    const std::vector<Case> cases = {
        {"another file", [this] { write("target", "keep me"); }, ""},
        {"an empty file", [this] { write("target", ""); }, ""},
        {"a folder", [this] { ASSERT_TRUE(QDir(dir.path()).mkdir("target")); },
         "File Save Error: Can't save the frame file.\n" + path("target") + ": Is a directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        QFileInfo made(dir.filePath("target"));
        // A folder has no bytes to compare, so kept stays empty and the comparison below is
        // skipped for it.
        const QByteArray kept = made.isFile() ? readAll(dir.filePath("target")) : QByteArray();
        Result i = run({"import", path("orig.json"), "-o", path("target")});
        EXPECT_EQ(i.code, kExitFailed);
        // Without --force the message is the same for a file, an empty file and a folder; what
        // kind of thing it is matters once --force is given.
        EXPECT_EQ(i.err, "tarn-frame: " + path("target") + " exists (use --force to replace it)\n");
        EXPECT_EQ(i.out, "");
        if (made.isFile()) {
            EXPECT_EQ(readAll(dir.filePath("target")), kept);
        }

        i = run({"import", path("orig.json"), "-o", path("target"), "--force"});
        if (c.forcedErr.empty()) {
            EXPECT_EQ(i.code, kExitOk) << i.err;
            EXPECT_EQ(i.out, path("target") + ": 1 frames\n");
            EXPECT_EQ(readAll(dir.filePath("target")), frameFile);
            // The next case makes its own target, and mkdir would fail on one left over.
            ASSERT_TRUE(QFile::remove(dir.filePath("target")));
        } else {
            EXPECT_EQ(i.code, kExitFailed);
            EXPECT_EQ(i.err, c.forcedErr);
            // Asks with a new QFileInfo, because the earlier object may answer from what it cached
            // before the import.
            EXPECT_TRUE(QFileInfo(dir.filePath("target")).isDir());
            ASSERT_TRUE(QDir(dir.filePath("target")).removeRecursively());
        }
    }
}

TEST_F(TextCommandsTest, ImportNeedsItsInputAndOutput) {
    Result i = run({"import", path("none.json"), "-o", path("x.frm")});
    // An input that cannot be opened is wrong usage, unlike one that opens but holds bad JSON,
    // which gives kExitFailed.
    EXPECT_EQ(i.code, kExitUsage);
    EXPECT_EQ(i.err, "Import Error: Can't open " + path("none.json") + ".\n" + path("none.json") +
                         ": No such file or directory\n");
    EXPECT_FALSE(QFile::exists(dir.filePath("x.frm")));
    Result noOut = run({"import", path("orig.json")});
    EXPECT_EQ(noOut.code, kExitUsage);
}

}  // namespace
}  // namespace tarn
