/*
 * Checks how a COM port gets its device: an override wins over the environment variable, that over
 * the saved assignment, and that over a built-in default. The same choice is tested by index, by
 * name and through PortSetup, followed by the rules for what may be saved. Indexes count from 0
 * while names and variables count from 1, so index 1 goes with COM2 and TARN_COM2. The environment
 * is shared by the whole process, which is why the fixture clears it before each of its tests.
 */
#include "serial/port_resolver.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "serial/port_setup.h"
#include "support/port_stand_ins.h"

namespace tarn {
namespace {

// Each test runs in its own process under ctest, so changing the environment is local.
class PortResolverTest : public ::testing::Test {
  protected:
    // Variables from the caller's shell would otherwise win over the saved and default devices
    // that the tests expect.
    void SetUp() override {
        for (int i = 1; i <= 4; ++i) {
            ::unsetenv(("TARN_COM" + std::to_string(i)).c_str());
        }
    }
};

TEST_F(PortResolverTest, OptionThenEnvironmentThenSavedThenDefault) {
    struct Case {
        const char* what;
        PortOverrides option;
        const char* environment;  // TARN_COM2, null: not set
        SavedPorts saved;
        ResolvedPort expected;
    };
    // The second slot is COM2, the port that all cases below ask for.
    const SavedPorts saved2 = {"", "/dev/serial/by-id/usb-x", "", ""};
    const PortOverrides option2 = {"", "/dev/pts/7", "", ""};
    const Case cases[] = {
        {"nothing given", {}, nullptr, {}, {"/dev/ttyS1", PortSource::Default}},
        {"saved", {}, nullptr, saved2, {"/dev/serial/by-id/usb-x", PortSource::Saved}},
        {"environment over saved",
         {},
         "/dev/ttyUSB0",
         saved2,
         {"/dev/ttyUSB0", PortSource::Environment}},
        {"option over all", option2, "/dev/ttyUSB0", saved2, {"/dev/pts/7", PortSource::Option}},
        {"empty environment counts as unset",
         {},
         "",
         saved2,
         {"/dev/serial/by-id/usb-x", PortSource::Saved}},
        {"another port's assignment",
         {},
         nullptr,
         {"/dev/ttyUSB3", "", "", ""},
         {"/dev/ttyS1", PortSource::Default}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set or removed in every round, since a value from the round before would stay in the
        // environment and change the next result.
        if (c.environment != nullptr) {
            ::setenv("TARN_COM2", c.environment, 1);
        } else {
            ::unsetenv("TARN_COM2");
        }
        // The three calls must agree: by index with the source, by index with the device alone,
        // and by name.
        EXPECT_EQ(resolveComPortSource(1, c.option, c.saved), c.expected);
        EXPECT_EQ(resolveComPort(1, c.option, c.saved), c.expected.device);
        EXPECT_EQ(resolvePortDevice("COM2", c.option, c.saved), c.expected.device);
    }
}

TEST_F(PortResolverTest, EveryPortHasItsOwnDefaultVariableAndWord) {
    // Only the last port has an override, so the other three fall through to their own defaults.
    const ComPortPaths all = resolveComPorts({"", "", "", "/dev/pts/9"});
    EXPECT_EQ(all[0], "/dev/ttyS0");
    EXPECT_EQ(all[1], "/dev/ttyS1");
    EXPECT_EQ(all[2], "/dev/ttyS2");
    EXPECT_EQ(all[3], "/dev/pts/9");
    ::setenv("TARN_COM3", "/dev/ttyACM0", 1);
    // Saved assignments can be left out. The comparison covers the source as well as the device.
    EXPECT_EQ(resolveComPortSource(2), (ResolvedPort{"/dev/ttyACM0", PortSource::Environment}));
    EXPECT_EQ(comPortVariable(2), "TARN_COM3");
    EXPECT_EQ(comPortName(0), "COM1");
    EXPECT_EQ(comPortName(3), "COM4");
    EXPECT_EQ(defaultComDevice(3), "/dev/ttyS3");
    EXPECT_EQ(portSourceWord(PortSource::Option), "option");
    EXPECT_EQ(portSourceWord(PortSource::Environment), "environment");
    EXPECT_EQ(portSourceWord(PortSource::Saved), "saved");
    EXPECT_EQ(portSourceWord(PortSource::Default), "default");
}

TEST_F(PortResolverTest, PortNames) {
    EXPECT_EQ(comPortIndex("COM1"), 0);
    EXPECT_EQ(comPortIndex("COM4"), 3);
    // Valid names end at COM4; a higher number or a missing one gives -1.
    EXPECT_EQ(comPortIndex("COM5"), -1);
    EXPECT_EQ(comPortIndex("COM"), -1);
    EXPECT_EQ(resolvePortDevice("COM4", {"", "", "", "/dev/x"}), "/dev/x");
    EXPECT_EQ(resolvePortDevice("/dev/pts/3"), "/dev/pts/3");
    // A device path is used as it is, whatever is saved.
    EXPECT_EQ(resolvePortName("/dev/pts/3", {}, {"/dev/a", "/dev/b", "/dev/c", "/dev/d"}),
              (ResolvedPort{"/dev/pts/3", PortSource::Option}));
    // Index 4 is one past the last port and gives an empty string, not a made-up fifth default.
    EXPECT_EQ(resolveComPort(4, {}), "");
}

TEST_F(PortResolverTest, SetupReadsTheAssignmentsAtEachResolution) {
    test::MemoryPortAssignments store;
    PortSetup setup;
    setup.assignments = &store;
    EXPECT_EQ(setup.resolveName("COM1"), (ResolvedPort{"/dev/ttyS0", PortSource::Default}));
    // Changed after setup received the pointer. The next resolution sees it, so no copy from an
    // earlier call may be kept.
    store.saved[0] = "/dev/ttyUSB1";
    EXPECT_EQ(setup.resolveName("COM1"), (ResolvedPort{"/dev/ttyUSB1", PortSource::Saved}));
    // The saved /dev/ttyUSB1 is still in the store, but the override comes first.
    setup.overrides[0] = "/dev/pts/4";
    EXPECT_EQ(setup.resolve(0), (ResolvedPort{"/dev/pts/4", PortSource::Option}));
}

TEST(PortAssignmentText, OnlyAbsolutePathsOnOneLineAreAssigned) {
    EXPECT_EQ(trimmedAssignment("  /dev/ttyUSB0 \t\n"), "/dev/ttyUSB0");
    EXPECT_EQ(trimmedAssignment("   "), "");
    // An empty value is allowed because assigning it is how a saved port is removed.
    EXPECT_TRUE(isAssignable(""));
    EXPECT_TRUE(isAssignable("/dev/serial/by-id/usb-FTDI_FT232R-if00-port0"));
    EXPECT_FALSE(isAssignable("ttyUSB0"));
    EXPECT_FALSE(isAssignable("./link"));
    EXPECT_FALSE(isAssignable("/dev/tty\nUSB0"));
    // The length 8 counts six characters of "/dev/x", the zero byte and the "y". Without it the
    // string would end at the zero byte and become the acceptable path "/dev/x".
    EXPECT_FALSE(isAssignable(std::string("/dev/x\0y", 8)));
}

}  // namespace
}  // namespace tarn
