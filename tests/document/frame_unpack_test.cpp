/*
 * Checks unpacking of a packed frame image into a document. The image has 4 opening bytes,
 * beginning with a length word that does not count itself, and then the frames, each followed by
 * blocks for its used slots. Frames fill the records from 0 up, whatever record they came from,
 * while a slot block goes to the slot index it had. The basic parameters are unpacked separately,
 * from a block of 30 bytes.
 */
#include "document/frame_unpack.h"

#include <gtest/gtest.h>

#include "support/frame_fixtures.h"

namespace tarn {
namespace {

TEST(UnpackFrameData, EmptyImageClearsOnlyTheNamedBytes) {
    FrameDocument doc = test::filledDocument();
    const FrameDocument before = doc;
    // Length 2, low byte first: just the two bytes behind the length word, and no frames. Starting
    // from a filled document shows which bytes the unpacking clears and which it leaves.
    const std::vector<std::uint8_t> image{0x02, 0x00, 0x00, 0x00};
    ASSERT_TRUE(unpackFrameData(doc, image));
    EXPECT_EQ(doc.imageLength(), 2);
    EXPECT_EQ(doc.frameCount(), 0);
    EXPECT_TRUE(std::ranges::equal(doc.basicBlock(), before.basicBlock()));
    EXPECT_EQ(doc.channel(), before.channel());
    for (int i = 0; i < kRecordCount; ++i) {
        ConstRecordView r = doc.record(i);
        ConstRecordView old = before.record(i);
        EXPECT_EQ(r.txRx(), 0);
        EXPECT_EQ(r.nextOffset(), 0);
        EXPECT_EQ(r.segmentCount(), 0);
        EXPECT_EQ(r.arrayCount(), 0);
        EXPECT_EQ(r.nameBytes()[0], 0);
        EXPECT_EQ(r.header()[0], 0);
        EXPECT_EQ(r.tail()[0], 0);
        EXPECT_EQ(r.responseNameBytes()[0], 0);
        // The rule is cleared to 1, not to 0 like the fields above. For txRx it is the other way
        // round: 0 here, but 1 in a new document.
        EXPECT_EQ(r.bcc().rule(), 1);
        // Bytes after the first of each field keep their values.
        EXPECT_EQ(r.nameBytes()[1], old.nameBytes()[1]);
        EXPECT_EQ(r.header()[7], old.header()[7]);
        EXPECT_EQ(r.bcc().bytes()[1], old.bcc().bytes()[1]);
        EXPECT_EQ(r.responseNameBytes()[15], old.responseNameBytes()[15]);
        for (int j = 0; j < kSlotCount; ++j) {
            ConstSlotView s = r.slot(j);
            EXPECT_EQ(s.index(), kSlotUnused);
            EXPECT_TRUE(s.isNull());
            EXPECT_EQ(s.size(), 0);
            EXPECT_EQ(s.textBytes()[0], 0);
            EXPECT_EQ(s.textBytes()[1], old.slot(j).textBytes()[1]);
        }
    }
}

TEST(UnpackFrameData, SlotBlockLandsAtItsOwnIndex) {
    FrameDocument source;
    test::defineFrame(source, 2, {6});
    auto image = test::imageOf(source);
    FrameDocument doc = test::filledDocument();
    ASSERT_TRUE(unpackFrameData(doc, image));
    ConstRecordView r = doc.record(0);
    EXPECT_EQ(r.segmentCount(), 1);
    EXPECT_EQ(r.slot(6).index(), 6);
    EXPECT_EQ(r.slot(6).text(), "seg6");
    EXPECT_EQ(r.slot(6).size(), 7);
    EXPECT_TRUE(r.slot(0).isNull());
    EXPECT_EQ(r.slot(0).index(), kSlotUnused);
    EXPECT_FALSE(doc.record(2).isDefined());
}

TEST(UnpackFrameData, NextOffsetsAreCopiedNotFollowed) {
    FrameDocument source;
    test::defineFrame(source, 0, {});
    test::defineFrame(source, 2, {1, 4});
    auto image = test::imageOf(source);
    // The link lies 2 bytes into the first frame. The whole image is 4 + 2 * 72 + 2 * 38 = 224
    // bytes, so following 0x1234 (4660) would leave it; the second frame must be found right
    // behind the first.
    writeU16le(image.data() + 4 + 2, 0x1234);  // a nonsense chain link
    FrameDocument doc;
    ASSERT_TRUE(unpackFrameData(doc, image));
    EXPECT_EQ(doc.record(0).nextOffset(), 0x1234);
    EXPECT_EQ(doc.record(1).name(), "F2");
    EXPECT_EQ(doc.record(1).slot(4).text(), "seg4");
    EXPECT_EQ(doc.frameCount(), 2);
}

TEST(UnpackBasicParameters, NeedsThirtyBytes) {
    FrameDocument doc = test::filledDocument();
    const FrameDocument before = doc;
    EXPECT_FALSE(unpackBasicParameters(doc, std::vector<std::uint8_t>(29, 1)));
    EXPECT_EQ(doc, before);
    // The 30 bytes land at image offsets 2 to 31, between the channel word and byte 32. With one
    // byte too few, nothing is written.
    EXPECT_TRUE(unpackBasicParameters(doc, std::vector<std::uint8_t>(30, 1)));
    EXPECT_EQ(doc.station(), 1);
    EXPECT_EQ(doc.image()[31], 1);
    EXPECT_EQ(doc.image()[32], before.image()[32]);
}

}  // namespace
}  // namespace tarn
