/*
 * Checks how a frame file is judged before it is opened. The field tests build a valid document
 * image in memory, alter it through an edit function and compare the answer of firstOddField with
 * an expected text, or with nothing for a valid file. The size tests do the same with cut or
 * padded bytes and, through examineFrameFile, with files on disk. The last test follows that
 * answer through confirmFrameFile to the question put to the user. The expected texts are compared
 * in full, so a change of wording in the checker shows up here.
 */
#include "editing/frame_file_check.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>
#include <vector>

#include "document/document_passes.h"
#include "document/frame_document.h"
#include "support/file_faults.h"
#include "support/recording_ui.h"
#include "support/special_files.h"

namespace tarn {
namespace {

using Edit = std::function<void(FrameDocument&)>;

// A frame file's bytes: a new document with one frame in record 5, laid out, the channel
// word as stored.
std::vector<std::uint8_t> fileBytes(const Edit& edit) {
    // The image is built from the saved document, which is the one resetDocument fills here.
    Documents docs;
    resetDocument(docs);
    FrameDocument& d = docs.saved;
    RecordView r = d.record(5);
    r.setName("FRAME");
    r.setTxRx(1);
    r.slot(0).setKind(SegmentKind::ConstAscii);
    r.slot(0).setText("ABC");
    r.slot(0).setSize(3);
    r.slot(1).setKind(SegmentKind::ArrayConvert);
    r.slot(1).setText("SD1");
    r.slot(1).setSize(12);
    layoutDocument(d);
    // The edit comes after the layout, so its raw values reach the returned bytes as written and
    // no later layout pass can rework them.
    edit(d);
    return std::vector<std::uint8_t>(d.image().begin(), d.image().end());
}

// Slots count from 0 here while the checker's texts count segments from 1, so slot 7 is reported
// as "segment 8". The slot's text stays as it was: giving slot 0 size 5 leaves "ABC" with a size
// that no longer fits its length.
void setSlot(FrameDocument& d, int slot, std::uint16_t kind, std::uint16_t size) {
    SlotView s = d.record(5).slot(slot);
    // The kind is written as a plain number because several cases need values, such as 9, that are
    // expected to be refused.
    s.setKindValue(kind);
    s.setSize(size);
}

struct Case {
    const char* what;
    Edit edit;
    // An empty optional means that the file must pass. Otherwise the whole text has to match,
    // including the decimal or hex form of the value.
    std::optional<std::string> odd;  // nothing: a frame file
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in a
// failure. Without it the parameter would be shown as raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.what;
}

class FrameFileFields : public ::testing::TestWithParam<Case> {};

// One body serves both instantiations below. The valid and the odd cases differ only in whether
// the expected optional is empty.
TEST_P(FrameFileFields, AreJudgedByTheEditorsOwnValues) {
    EXPECT_EQ(firstOddField(fileBytes(GetParam().edit)), GetParam().odd);
}

// Every value the editor can produce stays valid, however rare.
INSTANTIATE_TEST_SUITE_P(
    Valid, FrameFileFields,
    ::testing::Values(
        Case{"newDocument", [](FrameDocument&) {}, std::nullopt},
        Case{"com2Rs422", [](FrameDocument& d) { d.setChannel(4220); }, std::nullopt},
        Case{"com3Rs232", [](FrameDocument& d) { d.setChannel(4640); }, std::nullopt},
        Case{"com4Rs232", [](FrameDocument& d) { d.setChannel(6960); }, std::nullopt},
        Case{"com4Rs422", [](FrameDocument& d) { d.setChannel(12660); }, std::nullopt},
        Case{"lastStation", [](FrameDocument& d) { d.setStation(31); }, std::nullopt},
        Case{"anyMonitorEntry", [](FrameDocument& d) { d.setMonitorEntry(200); }, std::nullopt},
        Case{"noTypeChosen", [](FrameDocument& d) { d.setLineType(0); }, std::nullopt},
        Case{"dedicatedModem", [](FrameDocument& d) { d.setLineType(3); }, std::nullopt},
        Case{"missingBaud", [](FrameDocument& d) { d.setSerialSettings(0xFFFF); }, std::nullopt},
        Case{"highBaudOnRs422",
             [](FrameDocument& d) {
                 // The channel matters for this word: 0x0018 passes on 422, but the same word is
                 // listed among the odd cases for the new document's own channel.
                 d.setChannel(422);
                 d.setSerialSettings(0x0018);
             },
             std::nullopt},
        Case{"everyBitOfTheLowByte", [](FrameDocument& d) { d.setSerialSettings(0x00F7); },
             std::nullopt},
        Case{"noDirection", [](FrameDocument& d) { d.record(5).setTxRx(0); }, std::nullopt},
        Case{"receive", [](FrameDocument& d) { d.record(5).setTxRx(2); }, std::nullopt},
        Case{"arrayOfSizeZero", [](FrameDocument& d) { setSlot(d, 1, 3, 0); }, std::nullopt},
        Case{"arrayOf255", [](FrameDocument& d) { setSlot(d, 1, 2, 255); }, std::nullopt},
        Case{"hexConstantOf31", [](FrameDocument& d) { setSlot(d, 2, 5, 31); }, std::nullopt},
        Case{"lastBccRule", [](FrameDocument& d) { d.record(5).bcc().setRule(8); }, std::nullopt},
        Case{"xorMaskAndHex",
             [](FrameDocument& d) {
                 // Both values sit at the upper end of what passes, since data type 3 is refused
                 // below.
                 d.record(5).bcc().setMaskOp(3);
                 d.record(5).bcc().setDataType(2);
             },
             std::nullopt},
        Case{"undefinedRecordsHoldAnything",
             [](FrameDocument& d) {
                 // Record 9 has no frame, so its fields must not be judged. Kind 9 and rule 0 are
                 // both refused when they stand in record 5, which shows that the record and not
                 // the value makes the difference.
                 d.record(9).setTxRx(77);
                 d.record(9).slot(3).setKindValue(9);
                 d.record(9).bcc().setRule(0);
             },
             std::nullopt}),
    [](const auto& info) { return std::string(info.param.what); });

// Each case spoils a valid image and names the text expected for it. The number in the text is the
// stored value, so channel word 0x6568 is told as 25960 (0x65 * 256 + 0x68).
INSTANTIATE_TEST_SUITE_P(
    Odd, FrameFileFields,
    ::testing::Values(
        Case{"channelZero", [](FrameDocument& d) { d.setChannel(0); }, "channel word 0"},
        Case{"channelNotAFactor", [](FrameDocument& d) { d.setChannel(6961); },
             "channel word 6961"},
        Case{"channelText", [](FrameDocument& d) { d.setChannel(0x6568); }, "channel word 25960"},
        Case{"station32", [](FrameDocument& d) { d.setStation(32); }, "station 32"},
        Case{"thirdTypeOnRs422",
             [](FrameDocument& d) {
                 // Line type 3 passes on the new document's channel, as the dedicatedModem case
                 // shows, so the refusal comes from the pairing with channel 422.
                 d.setChannel(422);
                 d.setLineType(3);
             },
             "lineType 3"},
        Case{"fourthType", [](FrameDocument& d) { d.setLineType(4); }, "lineType 4"},
        Case{"highBaudOnRs232", [](FrameDocument& d) { d.setSerialSettings(0x0018); },
             "serialSettings 0x0018"},
        Case{"baudNine",
             [](FrameDocument& d) {
                 // Channel 422 accepts a low digit of 8, as highBaudOnRs422 shows. The 9 is
                 // therefore refused for itself and not because the channel is limited to lower
                 // values.
                 d.setChannel(422);
                 d.setSerialSettings(0x0009);
             },
             "serialSettings 0x0009"},
        Case{"highByte", [](FrameDocument& d) { d.setSerialSettings(0x0115); },
             "serialSettings 0x0115"},
        Case{"direction3", [](FrameDocument& d) { d.record(5).setTxRx(3); }, "record 5 txRx 3"},
        Case{"arrayWithoutType", [](FrameDocument& d) { setSlot(d, 1, 4, 12); },
             "record 5 segment 2 kind 4"},
        Case{"constWithoutType", [](FrameDocument& d) { setSlot(d, 3, 7, 1); },
             "record 5 segment 4 kind 7"},
        Case{"unknownKind", [](FrameDocument& d) { setSlot(d, 7, 9, 0); },
             "record 5 segment 8 kind 9"},
        Case{"asciiSizeNotItsLength", [](FrameDocument& d) { setSlot(d, 0, 1, 5); },
             "record 5 segment 1 size 5"},
        Case{"emptyAscii",
             [](FrameDocument& d) {
                 // Text and size are emptied together so that they agree. With "ABC" left in
                 // place, size 0 would already be odd for not matching the length, and the case
                 // would not show that an empty constant is refused.
                 d.record(5).slot(0).setText("");
                 d.record(5).slot(0).setSize(0);
             },
             "record 5 segment 1 size 0"},
        Case{"emptyHex", [](FrameDocument& d) { setSlot(d, 2, 5, 0); },
             "record 5 segment 3 size 0"},
        Case{"hexOf32", [](FrameDocument& d) { setSlot(d, 2, 5, 32); },
             "record 5 segment 3 size 32"},
        Case{"arrayOf256", [](FrameDocument& d) { setSlot(d, 1, 2, 256); },
             "record 5 segment 2 size 256"},
        Case{"ruleZero", [](FrameDocument& d) { d.record(5).bcc().setRule(0); },
             "record 5 bcc rule 0"},
        Case{"rule9", [](FrameDocument& d) { d.record(5).bcc().setRule(9); },
             "record 5 bcc rule 9"},
        Case{"maskOpZero", [](FrameDocument& d) { d.record(5).bcc().setMaskOp(0); },
             "record 5 bcc maskOp 0"},
        Case{"dataType3", [](FrameDocument& d) { d.record(5).bcc().setDataType(3); },
             "record 5 bcc dataType 3"},
        Case{"theFirstOddFieldIsNamed",
             [](FrameDocument& d) {
                 // The record is spoiled first and the station second, yet the station is
                 // reported. The order comes from the checker's own walk, document fields before
                 // records, and not from the order of the edits.
                 d.record(5).setTxRx(9);
                 d.setStation(40);
             },
             "station 40"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(FrameFileSize, OnlyTheDocumentsSizeIsAFrameFile) {
    const std::vector<std::uint8_t> bytes = fileBytes([](FrameDocument&) {});
    // Nothing, a few bytes, one byte short and one byte too many: the last two pin the comparison
    // to the exact size.
    for (std::size_t size :
         {std::size_t{0}, std::size_t{6}, kDocumentSize - 1, kDocumentSize + 1}) {
        // The min keeps the end iterator within the source when size is kDocumentSize + 1. The
        // resize below then adds the one missing byte as zero. The leading bytes stay those of a
        // valid file, so the length alone can be at fault.
        std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + std::min(size, bytes.size()));
        cut.resize(size, 0);
        EXPECT_EQ(firstOddField(cut),
                  "size " + std::to_string(size) + " bytes (a frame file holds 24100)");
    }
}

TEST(FrameFileSize, AFileIsExaminedAsItLiesOnDisk) {
    QTemporaryDir dir;
    ASSERT_TRUE(test::writeAll(dir.filePath("x.frm"), "hello\n"));
    // A file that is too short is reported by its size, before its letters could be read as field
    // values.
    EXPECT_EQ(examineFrameFile(dir.filePath("x.frm")), "size 6 bytes (a frame file holds 24100)");
    // A longer file is told from one of the right size.
    ASSERT_TRUE(test::writeAll(dir.filePath("long.frm"), QByteArray(30000, '\0')));
    EXPECT_EQ(examineFrameFile(dir.filePath("long.frm")),
              "size 30000 bytes (a frame file holds 24100)");
    // Only its leading bytes are read, yet its size is told as it is.
    ASSERT_TRUE(test::makeSparseFile(dir.filePath("huge.frm"), 3LL << 30));
    // 3 << 30 is 3221225472, more than a signed 32-bit integer holds, so the size has to be
    // carried in a wider type to be told correctly. The sparse file gives that length without the
    // test writing so many bytes.
    EXPECT_EQ(examineFrameFile(dir.filePath("huge.frm")),
              "size 3221225472 bytes (a frame file holds 24100)");
    // One that cannot be read is left to the opening, which says so.
    EXPECT_EQ(examineFrameFile(dir.filePath("missing.frm")), std::nullopt);
}

TEST(FrameFileWarning, NamesTheFileAndItsFirstOddFieldAndTheUserDecides) {
    QTemporaryDir dir;
    const QString odd = dir.filePath("notes.frm");
    ASSERT_TRUE(test::writeAll(odd, "hello\n"));
    // The same odd file is offered twice with a fresh recorder, so each pass sees one question,
    // and the result has to follow the answer given.
    for (Answer answer : {Answer::Yes, Answer::No}) {
        test::RecordingUi ui;
        ui.answers = {answer};
        EXPECT_EQ(confirmFrameFile(odd, ui), answer == Answer::Yes);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0],
                  (test::RecordedMessage{odd.toStdString() +
                                             " does not look like a frame file: size 6 bytes (a "
                                             "frame file holds 24100).\nOpen it anyway?",
                                         "File Open", Icon::Warning, Buttons::YesNo}));
    }
    // A frame file is opened without a word.
    const std::vector<std::uint8_t> bytes = fileBytes([](FrameDocument&) {});
    const QString good = dir.filePath("good.frm");
    // The length is passed explicitly because the image contains zero bytes, at which a QByteArray
    // built from a plain C string would end.
    ASSERT_TRUE(test::writeAll(good, QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<int>(bytes.size()))));
    test::RecordingUi ui;
    // No answer is queued here, since a valid file must return true without a question.
    EXPECT_TRUE(confirmFrameFile(good, ui));
    EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
}  // namespace tarn
