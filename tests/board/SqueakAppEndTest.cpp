// The app ended in squeak mode with the toggle on: its end switches the toggle off after the
// toggle's picture has gone with the scene, which must pass without an error.
#include <gtest/gtest.h>

#include "helpers/ScratchFolder.h"
#include "reliability/ChildProcess.h"

namespace gb::test {
namespace {

TEST(SqueakAppEndTest, EndingTheAppWithTheToggleOnLogsNoError) {
  ScratchFolder data;
  data.write("squeak.gbs",
             "wait 0.5\ntap /Canvas/Menu/Play\nwait 0.5\ntap /Canvas/Choose/Modes/Squeak\nwait 0.5\n"
             "tap @GameMode.squeakBtn\nexpect @GameMode GameMode.isSqueak true\nquit\n");
  ChildResult r = runChild(glimmerbox(data.path(), {"--size", "270x480", "--ads", "nofill", "--store",
                                                    "policy_accept=1", "--script", (data / "squeak.gbs").string()}),
                           headlessEnv(data.path()));
  EXPECT_EQ(r.exitCode, 0) << r.all();
  EXPECT_EQ(r.err.find("error:"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace gb::test
