/*
 * Checks how a frame document is saved to a file and opened again, with the COM port number folded
 * into the file's first 16-bit word. A save takes the working copy through the document check and
 * the layout pass, writes it, and then makes the saved copy equal to it; an open fills the saved
 * copy and hands the port back separately. When a step fails, a message is recorded, and both the
 * documents and an existing file must stay as they were. The calls that go through a history
 * record take the path from it, and a failed open empties that record.
 */
#include "document/frame_file.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>
#include <chrono>

#include "document/document_passes.h"
#include "support/file_faults.h"
#include "support/recording_ui.h"
#include "support/special_files.h"

namespace tarn {
namespace {

using test::readAll;
using test::RecordedMessage;
using test::RecordingUi;
using test::writeAll;

// The messages with the file and the system's reason on their second line.
RecordedMessage openError(const QString& path, const std::string& reason) {
    return {"Can't open the frame file.\n" + path.toStdString() + ": " + reason, "File Open Error",
            Icon::Warning, Buttons::Ok};
}
// Path first, then the reason, as in openError; only the wording and the caption differ.
RecordedMessage saveError(const QString& path, const std::string& reason) {
    return {"Can't save the frame file.\n" + path.toStdString() + ": " + reason, "File Save Error",
            Icon::Warning, Buttons::Ok};
}

// Copies the raw image with an explicit size, since the zeros in it would otherwise end the string
// early.
QByteArray imageBytes(const FrameDocument& d) {
    return QByteArray(reinterpret_cast<const char*>(d.data()), kDocumentSize);
}

struct FactorCase {
    int comPort;
    std::uint16_t channel;
    std::uint16_t stored;
};

// The stored word is the channel times 1, 10, 20 or 30 for ports 0 to 3: 422 on port 2 gives 422 *
// 20 = 8440.
constexpr FactorCase kFactorTable[] = {
    {0, 232, 232},  {0, 422, 422},  {1, 232, 2320}, {1, 422, 4220},
    {2, 232, 4640}, {2, 422, 8440}, {3, 232, 6960}, {3, 422, 12660},
};

TEST(ComPortFactor, TableBothWays) {
    for (const FactorCase& c : kFactorTable) {
        EXPECT_EQ(encodeChannelWord(c.channel, c.comPort), c.stored) << c.comPort;
        // Starts at a value that no row expects, so a decoder that left the channel unset would be
        // caught.
        std::uint16_t channel = 1;
        EXPECT_EQ(decodeChannelWord(c.stored, channel), c.comPort) << c.stored;
        EXPECT_EQ(channel, c.channel) << c.stored;
    }
}

// Only the exact words for 232 and 422 on ports 0 to 2 name those ports; everything else is read
// as port 3 with the remainder dropped, so 2321 gives 77. Other channels therefore do not survive
// a round trip: 3000 saved for port 0 would come back as 100 on port 3.
TEST(ComPortFactor, AnyOtherWordIsComFourDividedByThirty) {
    struct Case {
        std::uint16_t stored;
        std::uint16_t channel;
    };
    for (Case c : {Case{0, 0}, Case{1, 0}, Case{233, 7}, Case{2321, 77}, Case{65535, 2184}}) {
        std::uint16_t channel = 1;
        EXPECT_EQ(decodeChannelWord(c.stored, channel), 3) << c.stored;
        EXPECT_EQ(channel, c.channel) << c.stored;
    }
    // Multiplication wraps in 16 bits.
    EXPECT_EQ(encodeChannelWord(3000, 3), static_cast<std::uint16_t>(90000));
}

class FrameFileTest : public ::testing::Test {
  protected:
    // Both copies start out equal, so a test that finds the document changed knows the change is
    // its own.
    void SetUp() override {
        resetDocument(docs);
        copySavedToWorking(docs);
    }
    QString file(const char* name = "a.frm") const { return dir.filePath(name); }

    QTemporaryDir dir;
    Documents docs;
    RecordingUi ui;
    int comPort = 0;
};

TEST_F(FrameFileTest, SaveFoldsComPortInAndOpenTakesItOut) {
    docs.working.setChannel(422);
    docs.working.record(0).setName("F");
    ASSERT_TRUE(saveFrameFileAt(file(), docs, 2, ui));
    EXPECT_TRUE(ui.messages.empty());
    // The factor goes into the file only. If it stayed in the document, the next save would
    // multiply the channel again.
    EXPECT_EQ(docs.saved.channel(), 422);
    EXPECT_TRUE(isUnchanged(docs));

    QByteArray bytes = readAll(file());
    ASSERT_EQ(bytes.size(), static_cast<qsizetype>(kDocumentSize));
    // 8440 is 0x20F8, stored low byte first: 0xF8, then 0x20. The rest of the file, from byte 2
    // on, is the saved image unaltered.
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[0]), 8440 & 0xFF);
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[1]), 8440 >> 8);
    EXPECT_EQ(bytes.mid(2), imageBytes(docs.saved).mid(2));

    Documents other;
    ASSERT_TRUE(openFrameFileAt(file(), other, comPort, ui));
    EXPECT_EQ(comPort, 2);
    EXPECT_EQ(other.saved, docs.saved);
}

// The values worked out by the layout pass are part of the file, so a reader finds them without
// running that pass. One frame with one slot gives 4 + 72 + 38 - 2 = 112.
TEST_F(FrameFileTest, SavedFileHoldsTheLayout) {
    docs.working.record(4).setName("F");
    docs.working.record(4).slot(2).setKind(SegmentKind::ArrayConvert);
    ASSERT_TRUE(saveFrameFileAt(file(), docs, 0, ui));
    Documents other;
    ASSERT_TRUE(openFrameFileAt(file(), other, comPort, ui));
    EXPECT_EQ(other.saved.imageLength(), 4 + 72 + 38 - 2);
    EXPECT_EQ(other.saved.frameCount(), 1);
    EXPECT_EQ(other.saved.record(4).arrayCount(), 1);
    EXPECT_EQ(other.saved.record(4).slot(2).index(), 2);
}

TEST_F(FrameFileTest, EveryByteSurvivesSaveAndOpen) {
    // Arbitrary bytes everywhere, bytes behind terminators included.
    std::uint32_t seed = 12345;
    for (std::uint8_t& b : docs.working.image()) {
        // The fixed seed makes every run use the same bytes, so a failure can be repeated. The
        // product wraps in 32 bits, and the byte comes from bit 16 upwards because the low bits of
        // such a generator repeat after a few steps.
        seed = seed * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(seed >> 16);
    }
    // A random channel would not come back through the port factor, so one of the two that do is
    // set.
    docs.working.setChannel(422);
    for (int i = 0; i < kRecordCount; ++i) {
        // A random response name would match no frame and fail the check before the save. Only the
        // first byte is cleared, so the arbitrary bytes behind it are still tested.
        docs.working.record(i).responseNameBytes()[0] = 0;
    }
    ASSERT_TRUE(saveFrameFileAt(file(), docs, 3, ui));
    // Taken after the save, because the layout pass has by then replaced the random counts and
    // lengths in the working copy.
    FrameDocument laidOut = docs.working;
    EXPECT_EQ(docs.saved, laidOut);
    EXPECT_EQ(readAll(file()).mid(2), imageBytes(laidOut).mid(2));

    Documents other;
    ASSERT_TRUE(openFrameFileAt(file(), other, comPort, ui));
    EXPECT_EQ(comPort, 3);
    EXPECT_EQ(other.saved, laidOut);
}

TEST_F(FrameFileTest, OpenDecodesStoredWords) {
    for (std::uint16_t stored : {std::uint16_t{0}, std::uint16_t{6960}, std::uint16_t{12660}}) {
        FrameDocument d = docs.saved;
        // Puts the stored word straight into the image, without the encoding a save would do, to
        // test the decoding alone. 6960 / 30 = 232 and 12660 / 30 = 422.
        d.setChannel(stored);
        ASSERT_TRUE(writeAll(file(), imageBytes(d)));
        ASSERT_TRUE(openFrameFileAt(file(), docs, comPort, ui));
        EXPECT_EQ(comPort, 3);
        EXPECT_EQ(docs.saved.channel(), stored / 30);
    }
}

TEST_F(FrameFileTest, ShortFileFillsTheRestWithNewDocumentDefaults) {
    // An earlier document with a frame at the end.
    docs.saved.record(63).setName("OLD");
    docs.saved.record(63).header()[0] = 'X';
    docs.saved.record(63).bcc().setRule(5);
    docs.saved.setInitCommand("OLDCMD");

    FrameDocument source = docs.working;
    source.setStation(7);
    source.setInitCommand("AT");
    QByteArray shortFile = imageBytes(source).left(100);
    ASSERT_TRUE(writeAll(file(), shortFile));
    ASSERT_TRUE(openFrameFileAt(file(), docs, comPort, ui));

    EXPECT_EQ(comPort, 0);
    EXPECT_EQ(docs.saved.station(), 7);
    EXPECT_EQ(docs.saved.initCommand(), "AT");
    ConstRecordView r = docs.saved.record(63);
    EXPECT_FALSE(r.isDefined());
    EXPECT_EQ(r.header()[0], kListEnd);
    EXPECT_EQ(r.bcc().rule(), 1);
    // The channel word can be compared as well: it is 232, which stands for port 0 with factor 1
    // and is not changed by decoding.
    EXPECT_EQ(imageBytes(docs.saved).left(100), shortFile);
}

TEST_F(FrameFileTest, EmptyFileIsANewDocument) {
    docs.saved.record(0).setName("OLD");
    docs.saved.setChannel(422);
    ASSERT_TRUE(writeAll(file(), QByteArray()));
    // A port other than 0, to show that opening an empty file sets it back along with the channel.
    comPort = 2;
    ASSERT_TRUE(openFrameFileAt(file(), docs, comPort, ui));
    EXPECT_EQ(comPort, 0);
    EXPECT_EQ(docs.saved.channel(), 232);
    EXPECT_FALSE(docs.saved.record(0).isDefined());
}

TEST_F(FrameFileTest, BytesPastTheImageAreIgnored) {
    FrameDocument source = docs.working;
    source.record(10).setName("TEN");
    // The surplus bytes are not zero, so they would be visible if they ended up in the document.
    ASSERT_TRUE(writeAll(file(), imageBytes(source) + QByteArray(50, '\x77')));
    ASSERT_TRUE(openFrameFileAt(file(), docs, comPort, ui));
    EXPECT_EQ(docs.saved, source);
}

TEST_F(FrameFileTest, OpenFailureEmptiesHistoryAndKeepsSavedCopy) {
    HistoryRecord history;
    // The title alone would make the record count as titled, so it being untitled afterwards means
    // path and title are both gone.
    history.setPath(file("missing.frm").toStdString());
    history.setTitle("missing.frm");
    docs.saved.record(1).setName("KEEP");
    FrameDocument before = docs.saved;
    comPort = 1;
    EXPECT_FALSE(openFrameFile(docs, history, comPort, ui));
    EXPECT_EQ(ui.messages, std::vector<RecordedMessage>{
                               openError(file("missing.frm"), "No such file or directory")});
    EXPECT_TRUE(isUntitled(history));
    EXPECT_EQ(docs.saved, before);
    EXPECT_EQ(comPort, 1);

    // A directory is not a frame file either.
    EXPECT_FALSE(openFrameFileAt(dir.path(), docs, comPort, ui));
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1], openError(dir.path(), "Is a directory"));
    EXPECT_EQ(docs.saved, before);

    // Nor is a FIFO: refused at once, not waited on until a writer comes.
    test::FifoWithoutWriter fifo(file("pipe.frm"));
    ASSERT_TRUE(fifo.made());
    // Opening a FIFO for reading normally blocks until a writer appears. The steady clock is used
    // because changes to the system time do not affect it.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(openFrameFileAt(file("pipe.frm"), docs, comPort, ui));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[2], openError(file("pipe.frm"), "a FIFO, not a regular file"));
    EXPECT_EQ(docs.saved, before);
}

TEST_F(FrameFileTest, OpenThroughHistoryPath) {
    ASSERT_TRUE(saveFrameFileAt(file(), docs, 1, ui));
    HistoryRecord history;
    history.setPath(file().toStdString());
    history.setTitle("a.frm");
    Documents other;
    ASSERT_TRUE(openFrameFile(other, history, comPort, ui));
    EXPECT_EQ(comPort, 1);
    EXPECT_EQ(history.title(), "a.frm");
    EXPECT_EQ(other.saved, docs.saved);
}

TEST_F(FrameFileTest, FailedCheckLeavesFileAndDocumentsUntouched) {
    ASSERT_TRUE(writeAll(file(), "old content"));
    docs.working.record(2).setName("RX");
    docs.working.record(2).setResponseName("NOBODY");
    docs.working.record(2).slot(0).setKind(SegmentKind::ConstAscii);
    // Copies both documents, so that the working copy can be compared too: a layout pass run
    // before the check would have altered its counts.
    Documents before = docs;
    EXPECT_FALSE(saveFrameFileAt(file(), docs, 0, ui));
    EXPECT_EQ(readAll(file()), "old content");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Input Error:3th Frame");
    EXPECT_EQ(docs.saved, before.saved);
    EXPECT_EQ(docs.working, before.working);
}

TEST_F(FrameFileTest, UncreatableTargetIsReportedAndDocumentStaysChanged) {
    ASSERT_TRUE(writeAll(file("plain"), "x"));
    docs.working.record(0).setName("NEW");
    Documents before = docs;
    EXPECT_FALSE(saveFrameFileAt(dir.filePath("plain/a.frm"), docs, 0, ui));
    EXPECT_EQ(ui.messages, std::vector<RecordedMessage>{
                               saveError(dir.filePath("plain/a.frm"), "Not a directory")});
    EXPECT_FALSE(isUnchanged(docs));
    EXPECT_EQ(docs.saved, before.saved);
    // The new frame would raise the frame count from 0 to 1, so this also shows that no layout
    // from the failed attempt stays in the working copy.
    EXPECT_EQ(docs.working, before.working);
}

TEST_F(FrameFileTest, FailingWriteKeepsTheOldFileByteForByte) {
    FrameDocument oldDoc = docs.working;
    oldDoc.record(0).setName("OLD");
    QByteArray old = imageBytes(oldDoc);
    ASSERT_TRUE(writeAll(file(), old));

    docs.working.record(0).setName("NEW");
    bool ok;
    {
        // 4096 bytes are less than a whole document, so the write starts and then fails part way.
        test::FileSizeLimit limit(4096);
        ok = saveFrameFileAt(file(), docs, 0, ui);
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(ui.messages, std::vector<RecordedMessage>{saveError(file(), "File too large")});
    EXPECT_EQ(readAll(file()), old);
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.frm"});
    EXPECT_FALSE(isUnchanged(docs));
}

TEST_F(FrameFileTest, SaveThroughHistoryPathAndUntitledSave) {
    HistoryRecord history;
    // An empty history record has no path to save to, so the call fails with a message and does
    // not pick a name itself.
    EXPECT_FALSE(saveFrameFile(docs, history, 0, ui));
    // No file named: nothing to name on a second line.
    const RecordedMessage unnamed{"Can't save the frame file.", "File Save Error", Icon::Warning,
                                  Buttons::Ok};
    EXPECT_EQ(ui.messages, std::vector<RecordedMessage>{unnamed});

    history.setPath(file("b.frm").toStdString());
    history.setTitle("b.frm");
    ASSERT_TRUE(saveFrameFile(docs, history, 3, ui));
    QByteArray bytes = readAll(file("b.frm"));
    ASSERT_EQ(bytes.size(), static_cast<qsizetype>(kDocumentSize));
    // The casts come before the shift, as a negative char would otherwise spread its sign bits
    // over the result. 232 * 30 = 6960.
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[0]) | static_cast<std::uint8_t>(bytes[1]) << 8, 6960);
}

TEST(TitleCaption, UntitledAndTitled) {
    HistoryRecord h;
    EXPECT_TRUE(isUntitled(h));
    EXPECT_EQ(titleCaption("Tarn Frame Editor", h), "Tarn Frame Editor (untitled.frm)");
    h.setPath("/home/u/line.frm");
    h.setTitle("line.frm");
    EXPECT_FALSE(isUntitled(h));
    EXPECT_EQ(titleCaption("Tarn Frame Editor", h), "Tarn Frame Editor (/home/u/line.frm)");
    // A title alone is enough to count as titled.
    HistoryRecord t;
    t.setTitle("x.frm");
    EXPECT_FALSE(isUntitled(t));
    // The caption shows the path, not the title, so a record with only a title gets empty
    // brackets.
    EXPECT_EQ(titleCaption("Read", t), "Read ()");
}

}  // namespace
}  // namespace tarn
