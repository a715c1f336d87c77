/*
 * Checks that keepUnsavedCopy puts a changed document's working copy into a frame file of its own,
 * leaving the documents passed in and the files already present as they were. Each PlaceCase
 * prepares a scratch folder, makes the copy and compares the path chosen. The result is then
 * opened with openFrameFileAt, so the contents are proved by reading them back. A last test has no
 * usable folder at all and looks at the failure reported instead.
 */
#include "document/unsaved_copy.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "document/document_passes.h"
#include "document/frame_file.h"
#include "support/recording_ui.h"

namespace tarn {
namespace {

// A changed document: the working copy names a frame the saved copy does not.
Documents changedDocument() {
    Documents docs;
    resetDocument(docs);
    copySavedToWorking(docs);
    docs.working.record(5).setName("KEEPME");
    docs.working.setChannel(422);
    return docs;
}

struct PlaceCase {
    const char* name;
    const char* document;            // relative to the scratch folder; "" for untitled
    std::vector<const char*> taken;  // files already there
    const char* expected;            // where the copy goes
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in PlaceCase's namespace;
// a failing case is then shown by its name.
void PrintTo(const PlaceCase& c, std::ostream* os) {
    *os << c.name;
}

class UnsavedCopyPlace : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(UnsavedCopyPlace, GoesBesideItsFileUnderANameNotTakenAndReadsBackAsTheWorkingCopy) {
    const PlaceCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("files"));
    const QString filesDir = dir.filePath("files");
    for (const char* name : c.taken) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("older");
    }
    const Documents docs = changedDocument();
    const Documents before = docs;
    // Untitled has to be a null QString: filePath("") would give the scratch folder's own path.
    const QString document = *c.document == 0 ? QString() : dir.filePath(c.document);

    const UnsavedCopy copy = keepUnsavedCopy(docs, document, filesDir, 2);

    EXPECT_EQ(copy.path, dir.filePath(c.expected));
    EXPECT_FALSE(copy.failure.has_value());
    EXPECT_EQ(docs.working.image(), before.working.image()) << "the working copy changed";
    EXPECT_EQ(docs.saved.image(), before.saved.image()) << "the saved copy changed";
    for (const char* name : c.taken) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "older") << name << " was replaced";
    }
    // The copy opens as a frame file: the changed frame, the channel and the COM port.
    Documents back;
    resetDocument(back);
    // Starts at a value no case stores, so a read that leaves it alone cannot pass for the 2 given
    // to keepUnsavedCopy.
    int comPort = -1;
    test::RecordingUi ui;
    ASSERT_TRUE(openFrameFileAt(copy.path, back, comPort, ui)) << ui.messages.size();
    EXPECT_EQ(back.saved.record(5).name(), "KEEPME");
    EXPECT_EQ(back.saved.channel(), 422);
    EXPECT_EQ(comPort, 2);
}

// In nameTaken the plain name and number 2 are both in use, so the copy gets number 3; numbering
// has no 1.
INSTANTIATE_TEST_SUITE_P(
    Places, UnsavedCopyPlace,
    ::testing::Values(PlaceCase{"besideItsFile", "line3.frm", {"line3.frm"}, "line3-unsaved.frm"},
                      PlaceCase{"nameTaken",
                                "line3.frm",
                                {"line3.frm", "line3-unsaved.frm", "line3-unsaved-2.frm"},
                                "line3-unsaved-3.frm"},
                      PlaceCase{"untitled", "", {}, "files/untitled-unsaved.frm"},
                      // A new document named for a folder that is gone: the files folder keeps it.
                      PlaceCase{"folderMissing", "gone/line3.frm", {}, "files/line3-unsaved.frm"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UnsavedCopy, NoPlaceThatTakesItSaysWhy) {
    QTemporaryDir dir;
    const QString missing = dir.filePath("gone");
    // Both candidate folders lie under one that was never created. The failure names the place in
    // the files folder, not the one beside the document.
    const UnsavedCopy copy =
        keepUnsavedCopy(changedDocument(), missing + "/a.frm", missing + "/files", 0);
    EXPECT_TRUE(copy.path.isEmpty());
    ASSERT_TRUE(copy.failure.has_value());
    EXPECT_EQ(copy.failure->path, (missing + "/files/a-unsaved.frm").toStdString());
    EXPECT_FALSE(copy.failure->reason.empty());
}

}  // namespace
}  // namespace tarn
