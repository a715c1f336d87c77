/*
 * Checks the binary image built from a frame document, both as bytes in memory and as the file
 * written into a directory. Most tests start from a new document, name some records so that they
 * count as frames, write the image and compare the file with bytes put together by hand. Writing
 * also updates the document's own layout values, and loading relies on them to know how many bytes
 * to expect, so a layout pass has to come before a load. The last tests walk an image entry by
 * entry through a view and then hand that view incomplete or inconsistent bytes.
 */
#include "document/download_image.h"
#include "document/download_image_file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "document/document_passes.h"
#include "support/file_faults.h"
#include "support/frame_fixtures.h"
#include "support/recording_ui.h"

namespace tarn {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::RecordedMessage;
using test::RecordingUi;

// With the system's reason and then the file on the second line.
RecordedMessage diskFull(const QString& path, const std::string& reason) {
    // Here the system's reason comes before the path. The whole message is compared, so text,
    // caption, icon and buttons must all match.
    return {"Insufficient Hard Disk.\n" + reason + ": " + path.toStdString(), "System Error",
            Icon::Warning, Buttons::Ok};
}
const RecordedMessage kMissing{"Frame.dwn dose not exist.", "System Error", Icon::Warning,
                               Buttons::Ok};

// resetDocument works on the pair of documents, so a pair is made just for the call and only its
// saved copy is handed back.
FrameDocument newDocument() {
    Documents docs;
    resetDocument(docs);
    return docs.saved;
}

// Copies into unsigned bytes, so that values such as 0xFD compare equal to the literals in the
// tests whether or not char is signed.
Bytes fileBytes(const QString& path) {
    QByteArray a = test::readAll(path);
    return Bytes(a.begin(), a.end());
}

void add(Bytes& out, std::initializer_list<std::uint8_t> bytes) {
    out.insert(out.end(), bytes);
}
// Fixed-width field: the text, then zeros up to width. The text must not be longer than width,
// because std::copy does not check the end of the field.
void addText(Bytes& out, std::string_view text, std::size_t width) {
    Bytes field(width, 0);
    std::copy(text.begin(), text.end(), field.begin());
    out.insert(out.end(), field.begin(), field.end());
}
// The 40 bytes that close an entry whose tail, check settings and response name were left at their
// defaults: 8 + 16 + 16.
void addDefaultTailBccResponse(Bytes& out) {
    out.insert(out.end(), 8, 0xFD);  // tail
    add(out, {1, 1, 0xFF, 1, 'H', '[', 1, ']', '~', 'T', '[', 0, ']', 0, 0, 0});
    out.insert(out.end(), 16, 0);  // responseName
}

class DownloadImageTest : public ::testing::Test {
  protected:
    QString path() const { return downloadImagePath(dir.path()); }

    QTemporaryDir dir;
    RecordingUi ui;
};

TEST_F(DownloadImageTest, EmptyDocumentIsFourBytes) {
    FrameDocument d = newDocument();
    ASSERT_TRUE(writeDownloadImage(d, ui, dir.path()));
    // The first word counts the bytes that follow it: 4 bytes in all, less its own 2, gives 2. The
    // second word is the number of frames, here 0.
    EXPECT_EQ(fileBytes(path()), (Bytes{0x02, 0x00, 0x00, 0x00}));
    EXPECT_TRUE(ui.messages.empty());
}

// Pins the position of each field in one entry. The slot's own number, 3, is stored with it, since
// empty slots are left out and its place in the image no longer tells which slot it was.
TEST_F(DownloadImageTest, OneFrameWithSlotAtPositionThree) {
    FrameDocument d = newDocument();
    RecordView r = d.record(5);
    r.setName("PING");
    r.header()[0] = 0x02;
    SlotView s = r.slot(3);
    s.setKind(SegmentKind::ConstAscii);
    s.setText("AB");
    s.setSize(2);
    ASSERT_TRUE(writeDownloadImage(d, ui, dir.path()));

    Bytes want;
    // Low byte first: 4 head bytes + 72 for an entry without slots + 38 for its one slot = 114,
    // less the 2 of the length word = 112.
    add(want, {112, 0, 1, 0});  // imageLength, frameCount
    add(want, {1, 0, 0, 0});    // txRx Send, nextOffset 0 (last)
    addText(want, "PING", 16);
    add(want, {0x02, 0xFD, 0xFD, 0xFD, 0xFD, 0xFD, 0xFD, 0xFD});
    add(want, {1, 0, 0, 0});  // segmentCount 1, arrayCount 0
    add(want, {3, 0, 1, 0});  // index 3, ConstAscii
    addText(want, "AB", 32);
    add(want, {2, 0});
    addDefaultTailBccResponse(want);
    ASSERT_EQ(want.size(), 114u);
    EXPECT_EQ(fileBytes(path()), want);
    EXPECT_EQ(buildDownloadImage(d), want);
}

// Defined records are packed one behind the other with no gap for the undefined one between them.
TEST_F(DownloadImageTest, RecordsZeroAndTwoChainAndRecordOneLeavesNoTrace) {
    FrameDocument d = newDocument();
    d.record(0).setName("A");
    d.record(1).slot(0).setKind(SegmentKind::ConstHex);  // no name: not a frame
    d.record(1).setResponseName("");
    d.record(2).setName("B");
    d.record(2).setTxRx(2);
    d.record(2).slot(7).setKind(SegmentKind::ArrayNone);
    d.record(2).slot(7).setText("D100");
    d.record(2).slot(7).setSize(10);
    ASSERT_TRUE(writeDownloadImage(d, ui, dir.path()));

    Bytes want;
    // 4 + 72 + 110 - 2 = 184, which still fits one byte. A constant above 255 would not compile in
    // this braced list, so a larger image needs its high byte worked out separately.
    add(want, {4 + 72 + 110 - 2, 0, 2, 0});
    // nextOffset counts from the start of the image, not from this entry: 4 head bytes + 72 for
    // this entry = 76. The last entry has 0 there.
    add(want, {1, 0, 76, 0});
    addText(want, "A", 16);
    want.insert(want.end(), 8, 0xFD);
    add(want, {0, 0, 0, 0});
    addDefaultTailBccResponse(want);
    ASSERT_EQ(want.size(), 76u);
    add(want, {2, 0, 0, 0});
    addText(want, "B", 16);
    want.insert(want.end(), 8, 0xFD);
    // One segment, and it counts as an array too, because its kind is ArrayNone. The constant
    // segment in the test above left arrayCount at 0.
    add(want, {1, 0, 1, 0});
    add(want, {7, 0, 3, 0});
    addText(want, "D100", 32);
    add(want, {10, 0});
    addDefaultTailBccResponse(want);
    EXPECT_EQ(fileBytes(path()), want);
}

// Name fields are copied whole, not up to the first zero, so what a longer earlier name left
// behind reaches the file as well.
TEST_F(DownloadImageTest, BytesBehindTerminatorsTravel) {
    FrameDocument d = newDocument();
    RecordView r = d.record(0);
    r.setName("LONGNAME");
    r.setName("LO");
    r.bcc().setCtrlFlags(0x80);
    ASSERT_TRUE(writeDownloadImage(d, ui, dir.path()));
    Bytes image = fileBytes(path());
    ASSERT_EQ(image.size(), 76u);
    // The name starts at 8: 4 bytes of image head, then txRx and nextOffset. "LO" and its zero
    // overwrite only three letters of "LONGNAME". The explicit length 9 keeps std::string from
    // stopping at the embedded zero.
    EXPECT_EQ(std::string(image.begin() + 8, image.begin() + 17), std::string("LO\0GNAME\0", 9));
    // 4 bytes of image head, 32 of entry head and 8 of tail lead to the 16-byte block; the control
    // flags are its byte 14.
    EXPECT_EQ(image[4 + 32 + 8 + 14], 0x80);
}

// The first write changes the document's layout values, so the second one starts from a document
// already laid out and must arrive at the same result.
TEST_F(DownloadImageTest, WritingTwiceGivesIdenticalFiles) {
    FrameDocument d = newDocument();
    d.record(3).setName("X");
    d.record(3).slot(1).setKind(SegmentKind::ArrayConvert);
    d.record(9).setName("Y");
    ASSERT_TRUE(writeDownloadImage(d, ui, dir.path()));
    Bytes first = fileBytes(path());
    ASSERT_TRUE(writeDownloadImage(d, ui, dir.path()));
    EXPECT_EQ(fileBytes(path()), first);
    EXPECT_EQ(first.size(), static_cast<std::size_t>(d.imageLength()) + 2);
}

TEST_F(DownloadImageTest, FailedCheckWritesNothing) {
    ASSERT_TRUE(test::writeAll(path(), "old image"));
    FrameDocument d = newDocument();
    d.record(0).setName("RX");
    // No record has this name, and that is what fails the check. The slot below gives the layout
    // pass something to count, so a segmentCount still at 0 shows that it did not run.
    d.record(0).setResponseName("MISSING");
    d.record(0).slot(0).setKind(SegmentKind::ConstAscii);
    EXPECT_FALSE(writeDownloadImage(d, ui, dir.path()));
    EXPECT_EQ(test::readAll(path()), "old image");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Input Error:1th Frame");
    // The layout pass did not run either.
    EXPECT_EQ(d.record(0).segmentCount(), 0);
}

TEST_F(DownloadImageTest, UncreatableFileIsReported) {
    // A regular file stands where the directory should be, so creating anything below it fails
    // whatever rights the user running the tests has.
    ASSERT_TRUE(test::writeAll(dir.filePath("plain"), "x"));
    FrameDocument d = newDocument();
    EXPECT_FALSE(writeDownloadImage(d, ui, dir.filePath("plain")));
    EXPECT_EQ(ui.messages, std::vector<RecordedMessage>{
                               diskFull(dir.filePath("plain/frame.dwn"), "Not a directory")});
}

// The editor writes frame.dwn mid-write too: a FIFO there would hold it, the side stopped.
TEST_F(DownloadImageTest, AFifoInItsPlaceIsReportedNotWaitedOn) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(path()).constData(), 0600), 0);
    FrameDocument d = newDocument();
    // The check made ahead of time and the write itself each report the FIFO, with the same text,
    // hence two equal messages below.
    EXPECT_FALSE(downloadImageWritable(ui, dir.path()));
    EXPECT_FALSE(writeDownloadImage(d, ui, dir.path()));
    const RecordedMessage fifo = diskFull(path(), "a FIFO, not a regular file");
    EXPECT_EQ(ui.messages, (std::vector<RecordedMessage>{fifo, fifo}));
}

TEST_F(DownloadImageTest, FailingWriteKeepsOldImage) {
    QByteArray old(500, '\x5A');
    ASSERT_TRUE(test::writeAll(path(), old));
    FrameDocument d = newDocument();
    // Ten frames without slots make 4 + 10 * 72 = 724 bytes, well past the limit of 100 set below.
    for (int i = 0; i < 10; ++i) {
        d.record(i).setName("F");
    }
    bool ok;
    {
        // The inner block confines the limit to the write, so that it is over before the results
        // are looked at.
        test::FileSizeLimit limit(100);
        ok = writeDownloadImage(d, ui, dir.path());
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(ui.messages, std::vector<RecordedMessage>{diskFull(path(), "File too large")});
    EXPECT_EQ(test::readAll(path()), old);
    // Hidden files are listed too, so a leftover temporary file with a leading dot would be
    // noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"frame.dwn"});
}

TEST_F(DownloadImageTest, LoadGivesImageLengthPlusTwoBytes) {
    FrameDocument d = newDocument();
    d.record(4).setName("F");
    d.record(4).slot(0).setKind(SegmentKind::ConstAscii);
    ASSERT_TRUE(writeDownloadImage(d, ui, dir.path()));
    std::optional<Bytes> loaded = loadDownloadImage(d, ui, dir.path());
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(*loaded, buildDownloadImage(d));
    EXPECT_EQ(loaded->size(), 72u + 38 + 4);

    // Trailing bytes in the file are not read.
    QByteArray longer = test::readAll(path()) + "trailing";
    ASSERT_TRUE(test::writeAll(path(), longer));
    loaded = loadDownloadImage(d, ui, dir.path());
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(*loaded, buildDownloadImage(d));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(DownloadImageTest, LoadFailures) {
    FrameDocument d = newDocument();
    d.record(0).setName("F");
    // Sets the image length to 4 + 72 - 2 = 74 without writing a file, so the loader looks for 76
    // bytes. The 40-byte file below is too short for that and gets the same message as a missing
    // one.
    layoutDocument(d);
    EXPECT_FALSE(loadDownloadImage(d, ui, dir.path()).has_value());
    // A file shorter than the document's image is not sent either.
    ASSERT_TRUE(test::writeAll(path(), QByteArray(40, '\0')));
    EXPECT_FALSE(loadDownloadImage(d, ui, dir.path()).has_value());
    EXPECT_EQ(ui.messages, (std::vector<RecordedMessage>{kMissing, kMissing}));
}

TEST(DownloadImagePath, DefaultsToCurrentDirectory) {
    EXPECT_EQ(downloadImagePath(), QString("frame.dwn"));
    EXPECT_EQ(downloadImagePath("/some/dir"), QString("/some/dir/frame.dwn"));
}

// The entry view reads back what the builder wrote: each entry is its record's head, its
// non-null slots and its trailer, byte for byte, and the next one starts right behind it.
TEST(ImageEntryView, WalksTheEntriesTheBuilderWrote) {
    FrameDocument doc;
    test::defineFrame(doc, 1, {});
    test::defineFrame(doc, 4, {2, 7});
    const Bytes image = test::imageOf(doc);
    ASSERT_EQ(image.size(), kImageHeadSize + entrySize(0) + entrySize(2));

    auto first = ImageEntryView::at(image, kImageHeadSize);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->size(), 72u);
    EXPECT_TRUE(std::ranges::equal(first->head(), entryHead(doc.record(1))));
    EXPECT_TRUE(std::ranges::equal(first->trailer(), entryTrailer(doc.record(1))));

    // An entry's size leads to the next one: 4 + 72 = 76, the same value the builder stores as
    // nextOffset.
    auto second = ImageEntryView::at(image, kImageHeadSize + first->size());
    ASSERT_TRUE(second.has_value());
    ASSERT_EQ(second->segmentCount(), 2);
    // slotIndex takes the position within the entry and gives the slot number in the record, so
    // position 1 is slot 7.
    EXPECT_EQ(second->slotIndex(0), 2);
    EXPECT_EQ(second->slotIndex(1), 7);
    EXPECT_TRUE(std::ranges::equal(second->slotBlock(1), doc.record(4).slot(7).bytes()));
    EXPECT_TRUE(std::ranges::equal(second->trailer(), entryTrailer(doc.record(4))));
    EXPECT_EQ(kImageHeadSize + first->size() + second->size(), image.size());
}

// Bytes that cannot hold a whole entry give no view, so no reader runs past the image.
TEST(ImageEntryView, RefusesWhatIsNotAWholeEntry) {
    FrameDocument doc;
    test::defineFrame(doc, 0, {0, 1, 2});
    const Bytes image = test::imageOf(doc);
    const std::span<const std::uint8_t> bytes(image);
    EXPECT_TRUE(ImageEntryView::at(bytes, kImageHeadSize).has_value());
    EXPECT_FALSE(ImageEntryView::at(bytes.first(image.size() - 1), kImageHeadSize).has_value());
    // 31 bytes are one short of the entry head, so the view must refuse before it relies on any
    // field in it.
    EXPECT_FALSE(ImageEntryView::at(bytes.first(kImageHeadSize + 31), kImageHeadSize));
    // An offset past the end needs its own check: size minus offset would wrap round to a huge
    // unsigned number and look like plenty of room.
    EXPECT_FALSE(ImageEntryView::at(bytes, image.size() + 1).has_value());
    EXPECT_FALSE(ImageEntryView::at(bytes, image.size()).has_value());

    Bytes nine = image;
    writeU16le(nine.data() + kImageHeadSize + 28, 9);  // segmentCount past eight slots
    // Grown to the full size of nine slots, so the length is sufficient and only the count can be
    // the reason for the refusal.
    nine.resize(kImageHeadSize + entrySize(9));
    EXPECT_FALSE(ImageEntryView::at(nine, kImageHeadSize).has_value());
}

}  // namespace
}  // namespace tarn
