/*
 * Checks that a date number keeps its wall-clock reading in any of the zones tried and gains only
 * the zone's offset.
 */
#include "dates/rfc3339.h"

#include <gtest/gtest.h>

#include <ctime>

#include "support/scoped_env.h"

TEST(Rfc3339, WallClockTimeWithTheOffsetOfTheZone) {
  // POSIX zones count westward, so EST5 gives -05:00. The last number, one second past year 9999,
  // is held at its final second.
  struct {
    const char* zone;
    date_number number;
    const char* text;
  } cases[] = {
      {"UTC", 897984309, "1998-06-15T08:05:09Z"},
      {"UTC", 86400, "1970-01-01T00:00:00Z"},
      {"UTC", 0, "1969-12-31T00:00:00Z"},
      {"EST5", 897984309, "1998-06-15T08:05:09-05:00"},
      {"IST-5:30", 897984309, "1998-06-15T08:05:09+05:30"},
      {"UTC", 253402300800 + 86400, "9999-12-31T23:59:59Z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zone);
    scoped_env env;
    env.set("TZ", c.zone);
    ::tzset();
    EXPECT_EQ(date_number_to_rfc3339(c.number), c.text);
  }
  ::tzset();
}
