#include "cli/cli_run.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tarn {
namespace {

TEST(CliRun, UnknownOptionIsOneLineAndExitTwo) {
    std::ostringstream out, err;
    EXPECT_EQ(runCli({"--bogus"}, out, err), kExitUsage);
    std::string e = err.str();
    ASSERT_FALSE(e.empty());
    EXPECT_EQ(e.find('\n'), e.size() - 1);
}

TEST(CliRun, HelpGoesToStandardOutput) {
    std::ostringstream out, err;
    EXPECT_EQ(runCli({"--help"}, out, err), kExitOk);
    EXPECT_NE(out.str().find("tarn-frame"), std::string::npos);
}

}  // namespace
}  // namespace tarn
