#include "link/data_response.h"

#include <gtest/gtest.h>

#include "support/scripted_port.h"

namespace tarn {
namespace {

ResponseBuffer kept(const std::string& text, std::size_t keep = kDataKeep) {
    ResponseBuffer r;
    for (std::size_t i = 0; i < text.size() && i < keep; ++i) {
        r.chars.push_back(static_cast<std::uint8_t>(text[i]));
    }
    return r;
}

TEST(DataResponse, AWholeResponse) {
    const std::vector<std::uint8_t> bytes{0x1A, 0xFF};
    // Echo 'z', flag 00, sequence 07, length 02, data 1AFF: the BCC is A1.
    const std::string text = test::dataResponseText(false, 7, bytes);
    ASSERT_EQ(text.substr(12, 2), "A1");
    const DataResponse d = decodeDataResponse(kept(text));
    EXPECT_FALSE(d.more);
    EXPECT_EQ(d.length, 2u);
    EXPECT_EQ(d.data, bytes);
    EXPECT_TRUE(d.reachesBcc);
    EXPECT_TRUE(d.reachesEot);
    EXPECT_TRUE(d.bccMatches);
}

TEST(DataResponse, FlagLengthAndBcc) {
    struct Case {
        std::string text;
        bool more;
        std::size_t length;
        bool reachesBcc;
        bool reachesEot;
        bool bccMatches;
    };
    const std::vector<std::uint8_t> sixty(60, 0x41);
    const std::string full = test::dataResponseText(true, 0, sixty);
    std::string badBcc = test::dataResponseText(false, 0, std::vector<std::uint8_t>{1, 2, 3});
    badBcc[14] = badBcc[14] == '0' ? '1' : '0';
    const Case cases[] = {
        {full, true, 60, true, true, true},
        // The echo letter is not examined.
        {test::dataResponseText(false, 1, std::vector<std::uint8_t>{9}, 'Z'), false, 1, true, true,
         true},
        {badBcc, false, 3, true, true, false},
        // Cut short: the BCC never came.
        {full.substr(0, 60), true, 60, false, false, false},
        // The BCC pair kept, the EOT's place not.
        {full.substr(0, 2 * 60 + 10), true, 60, true, false, true},
        // No data at all.
        {test::dataResponseText(false, 3, {}), false, 0, true, true, true},
    };
    for (const Case& c : cases) {
        const DataResponse d = decodeDataResponse(kept(c.text));
        EXPECT_EQ(d.more, c.more) << c.text;
        EXPECT_EQ(d.length, c.length) << c.text;
        EXPECT_EQ(d.data.size(), c.length) << c.text;
        EXPECT_EQ(d.reachesBcc, c.reachesBcc) << c.text;
        EXPECT_EQ(d.reachesEot, c.reachesEot) << c.text;
        EXPECT_EQ(d.bccMatches, c.bccMatches) << c.text;
    }
}

TEST(DataResponse, LowerCaseLengthIsAccepted) {
    std::string text = test::dataResponseText(false, 0, std::vector<std::uint8_t>(60, 0x30));
    ASSERT_EQ(text.substr(6, 2), "3C");
    text[7] = 'c';
    const DataResponse d = decodeDataResponse(kept(text));
    EXPECT_EQ(d.length, 60u);
    EXPECT_FALSE(d.bccMatches);  // 'c' is summed as sent
}

// A response that announces more than the kept characters hold: its BCC cannot be found.
TEST(DataResponse, AnnouncingMoreThanKept) {
    std::string text = test::dataResponseText(false, 0, std::vector<std::uint8_t>(60, 0x55));
    text[6] = 'F';
    text[7] = 'F';  // 255 bytes announced
    const DataResponse d = decodeDataResponse(kept(text));
    EXPECT_EQ(d.length, 255u);
    ASSERT_EQ(d.data.size(), 255u);
    EXPECT_EQ(d.data[0], 0x55);
    EXPECT_EQ(d.data[59], 0x55);
    EXPECT_FALSE(d.reachesBcc);
    EXPECT_FALSE(d.reachesEot);
}

}  // namespace
}  // namespace tarn
