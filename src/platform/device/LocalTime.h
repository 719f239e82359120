#pragma once
#include <ctime>
#include <optional>

namespace gb {

// A calendar date and wall-clock time in the local time zone.
struct LocalDateTime {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;   // 0..23
  int minute = 0;
  int second = 0;  // 0..60 (leap second)
};

// The local date and time of the system clock, independent of the app's scaled and virtual
// clocks. Tests fix "now" to a moment; the time zone still applies.
class LocalTime {
 public:
  static LocalDateTime now();
  static LocalDateTime at(std::time_t moment);  // seconds since 1970 UTC, in the local zone

  static void fixNow(std::optional<std::time_t> moment);  // nullopt: follow the system clock
};

}  // namespace gb
