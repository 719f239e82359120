#include "platform/device/Log.h"

#include <gtest/gtest.h>

#include <string>

namespace gb {
namespace {

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::clear();
    Log::setEcho(false);
  }
  void TearDown() override {
    Log::clear();
    Log::setEcho(true);
  }
};

TEST_F(LogTest, KeepsTheLinesInOrderWithErrorsCounted) {
  Log::info("first");
  Log::error("second went wrong");
  Log::info("");
  EXPECT_EQ(Log::lines(), (std::vector<std::string>{"first", "second went wrong", ""}));
  EXPECT_TRUE(Log::contains("went"));
  EXPECT_FALSE(Log::contains("first second"));  // not across lines
  EXPECT_EQ(Log::errorCount(), 1u);
  EXPECT_EQ(Log::lastError(), "second went wrong");
}

// A long run keeps the newest lines: past 10,000 lines, or past its buffer's bytes, the older
// half goes; a line longer than the whole buffer is cut to it.
TEST_F(LogTest, PastItsLimitsTheOlderHalfGoes) {
  for (int i = 0; i < 10001; ++i) Log::info("line " + std::to_string(i));
  auto lines = Log::lines();
  ASSERT_EQ(lines.size(), 5001u);
  EXPECT_EQ(lines.front(), "line 5000");
  EXPECT_EQ(lines.back(), "line 10000");

  Log::clear();
  const std::string big(300 * 1024, 'x');
  for (int i = 0; i < 4; ++i) Log::info(std::to_string(i) + big);
  lines = Log::lines();
  ASSERT_EQ(lines.size(), 3u);  // four did not fit in 1 MiB
  EXPECT_EQ(lines[0][0], '1');
  EXPECT_EQ(lines[2][0], '3');

  Log::info(std::string(3 * 1024 * 1024, 'y'));
  lines = Log::lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), 1024u * 1024u);
}

}  // namespace
}  // namespace gb
