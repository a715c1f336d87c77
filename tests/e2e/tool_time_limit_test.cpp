// The receive loop's time limit against a tarn-sim that answers late, over a real
// pseudo-terminal: tarn-frame's commands run in this process on fast time (the machine's clock
// kTimeFactor times as fast), so the 10 s limit and the 2 s in which the late answer is still
// dropped pass in 1 s and 0.2 s. The late answer comes in the middle of that 0.2 s.

#include <gtest/gtest.h>

#include <sstream>

#include "cli/commands.h"
#include "e2e/sim_test.h"
#include "e2e/tool_fixture.h"
#include "serial/port_settings.h"
#include "serial/system_serial_devices.h"
#include "support/fast_clock.h"

namespace tarn::e2e {
namespace {

// Slower than the fixtures' usual fast time: the late answer has 100 ms of real time on each
// side of it before it would come too soon (taken as the answer) or too late (after the
// disconnect's request), however busy the machine.
constexpr std::uint32_t kTimeFactor = 10;

class ToolTimeLimitTest : public SimTest {
  protected:
    // Runs tarn-frame's command against the simulator, questions answered yes.
    int tool(std::vector<std::string> args) {
        args.insert(args.end(), {"--device", sim->device().toStdString(), "--yes"});
        std::ostringstream o, e;
        SettingsPortAssignments assignments;
        SystemSerialDevices devices;
        const int rc = runCli(args, o, e, assignments, devices, {}, &clock);
        out = o.str();
        err = e.str();
        return rc;
    }

    test::FastClock clock{kTimeFactor};
    std::string out;
    std::string err;
};

// The answer to the reply's read comes 11 s late: the receive loop gives up at 10000 ms, and
// the answer that comes after it is dropped, not taken for the disconnect's.
TEST_F(ToolTimeLimitTest, ReceiveLoopTimesOutAndDropsTheLateAnswer) {
    startSim({"--fault", "read.22:delay=" + QString::number(11000 / kTimeFactor)});
    EXPECT_EQ(tool({"info", "--slot", "0", "--what", "os"}), kExitFailed);
    EXPECT_TRUE(hasLine(err, "No Response: Time Out Error.\n" + sim->device().toStdString() +
                                 ": the module did not answer in time"))
        << err;
    EXPECT_EQ(out.find("Description:"), std::string::npos);
    EXPECT_TRUE(hasLine(err, "Disconnect: Disconnection is completed.")) << err;
    EXPECT_EQ(err.find("'Y(y)'"), std::string::npos) << err;
}

}  // namespace
}  // namespace tarn::e2e
