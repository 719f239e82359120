/*
 * Pins the clock to one moment and checks its local date and time, then releases it.
 */
#include "platform/device/LocalTime.h"

#include <gtest/gtest.h>

#include <ctime>

#include "helpers/ScratchFolder.h"

namespace gb {
namespace {

TEST(LocalTimeTest, FixedMomentIsShownInTheLocalZone) {
  {
    // POSIX offsets count westwards, hence the minus for a zone to the east.
    test::ScopedEnv tz("TZ", "MSK-3");  // three hours east of UTC
    ::tzset();
    // Three hours later is 02:59:59 on 1 March, so hour, day and month all roll over, across a
    // leap day.
    LocalTime::fixNow(std::time_t(1709251199));  // 2024-02-29 23:59:59 UTC
    LocalDateTime t = LocalTime::now();
    EXPECT_EQ(t.year, 2024);
    EXPECT_EQ(t.month, 3);
    EXPECT_EQ(t.day, 1);
    EXPECT_EQ(t.hour, 2);
    EXPECT_EQ(t.minute, 59);
    EXPECT_EQ(t.second, 59);
    LocalTime::fixNow(std::nullopt);
    EXPECT_GE(LocalTime::now().year, 2024);
  }
  ::tzset();
}

}  // namespace
}  // namespace gb
