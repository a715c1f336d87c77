/*
 * Checks how a text of the form PORT:baud,parity,data,stop becomes line settings and that
 * malformed text gives an empty result. The link's own settings start from a port index instead,
 * and carry 38400 although their text says 19200.
 */
#include "serial/line_settings.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

TEST(LineSettings, LinkTextParses) {
    for (int port = 0; port < 4; ++port) {
        auto s = buildLineSettings(linkSettingsText(port));
        ASSERT_TRUE(s) << port;
        EXPECT_EQ(s->portName, "COM" + std::to_string(port + 1));
        EXPECT_EQ(s->baud, 19200);
        EXPECT_EQ(s->parity, Parity::None);
        EXPECT_EQ(s->dataBits, 8);
        EXPECT_EQ(s->stopBits, 1);
    }
    EXPECT_EQ(linkSettingsText(2), "COM3:19200,n,8,1");
}

// The link always runs at 38400, 8 data bits, no parity, 1 stop bit, whatever its text says.
TEST(LineSettings, LinkSettingsAreTheTextWithTheLinkRate) {
    for (int port = 0; port < 4; ++port) {
        EXPECT_EQ(linkLineSettings(port),
                  (LineSettings{"COM" + std::to_string(port + 1), 38400, Parity::None, 8, 1}));
    }
    EXPECT_FALSE(linkLineSettings(4));  // no such port: the text is not accepted
}

// Every field differs from the link's usual text, so a value that was fixed rather than parsed
// would show.
TEST(LineSettings, OtherForms) {
    auto s = buildLineSettings("COM2:9600,e,7,2");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->baud, 9600);
    EXPECT_EQ(s->parity, Parity::Even);
    EXPECT_EQ(s->dataBits, 7);
    EXPECT_EQ(s->stopBits, 2);
}

// The fields must match whole and in number: "nn" fails although it begins with a valid parity
// letter, and a fifth field fails after four good ones.
TEST(LineSettings, RejectsMalformedText) {
    for (const char* bad : {"", "COM1", ":19200,n,8,1", "COM1:19200,n,8", "COM1:19200,x,8,1",
                            "COM1:fast,n,8,1", "COM1:19200,n,9,1", "COM1:19200,n,8,3",
                            "COM1:19200,n,8,1,1", "COM1:-5,n,8,1", "COM1:19200,nn,8,1"}) {
        EXPECT_FALSE(buildLineSettings(bad)) << bad;
    }
}

}  // namespace
}  // namespace tarn
