/*
 * Pins down how a run's clock follows from TZ and SOURCE_DATE_EPOCH: the time, the zone name, the
 * year and the date texts made from them. Each test sets both variables through start_run, which
 * then fills the shared clock_state, and compares that state and the texts. The state is global,
 * so it is reset before each test.
 */
#include "dates/clock.h"

#include <gtest/gtest.h>

#include <ctime>

#include "dates/date_conversion.h"
#include "support/scoped_env.h"

namespace {

class Clock : public testing::Test {
 protected:
  void SetUp() override { reset_clock(); }

  // Reads the whole clock as a run does at start-up.
  void start_run(const char* zone, const char* epoch) {
    // Both variables must be set before the reads below, which take the clock from them.
    env_.set("TZ", zone);
    env_.set("SOURCE_DATE_EPOCH", epoch);
    read_now();
    read_zone_name();
    read_current_year();
  }

  scoped_env env_;
};

}  // namespace

TEST_F(Clock, SourceDateEpochIsNow) {
  start_run("UTC", "897897909");  // Mon 15 Jun 1998 08:05:09 UTC
  EXPECT_EQ(clock_state.now, 897897909);
  EXPECT_EQ(clock_state.zone_name, "UTC");
  EXPECT_EQ(clock_state.current_year, "1998");
  EXPECT_EQ(current_time_text(), "Mon Jun 15 1998 - 08:05:09 UTC");
  EXPECT_EQ(separator_date_of_now(), "Mon Jun 15 08:05:09 1998");
  EXPECT_EQ(now_date_number(), date_to_seconds("Mon Jun 15 08:05:09 1998"));
  EXPECT_EQ(seconds_to_date(now_date_number()), "Mon 15 Jun 1998 - 08:05:09 UTC");
}

TEST_F(Clock, LocalZoneGivesWallClockFieldsAndName) {
  // In a POSIX zone text "+5" means five hours behind UTC. Midnight on 1 January 1999 is thus
  // 19:00 on 31 December 1998, and the year falls back as well.
  start_run("EST+5", "915148800");  // Fri 1 Jan 1999 00:00:00 UTC
  EXPECT_EQ(clock_state.zone_name, "EST");
  EXPECT_EQ(clock_state.current_year, "1998");
  EXPECT_EQ(current_time_text(), "Thu Dec 31 1998 - 19:00:00 EST");
  EXPECT_EQ(separator_date_of_now(), "Thu Dec 31 19:00:00 1998");
  EXPECT_EQ(now_date_number(), date_to_seconds("Thu Dec 31 19:00:00 1998"));
}

// Names of eight, nine and ten letters lie on both sides of the limit, and only the tenth letter
// is lost.
TEST_F(Clock, ZoneNameIsCutAtNineCharacters) {
  struct {
    const char* zone;
    const char* expected;
  } cases[] = {
      {"ABCDEFGH+0", "ABCDEFGH"},
      {"ABCDEFGHI+0", "ABCDEFGHI"},
      {"ABCDEFGHIJ+0", "ABCDEFGHI"},
  };
  for (const auto& c : cases) {
    start_run(c.zone, "0");
    EXPECT_EQ(clock_state.zone_name, c.expected) << c.zone;
    EXPECT_EQ(current_time_text(), std::string("Thu Jan 01 1970 - 00:00:00 ") + c.expected);
    // A separator line pads a day of one digit with a blank.
    EXPECT_EQ(separator_date_of_now(), "Thu Jan  1 00:00:00 1970");
  }
}

TEST_F(Clock, OtherSourceDateEpochTextsAreIgnored) {
  for (const char* text : {"", "12x", "-5", " 12", "+12", "99999999999999999999999"}) {
    // An ignored text leaves the real time in force, so the clock must lie between two readings
    // taken around the start.
    std::time_t before = std::time(nullptr);
    start_run("UTC", text);
    std::time_t after = std::time(nullptr);
    EXPECT_GE(clock_state.now, before) << '"' << text << '"';
    EXPECT_LE(clock_state.now, after) << '"' << text << '"';
  }
}
