/*
 * Breaks the fixed moment, or else the system clock's, into local calendar fields.
 */
#include "platform/device/LocalTime.h"

#include <atomic>

namespace gb {
namespace {
std::atomic<bool> gFixed{false};
std::atomic<std::time_t> gFixedMoment{0};
}  // namespace

LocalDateTime LocalTime::at(std::time_t moment) {
  std::tm tm{};
  if (!localtime_r(&moment, &tm)) return {};  // beyond what the C library can express
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

LocalDateTime LocalTime::now() { return at(gFixed ? gFixedMoment.load() : std::time(nullptr)); }

void LocalTime::fixNow(std::optional<std::time_t> moment) {
  // Stored before the flag, so a thread that sees the flag newly set also finds its moment.
  gFixedMoment = moment.value_or(0);
  gFixed = moment.has_value();
}

}  // namespace gb
