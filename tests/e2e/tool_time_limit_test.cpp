// The time limits waited out on a real line: tarn-frame against a tarn-sim that answers late.
// The one real wait of each limit; every other time-out runs on a virtual or a fast clock.
// Each test waits about 11 s, so they run first and beside each other.

#include "e2e/tool_fixture.h"

namespace tarn::e2e {
namespace {

// 11 s: inside the maintenance send loop's 15000 ms, outside the receive loop's 10000 ms.
TEST_F(ToolTest, SendLoopWaitsLongerThanTheReceiveLoop) {
    startSim({"--fault", "write.11:delay=11000"});
    ToolResult w = tool({"mode", "write", "--slot", "0", "--rs232", "user", "--rs422", "user",
                         "--operation", "interlock"});
    EXPECT_EQ(w.exitCode, 0) << w.err;
    EXPECT_TRUE(hasLine(w.err, "Write: Operation Mode Transmission is completed.")) << w.err;
}

// The same 11 s answer to the reply's read: the receive loop gives up at 10000 ms, and the
// answer that comes a second later is dropped, not taken for the disconnect's.
TEST_F(ToolTest, ReceiveLoopTimesOutAndDropsTheLateAnswer) {
    startSim({"--fault", "read.22:delay=11000"});
    ToolResult r = tool({"info", "--slot", "0", "--what", "os"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(hasLine(r.err, "No Response: Time Out Error.\n" + sim->device().toStdString() +
                                   ": the module did not answer in time"))
        << r.err;
    EXPECT_EQ(r.out.find("Description:"), std::string::npos);
    EXPECT_TRUE(hasLine(r.err, "Disconnect: Disconnection is completed.")) << r.err;
    EXPECT_EQ(r.err.find("'Y(y)'"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace tarn::e2e
