// The time limit waited out on a real line: tarn-frame against a tarn-sim that answers late.
// It is the one real wait of the response reader's limit; every other time-out runs on a
// virtual or a fast clock. It waits about 10.2 s, so it runs first, beside the others.

#include "e2e/tool_fixture.h"

namespace tarn::e2e {
namespace {

// The answer to the reply's read comes 10.2 s late: the receive loop gives up at 10000 ms, and
// the answer that comes after it is dropped, not taken for the disconnect's.
TEST_F(ToolTest, ReceiveLoopTimesOutAndDropsTheLateAnswer) {
    startSim({"--fault", "read.22:delay=10200"});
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
