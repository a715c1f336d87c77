/*
 * Checks how the raw numbers kept in a FrameDocument are put into words. The first two tests run
 * tables: each row sets its values on a new document, calls describeParameters and compares the
 * strings it returns. The last test covers single values and the functions that supply the list
 * items.
 */
#include "document/parameter_words.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

TEST(ParameterWords, SerialSettingsBitByBit) {
    struct Case {
        std::uint16_t channel;
        std::uint16_t settings;
        const char* baud;
        const char* dataBits;
        const char* parity;
        const char* stopBits;
    };
    // Bits 0-3 pick the baud rate, bit 4 means 8 data bits, bits 5-6 the parity and bit 7 means 2
    // stop bits. 0x0015 is therefore item 5 (9600), 8 data bits, no parity, 1 stop bit.
    const Case cases[] = {
        {232, 0x0015, "9600", "8", "None", "1"},
        {232, 0x0020, "300", "7", "Odd", "1"},
        {232, 0x0060, "300", "7", "Even", "1"},
        {232, 0x0040, "300", "7", "None", "1"},  // parity bits 10 read as none
        {232, 0x0087, "38400", "7", "None", "2"},
        {232, 0x0008, "none", "7", "None", "1"},  // 76800 is not offered on RS-232C
        {422, 0x0008, "76800", "7", "None", "1"},
        {422, 0x0009, "none", "7", "None", "1"},
        {422, 0xFFFF, "none", "none", "none", "none"},
    };
    for (const Case& c : cases) {
        FrameDocument d;
        d.setChannel(c.channel);
        d.setSerialSettings(c.settings);
        ParameterWords w = describeParameters(d);
        EXPECT_EQ(w.baud, c.baud) << std::hex << c.settings;
        EXPECT_EQ(w.dataBits, c.dataBits) << std::hex << c.settings;
        EXPECT_EQ(w.parity, c.parity) << std::hex << c.settings;
        EXPECT_EQ(w.stopBits, c.stopBits) << std::hex << c.settings;
    }
}

TEST(ParameterWords, TypeByChannelAndLineType) {
    struct Case {
        std::uint16_t channel;
        std::uint16_t lineType;
        const char* type;
        const char* channelWord;
    };
    // Line types count from 1, so 0 and the first number past the channel's list (4 for 232, 3 for
    // 422) read as "none".
    const Case cases[] = {
        {232, 1, "Null Modem", "RS232 side"},
        {232, 2, "Dial-Up Modem", "RS232 side"},
        {232, 3, "Dedicated Modem", "RS232 side"},
        {232, 4, "none", "RS232 side"},
        {232, 0, "none", "RS232 side"},
        {422, 1, "RS 422", "RS422 side"},
        {422, 2, "RS 485", "RS422 side"},
        {422, 3, "none", "RS422 side"},
        {0, 1, "RS 422", "none"},  // any other channel gets the RS-422 list, as the pane does
    };
    for (const Case& c : cases) {
        FrameDocument d;
        d.setChannel(c.channel);
        d.setLineType(c.lineType);
        ParameterWords w = describeParameters(d);
        EXPECT_EQ(w.type, c.type) << c.channel << "/" << c.lineType;
        EXPECT_EQ(w.channel, c.channelWord) << c.channel;
    }
}

TEST(ParameterWords, StationMonitorEntryAndNames) {
    FrameDocument d;
    d.setStation(31);
    d.setMonitorEntry(7);
    EXPECT_EQ(describeParameters(d).station, "31");
    EXPECT_EQ(describeParameters(d).monitorEntry, "16x20");
    // Station 31 is the last one with a name, so 32 is the first value past the end.
    d.setStation(32);
    d.setMonitorEntry(0);
    EXPECT_EQ(describeParameters(d).station, "none");
    EXPECT_EQ(describeParameters(d).monitorEntry, "4x32");
    d.setStation(5);
    EXPECT_EQ(describeParameters(d).station, "05");

    EXPECT_EQ(directionName(2), "Receive");
    EXPECT_EQ(segmentKindName(5), "constant (hex)");
    EXPECT_EQ(segmentKindName(4), "unknown");
    // Eight items take positions 0 to 7, which is why baud item 8 reads as "none" on channel 232
    // above.
    EXPECT_EQ(baudItems(232).size(), 8u);
    EXPECT_EQ(baudItems(422).back(), "76800");
    EXPECT_EQ(lineTypeItems(232)[1], "Dial-Up Modem");
    // A click on the RS232 side radio fills the list with its own spelling.
    EXPECT_EQ(switchedLineTypeItems(232)[1], "Dial-up Modem");
    EXPECT_EQ(switchedLineTypeItems(422).size(), 2u);
    EXPECT_EQ(stationItem(0), "00");
    EXPECT_EQ(stationItem(kStationCount - 1), "31");
}

}  // namespace
}  // namespace tarn
