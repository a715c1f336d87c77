#include "serial/port_resolver.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tarn {
namespace {

// Each test runs in its own process under ctest, so changing the environment is local.
TEST(PortResolver, OptionThenEnvironmentThenTtyS) {
    ::unsetenv("TARN_COM2");
    ::unsetenv("TARN_COM3");
    EXPECT_EQ(resolveComPort(0, {}), ::getenv("TARN_COM1") ? ::getenv("TARN_COM1") : "/dev/ttyS0");
    EXPECT_EQ(resolveComPort(1, {}), "/dev/ttyS1");
    ::setenv("TARN_COM2", "/dev/ttyUSB0", 1);
    EXPECT_EQ(resolveComPort(1, {}), "/dev/ttyUSB0");
    EXPECT_EQ(resolveComPort(1, {"", "/dev/pts/7", "", ""}), "/dev/pts/7");
    ::setenv("TARN_COM3", "", 1);
    EXPECT_EQ(resolveComPort(2, {}), "/dev/ttyS2");
    ::unsetenv("TARN_COM2");
    ::unsetenv("TARN_COM3");
    const ComPortPaths all = resolveComPorts({"", "", "", "/dev/pts/9"});
    EXPECT_EQ(all[1], "/dev/ttyS1");
    EXPECT_EQ(all[3], "/dev/pts/9");
}

TEST(PortResolver, PortNames) {
    EXPECT_EQ(comPortIndex("COM1"), 0);
    EXPECT_EQ(comPortIndex("COM4"), 3);
    EXPECT_EQ(comPortIndex("COM5"), -1);
    EXPECT_EQ(comPortIndex("COM"), -1);
    EXPECT_EQ(resolvePortDevice("COM4", {"", "", "", "/dev/x"}), "/dev/x");
    EXPECT_EQ(resolvePortDevice("/dev/pts/3"), "/dev/pts/3");
    EXPECT_EQ(resolveComPort(4, {}), "");
}

}  // namespace
}  // namespace tarn
