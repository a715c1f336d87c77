/*
 * Checks how the description text is cut out of a system information reply: it starts at byte 22
 * and ends at the first zero, before the last byte of the reply, or at byte 99 of the buffer. The
 * cut itself puts a zero into the reply, and replies of 0 or 10 bytes stay untouched.
 */
#include "maintenance/system_info.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tarn {
namespace {

SystemInfoReply replyWithText(const char* text) {
    SystemInfoReply reply{};
    reply.fill('#');
    std::memcpy(reply.data() + 22, text, std::strlen(text));
    return reply;
}

TEST(SystemDescription, EndsAtTheFirstZero) {
    SystemInfoReply reply = replyWithText("TARN OS 2.1");
    // The text is 11 characters long, so 22 + 11 = 33 is the first byte behind it.
    reply[33] = 0;
    EXPECT_EQ(systemDescription(reply, 60), "TARN OS 2.1");
}

TEST(SystemDescription, SixtyByteReplyStopsBeforeByte59) {
    SystemInfoReply reply{};
    reply.fill('x');
    std::string text = systemDescription(reply, 60);
    EXPECT_EQ(text, std::string(59 - 22, 'x'));  // bytes 22..58
    EXPECT_EQ(reply[59], 0);
}

TEST(SystemDescription, LongReplyIsCutAtTheLastByteOfTheBuffer) {
    SystemInfoReply reply{};
    reply.fill('y');
    EXPECT_EQ(systemDescription(reply, 160), std::string(99 - 22, 'y'));
    EXPECT_EQ(reply[99], 0);
}

TEST(SystemDescription, ShortReplyGivesEmptyText) {
    SystemInfoReply reply{};
    reply[0] = 'a';
    EXPECT_EQ(systemDescription(reply, 10), "");
    EXPECT_EQ(systemDescription(reply, 0), "");
    EXPECT_EQ(reply[0], 'a');
}

}  // namespace
}  // namespace tarn
