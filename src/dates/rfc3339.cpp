#include "dates/rfc3339.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// A date number counts from 31 December 1969, the Unix clock from the day
// after.
constexpr date_number day_seconds = 86400;
constexpr int last_year = 9999;

// Seconds east of UTC of the local zone at the wall-clock time `wall`
// (broken down as if it were UTC); 0 when the time cannot be placed.
long local_offset(const std::tm& wall, std::time_t wall_as_utc) {
  std::tm local = wall;
  local.tm_isdst = -1;
  std::time_t utc = std::mktime(&local);
  if (utc == static_cast<std::time_t>(-1)) return 0;
  return static_cast<long>(wall_as_utc - utc);
}

}  // namespace

std::string date_number_to_rfc3339(date_number number) {
  auto wall_as_utc = static_cast<std::time_t>(number - day_seconds);
  std::tm wall{};
  if (gmtime_r(&wall_as_utc, &wall) == nullptr) return "0000-01-01T00:00:00Z";
  long year = wall.tm_year + 1900L;
  if (year < 0) return "0000-01-01T00:00:00Z";
  if (year > last_year) return "9999-12-31T23:59:59Z";
  char text[40];
  std::snprintf(text, sizeof text, "%04ld-%02d-%02dT%02d:%02d:%02d", year, wall.tm_mon + 1,
                wall.tm_mday, wall.tm_hour, wall.tm_min, wall.tm_sec);
  std::string out = text;
  long offset = local_offset(wall, wall_as_utc);
  if (offset == 0) return out + "Z";
  long minutes = std::labs(offset) / 60;
  std::snprintf(text, sizeof text, "%c%02ld:%02ld", offset < 0 ? '-' : '+', minutes / 60,
                minutes % 60);
  return out + text;
}
