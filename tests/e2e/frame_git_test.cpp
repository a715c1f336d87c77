// Frame files in git: with the README's set-up (`*.frm diff=tarn` and `tarn-frame show` as
// the textconv), git diff and git log -p show a changed field in words.

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <string>

#include "e2e/sim_process.h"

namespace tarn::e2e {
namespace {

// Builds a throwaway git repository in which *.frm files are diffed through tarn-frame, and checks
// that a changed field appears as readable text. SetUp prepares the environment, the repository
// and the diff driver. After that, frameFile turns the JSON from document into a frame file in the
// work tree, and git runs commands there and returns what they print. The environment has to be
// filled before the first git call, because each call hands it to its child process.
class FrameGitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // GTEST_SKIP leaves SetUp at once and googletest then skips the test body, so nothing
        // below runs without git.
        if (QStandardPaths::findExecutable("git").isEmpty()) {
            GTEST_SKIP() << "git is not installed (scripts/install-deps.sh installs it)";
        }
        ASSERT_TRUE(repo.isValid());
        // The user's own git settings stay out of it.
        env = QProcessEnvironment::systemEnvironment();
        // Git looks for per-user settings under these two directories; a diff or colour option
        // found there could change the output the test searches.
        env.insert("HOME", repo.path());
        env.insert("XDG_CONFIG_HOME", repo.filePath(".config"));
        env.insert("GIT_CONFIG_NOSYSTEM", "1");
        // With HOME moved there is no configured identity left, and a commit needs one.
        env.insert("GIT_AUTHOR_NAME", "Tester");
        env.insert("GIT_AUTHOR_EMAIL", "tester@example.org");
        env.insert("GIT_COMMITTER_NAME", "Tester");
        env.insert("GIT_COMMITTER_EMAIL", "tester@example.org");
        git({"init", "-q"});
        // git runs the textconv through the shell.
        git({"config", "diff.tarn.textconv", "'" + QString(TARN_FRAME_PATH) + "' show"});
        // The name after diff= must match the middle part of diff.tarn.textconv, or git ignores
        // the driver. The destructor closes the file at the end of SetUp, so the attribute is on
        // disk before the test body starts.
        QFile attributes(repo.filePath(".gitattributes"));
        ASSERT_TRUE(attributes.open(QIODevice::WriteOnly));
        attributes.write("*.frm diff=tarn\n");
    }

    // A time-out or a non-zero exit fails the test but still returns what was printed: ASSERT_
    // macros need a void function, hence EXPECT_ here.
    std::string git(const QStringList& args) {
        QProcess proc;
        proc.setProcessEnvironment(env);
        proc.setWorkingDirectory(repo.path());
        proc.start("git", args);
        EXPECT_TRUE(proc.waitForFinished(30000)) << args.join(' ').toStdString();
        EXPECT_EQ(proc.exitCode(), 0)
            << args.join(' ').toStdString() << ": " << proc.readAllStandardError().toStdString();
        return proc.readAllStandardOutput().toStdString();
    }

    // A frame file from JSON text, through tarn-frame import.
    void frameFile(const QString& name, const std::string& json) {
        // The JSON lies in the repository only during the import and is removed below, before "git
        // add ." could commit it.
        QFile text(repo.filePath("in.json"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly | QIODevice::Truncate));
        text.write(json.data(), static_cast<qint64>(json.size()));
        // Closing flushes the text, which a separate process is about to read.
        text.close();
        const ToolResult r =
            runTool({"import", repo.filePath("in.json"), "-o", repo.filePath(name), "--force"},
                    repo.path());
        ASSERT_EQ(r.exitCode, 0) << r.err;
        QFile::remove(repo.filePath("in.json"));
    }

    // Size is the one value that varies, so two documents made here differ in a single field.
    static std::string document(int size) {
        return R"({"version": 1, "channel": 232, "comPort": "COM1", "station": 1,
                   "lineType": "Null Modem", "baud": 38400, "dataBits": 8, "parity": "None",
                   "stopBits": 1, "initCommand": "", "monitorEntry": "4x32",
                   "frames": [{"record": 4, "name": "POLL", "direction": "Send",
                               "header": "[STX]", "tail": "[ETX]",
                               "segments": [{"slot": 1, "array": "SD1", "dataType": "Convert",
                                             "size": )" +
               std::to_string(size) + R"(}],
                               "bcc": {"rule": "Default", "dataType": "ASCII",
                                       "range": "H[1]~T[0]", "mask": "&ff"},
                               "response": ""}]})";
    }

    QTemporaryDir repo;
    QProcessEnvironment env;
};

TEST_F(FrameGitTest, DiffAndLogShowTheChangedFieldInWords) {
    frameFile("line1.frm", document(10));
    git({"add", "."});
    git({"commit", "-q", "-m", "first"});
    frameFile("line1.frm", document(12));
    // The file is tracked since the first commit, so -a stages the rewritten version without
    // another add.
    git({"commit", "-q", "-a", "-m", "second"});

    const std::string removed = "-  SG1: array (Convert) \"SD1\" size 10\n";
    const std::string added = "+  SG1: array (Convert) \"SD1\" size 12\n";
    // The older commit comes first, so size 10 is the removed line and size 12 the added one.
    const std::string diff = git({"diff", "HEAD~1", "HEAD"});
    EXPECT_NE(diff.find(removed), std::string::npos) << diff;
    EXPECT_NE(diff.find(added), std::string::npos) << diff;
    EXPECT_EQ(diff.find("Binary files"), std::string::npos) << diff;
    // Only the changed line: nothing of what show prints depends on the temporary copy's
    // name git hands it.
    EXPECT_EQ(diff.find("\n-COM port"), std::string::npos) << diff;
    EXPECT_EQ(diff.find(QDir::tempPath().toStdString()), std::string::npos) << diff;

    // The first commit adds the whole file, so each line that show prints for it carries a plus,
    // the unchanged header included.
    const std::string log = git({"log", "-p", "--format=commit %s"});
    EXPECT_NE(log.find(added), std::string::npos) << log;
    EXPECT_NE(log.find("+  Header: [STX]\n"), std::string::npos) << log;  // the first commit
}

}  // namespace
}  // namespace tarn::e2e
