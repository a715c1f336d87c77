/*
 * Compares the help wording for a COM port option with complete expected sentences, one for each
 * place the help is shown, and checks the option's name. Ports are passed as indexes from 0, so
 * index 3 must give COM4, TARN_COM4 and /dev/ttyS3 together.
 */
#include "serial/com_option_help.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

// The help names the port's own variable and default device, in the resolution's order.
TEST(ComOptionHelp, EachListGetsItsOwnWordingOfTheResolution) {
    const struct {
        int comPort;
        ComOptionHelp where;
        const char* text;
    } cases[] = {
        {0, ComOptionHelp::Command,
         "device COM1 stands for (else $TARN_COM1, else the saved assignment, else /dev/ttyS0)"},
        {3, ComOptionHelp::Command,
         "device COM4 stands for (else $TARN_COM4, else the saved assignment, else /dev/ttyS3)"},
        {1, ComOptionHelp::Ports, "Device COM2 stands for in this command"},
        {2, ComOptionHelp::Editor,
         "Device that COM3 stands for (else $TARN_COM3, else the device assigned in "
         "Option > Port, else /dev/ttyS2)."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(comOptionHelp(c.comPort, c.where), c.text);
    }
}

// Index 0 gives com1, so the number in the name is one above the index.
TEST(ComOptionHelp, OptionNamesAreTheComPortsInLowerCase) {
    EXPECT_EQ(comOptionName(0), "com1");
    EXPECT_EQ(comOptionName(3), "com4");
}

}  // namespace
}  // namespace tarn
