/*
 * Checks reading and writing of the history record, which is stored as its raw 94 bytes: 80 for
 * the path of the frame file and 14 for its title. A read leaves no stale bytes behind, even when
 * the file is missing or short. A write that fails keeps the old file, and failure is reported
 * just by the return value.
 */
#include "document/history_file.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>

#include "support/file_faults.h"

namespace tarn {
namespace {

using test::readAll;
using test::writeAll;

QByteArray recordBytes(const HistoryRecord& h) {
    return QByteArray(reinterpret_cast<const char*>(h.bytes.data()), kHistorySize);
}

TEST(HistoryFile, RoundTripIsThe94Bytes) {
    QTemporaryDir dir;
    HistoryRecord h;
    h.setPath("/home/u/frames/line.frm");
    h.setTitle("line.frm");
    ASSERT_TRUE(writeHistoryFile(h, dir.path()));
    EXPECT_EQ(readAll(dir.filePath("dezi_his.dat")), recordBytes(h));

    HistoryRecord back;
    ASSERT_TRUE(readHistoryFile(back, dir.path()));
    EXPECT_EQ(back.bytes, h.bytes);
}

TEST(HistoryFile, MissingFileGivesUntitledRecord) {
    QTemporaryDir dir;
    HistoryRecord h;
    h.setPath("/stale");
    h.setTitle("stale");
    EXPECT_FALSE(readHistoryFile(h, dir.path()));
    EXPECT_EQ(h.path(), "");
    EXPECT_EQ(h.title(), "");
}

TEST(HistoryFile, ShortFileFillsOnlyWhatItHasLongFileIsCut) {
    QTemporaryDir dir;
    HistoryRecord h;
    // A fill of 0x55 shows whether the read clears the bytes that the six of "/short" don't reach.
    h.bytes.fill(0x55);
    ASSERT_TRUE(writeAll(dir.filePath("dezi_his.dat"), "/short"));
    ASSERT_TRUE(readHistoryFile(h, dir.path()));
    EXPECT_EQ(h.path(), "/short");
    for (std::size_t i = 6; i < kHistorySize; ++i) {
        EXPECT_EQ(h.bytes[i], 0) << i;
    }

    QByteArray longer(200, 'p');
    ASSERT_TRUE(writeAll(dir.filePath("dezi_his.dat"), longer));
    ASSERT_TRUE(readHistoryFile(h, dir.path()));
    EXPECT_EQ(recordBytes(h), longer.left(94));
    // Neither text has a terminator: each reads up to its width.
    EXPECT_EQ(h.path(), std::string(80, 'p'));
    EXPECT_EQ(h.title(), std::string(14, 'p'));
}

TEST(HistoryFile, WriteFailuresAreQuietAndKeepTheOldFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(writeAll(dir.filePath("plain"), "x"));
    HistoryRecord h;
    h.setPath("/p");
    // A plain file in place of the directory can't hold a history file, so the write has nowhere
    // to go.
    EXPECT_FALSE(writeHistoryFile(h, dir.filePath("plain")));

    QByteArray old(94, 'o');
    ASSERT_TRUE(writeAll(dir.filePath("dezi_his.dat"), old));
    bool ok;
    {
        // With 10 of the 94 bytes allowed, the write can't complete. The two files counted
        // afterwards are "plain" and the old history file.
        test::FileSizeLimit limit(10);
        ok = writeHistoryFile(h, dir.path());
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(readAll(dir.filePath("dezi_his.dat")), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

TEST(HistoryFile, DefaultsToCurrentDirectory) {
    EXPECT_EQ(historyFilePath(), QString("dezi_his.dat"));
}

}  // namespace
}  // namespace tarn
