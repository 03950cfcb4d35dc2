/*
 * Checks the names and titles of archive volumes, and the setting texts that choose a period. A
 * separator date goes through date_to_seconds, and volume_name turns the resulting number and a
 * period into a name. volume_title then makes the heading from that name, so the format of the
 * names is shared by both functions.
 */
#include "dates/volume_period.h"

#include <gtest/gtest.h>

#include <string>

#include "dates/date_conversion.h"

namespace {

// The day name in `date` is there for the reader only, since date_to_seconds does not look at it.
struct boundary {
  const char* date;  // a separator date in the column layout
  volume_period period;
  const char* name;
};

// A date with the number 0 would come back as "undated", so 31 December 1969 00:00:00 cannot serve
// as a case; the table uses 23:59:58 of that day.
std::string name_of(const boundary& b) {
  return volume_name(b.period, date_to_seconds(b.date));
}

// Last and first seconds of periods, ISO weeks around year ends, leap days,
// years far from 1970.
TEST(VolumePeriod, PeriodsAtTheirBoundaries) {
  // ISO weeks run from Monday to Sunday and belong to the year of their Thursday. For Monday 29
  // December 2014 that Thursday is 1 January 2015, hence 2015-W01; for Friday 1 January 2010 it is
  // 31 December 2009, hence 2009-W53.
  const boundary cases[] = {
      {"Fri Dec 31 23:59:59 1999", volume_period::day, "1999-12-31"},
      {"Sat Jan  1 00:00:00 2000", volume_period::day, "2000-01-01"},
      {"Mon Jan 31 23:59:59 2000", volume_period::month, "2000-01"},
      {"Tue Feb  1 00:00:00 2000", volume_period::month, "2000-02"},
      {"Tue Feb 29 12:00:00 2000", volume_period::day, "2000-02-29"},
      {"Tue Feb 29 23:59:59 2000", volume_period::month, "2000-02"},
      {"Wed Mar  1 00:00:00 2000", volume_period::month, "2000-03"},
      {"Thu Feb 29 10:00:00 1996", volume_period::quarter, "1996-Q1"},
      {"Mon Mar 31 23:59:59 1997", volume_period::quarter, "1997-Q1"},
      {"Tue Apr  1 00:00:00 1997", volume_period::quarter, "1997-Q2"},
      {"Tue Sep 30 23:59:59 1997", volume_period::quarter, "1997-Q3"},
      {"Wed Oct  1 00:00:00 1997", volume_period::quarter, "1997-Q4"},
      {"Wed Dec 31 23:59:59 1997", volume_period::year, "1997"},
      {"Thu Jan  1 00:00:00 1998", volume_period::year, "1998"},
      {"Sun Apr  6 12:00:00 1997", volume_period::week, "1997-W14"},
      {"Mon Apr  7 00:00:00 1997", volume_period::week, "1997-W15"},
      // 1 January in week 53, 52 and 1 of the ISO calendar.
      {"Fri Jan  1 00:00:00 2010", volume_period::week, "2009-W53"},
      {"Sun Jan  1 12:00:00 2017", volume_period::week, "2016-W52"},
      {"Mon Jan  1 00:00:00 2018", volume_period::week, "2018-W01"},
      {"Mon Dec 29 00:00:00 2014", volume_period::week, "2015-W01"},
      {"Sun Dec 28 23:59:59 2014", volume_period::week, "2014-W52"},
      {"Thu Dec 31 23:59:59 2015", volume_period::week, "2015-W53"},
      // Before 1970 and after 2038.
      {"Wed Dec 31 23:59:58 1969", volume_period::day, "1969-12-31"},
      {"Mon Jun 15 08:05:09 1903", volume_period::month, "1903-06"},
      {"Mon Feb 29 08:00:00 1904", volume_period::day, "1904-02-29"},
      {"Thu Dec 31 23:59:59 1964", volume_period::week, "1964-W53"},
      {"Tue Jan 19 03:14:08 2038", volume_period::day, "2038-01-19"},
      {"Tue Feb 29 00:00:00 2104", volume_period::day, "2104-02-29"},
      {"Fri Dec 31 23:59:59 2999", volume_period::year, "2999"},
  };
  for (const boundary& b : cases) EXPECT_EQ(name_of(b), b.name) << b.date;
}

// An unreadable text becomes 0 first, so both lines reach volume_name with the same number; the
// period makes no difference to the result.
TEST(VolumePeriod, UnreadableDatesAreUndated) {
  EXPECT_EQ(volume_name(volume_period::month, date_to_seconds("garbage")), "undated");
  EXPECT_EQ(volume_name(volume_period::week, 0), "undated");
}

TEST(VolumePeriod, SettingTextsAndTitles) {
  // The match is exact, in case and in length, so "Month" and "months" are refused. "0" is a valid
  // setting of its own and must come back as "0".
  struct {
    const char* text;
    bool valid;
  } texts[] = {{"0", true},  {"year", true},  {"quarter", true}, {"month", true}, {"week", true},
               {"day", true}, {"Month", false}, {"", false},       {"1", false},    {"months", false}};
  for (const auto& t : texts) {
    EXPECT_EQ(parse_volume_period(t.text).has_value(), t.valid) << t.text;
    if (t.valid) {
      EXPECT_EQ(volume_period_text(*parse_volume_period(t.text)), t.text);
    }
  }
  struct {
    volume_period period;
    const char* name;
    const char* title;
  } titles[] = {{volume_period::year, "1997", "1997"},
                {volume_period::quarter, "1997-Q2", "Q2 1997"},
                {volume_period::month, "1997-04", "April 1997"},
                {volume_period::week, "1997-W15", "Week 15, 1997"},
                {volume_period::day, "1997-04-06", "6 April 1997"},
                {volume_period::month, "undated", "Undated"}};
  // The title is built from the name alone, without the date: "1997-04-06" with the day period
  // loses its leading zero and becomes "6 April 1997". "undated" has no parts to split and is
  // handled apart from the period.
  for (const auto& t : titles) EXPECT_EQ(volume_title(t.period, t.name), t.title) << t.name;
}

}  // namespace
