/*
 * Checks the conversion between separator dates, date numbers and display texts, first with fixed
 * tables and then with random dates. A date number counts seconds with 1 January 1970 00:00:00 at
 * 86400, which leaves 0 for "no date". The random tests format a calendar_date, convert it, and
 * compare the result with the C library, with the display text or with a second conversion. The
 * generators have fixed seeds, so a failure comes back on the next run with the same standard
 * library.
 */
#include "dates/date_conversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "dates/clock.h"

namespace {

// seconds_to_date appends the global zone name, so it is set to the "GMT" that display_text and
// the tables expect.
class DateConversion : public testing::Test {
 protected:
  void SetUp() override {
    reset_clock();
    clock_state.zone_name = "GMT";
  }
};

// Months count from 1 and days from 1, so month_names and month_days are indexed with month - 1.
struct calendar_date {
  int year, month, day, hours, minutes, seconds;
};

// The separator-date text of a date, with a day name that is never read.
std::string date_text(const calendar_date& d) {
  // %2d and %02d keep the columns fixed, because date_to_seconds reads by position: 5 June must
  // give "Jun  5", not "Jun 5".
  char text[64];
  std::snprintf(text, sizeof text, "Xxx %s %2d %02d:%02d:%02d %04d", month_names[d.month - 1],
                d.day, d.hours, d.minutes, d.seconds, d.year);
  return text;
}

// The display text the same date must come back as.
std::string display_text(const calendar_date& d, int weekday) {
  char text[64];
  std::snprintf(text, sizeof text, "%s%02d %s %d - %02d:%02d:%02d GMT", day_names[weekday], d.day,
                month_names[d.month - 1], d.year, d.hours, d.minutes, d.seconds);
  return text;
}

// The separator-date text of a display text "Mon 15 Jun 1998 - 08:05:09 GMT".
std::string reread_display(const std::string& display) {
  char weekday[8], month[8];
  long long year;
  int day, hours, minutes, seconds;
  // %3s stores three letters and a NUL, which fits the arrays of 8. The zone name at the end is
  // left unread. A text that does not match gives "", which date_to_seconds turns into 0, so the
  // caller's comparison fails for any other number.
  if (std::sscanf(display.c_str(), "%3s %d %3s %lld - %d:%d:%d", weekday, &day, month, &year,
                  &hours, &minutes, &seconds) != 7)
    return "";
  char text[64];
  std::snprintf(text, sizeof text, "%s %s %2d %02d:%02d:%02d %04lld", weekday, month, day, hours,
                minutes, seconds, year);
  return text;
}

int days_in_month(int year, int month) {
  return month == 2 && is_leap_year(year) ? 29 : month_days[month - 1];
}

calendar_date random_date(std::mt19937_64& random, int first_year, int last_year) {
  auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  calendar_date d{};
  d.year = pick(first_year, last_year);
  d.month = pick(1, 12);
  // The day is drawn after the year and month because they set its upper limit: 29 for February
  // 1996, 28 for February 1900.
  d.day = pick(1, days_in_month(d.year, d.month));
  d.hours = pick(0, 23);
  d.minutes = pick(0, 59);
  d.seconds = pick(0, 59);
  return d;
}

// The C library's count of the same date, for the years where its calendar
// and ours agree (from 1753 on), moved to our scale.
std::int64_t library_date_number(const calendar_date& d, int* weekday) {
  std::tm fields{};
  fields.tm_year = d.year - 1900;
  fields.tm_mon = d.month - 1;
  fields.tm_mday = d.day;
  fields.tm_hour = d.hours;
  fields.tm_min = d.minutes;
  fields.tm_sec = d.seconds;
  // timegm reads the fields as UTC whatever TZ says, and also fills in tm_wday, so the weekday can
  // only be taken after this call. The added day turns the library's 0 for 1 January 1970 into
  // 86400.
  std::time_t seconds = ::timegm(&fields);
  *weekday = fields.tm_wday;
  return static_cast<std::int64_t>(seconds) + 86400;
}

}  // namespace

// The time fields are not checked for range or for stray characters: hour 25 simply adds 90000
// seconds, and "5x:xx:7y" counts as 5 hours, 0 minutes and 7 seconds. The last two rows differ by
// 31536000 seconds, exactly 365 days, so 1752 has no leap day.
TEST_F(DateConversion, ReadsSeparatorDates) {
  struct {
    const char* text;
    date_number expected;
  } cases[] = {
      {"Mon Jun 15 08:05:09 1998", 897984309},
      {"Mon Jun 15 08:05:09 1998 GMT", 897984309},
      {"Thu Jan  1 00:00:00 1970", 86400},
      {"Thu Jan  1 00:00:01 1970", 86401},
      {"Thu Jan 01 00:00:00 1970", 86400},
      {"Fri Jan  1 00:00:00 1970", 86400},  // the day name is never read
      {"Thu Jan  1 25:00:00 1970", 86400 + 25 * 3600},
      {"Thu Jan  1  5: 7: 9 1970", 86400 + 5 * 3600 + 7 * 60 + 9},
      {"Thu Jan  1 5x:xx:7y 1970", 86400 + 5 * 3600 + 7},
      {"Thu Feb 29 23:59:59 1996", 825724799},
      {"Sat Jan  1 00:00:00 2000", 946771200},
      {"Thu Feb 29 12:00:00 2024", 1709294400},
      {"Tue Jan 19 03:14:08 2038", 2147570048},
      {"Sun Jan  1 00:00:00 2040", 2209075200},
      {"Wed Dec 31 00:00:01 1969", 1},
      {"Tue Dec 30 00:00:00 1969", -86400},
      {"Mon Jan  1 00:00:00 1900", -2208902400},
      {"Mon Jan  1 00:00:00 1753", -6847718400},
      // No leap years up to 1752: its February has 28 days.
      {"Sat Jan  1 00:00:00 1752", -6879254400},
  };
  for (const auto& c : cases) EXPECT_EQ(date_to_seconds(c.text), c.expected) << c.text;
}

// The day may be padded in front (" 1") but not behind ("1 "), and the year needs four digits, so
// " 970" is refused.
TEST_F(DateConversion, UnreadableTextsGiveZero) {
  const char* cases[] = {
      "Thu Jan  1 00:00:00 197",  // 23 characters
      "",
      "Thu jan  1 00:00:00 1970",  // month case matters
      "Thu JAN  1 00:00:00 1970",
      "Thu Jab  1 00:00:00 1970",
      "Thu Jan x1 00:00:00 1970",  // non-digits in the day columns
      "Thu Jan 1  00:00:00 1970",
      "Thu Jan    00:00:00 1970",
      "Thu Jan  1 00:00:00 19x0",  // non-digits in the year columns
      "Thu Jan  1 00:00:00  970",
      "Thu Jan  1 00:00:00 -970",
  };
  for (const char* text : cases) EXPECT_EQ(date_to_seconds(text), 0) << '"' << text << '"';
}

// Number 0 is shown as day 00 of January 1970, while its neighbour 1 is a real time, one second
// into 31 December 1969. The two ends of the range have years such as 292277026596, which do not
// fit in 32 bits.
TEST_F(DateConversion, ShowsDateNumbers) {
  struct {
    date_number number;
    const char* expected;
  } cases[] = {
      {897984309, "Mon 15 Jun 1998 - 08:05:09 GMT"},
      {86400, "Thu 01 Jan 1970 - 00:00:00 GMT"},
      {86401, "Thu 01 Jan 1970 - 00:00:01 GMT"},
      {0, "Wed 00 Jan 1970 - 00:00:00 GMT"},  // "no date"
      {1, "Wed 31 Dec 1969 - 00:00:01 GMT"},
      {86399, "Wed 31 Dec 1969 - 23:59:59 GMT"},
      {-1, "Tue 30 Dec 1969 - 23:59:59 GMT"},
      {825724799, "Thu 29 Feb 1996 - 23:59:59 GMT"},
      {852076800, "Tue 31 Dec 1996 - 00:00:00 GMT"},
      {946771200, "Sat 01 Jan 2000 - 00:00:00 GMT"},
      {1709294400, "Thu 29 Feb 2024 - 12:00:00 GMT"},
      {2209075200, "Sun 01 Jan 2040 - 00:00:00 GMT"},
      {-2208902400, "Mon 01 Jan 1900 - 00:00:00 GMT"},
      {-6879254400, "Sat 01 Jan 1752 - 00:00:00 GMT"},
      // The ends of the range still give a date.
      {INT64_MAX, "Sat 03 Dec 292277026596 - 15:30:07 GMT"},
      {INT64_MIN, "Sat 09 Aug -292471206708 - 08:29:52 GMT"},
  };
  for (const auto& c : cases) EXPECT_EQ(seconds_to_date(c.number), c.expected) << c.number;
}

// The zone name is only a suffix and shifts no hours: 08:05:09 stays the same under CEST. An empty
// name still leaves the blank before it.
TEST_F(DateConversion, ShowsTheRunsZoneName) {
  clock_state.zone_name = "CEST";
  EXPECT_EQ(seconds_to_date(897984309), "Mon 15 Jun 1998 - 08:05:09 CEST");
  clock_state.zone_name = "";
  EXPECT_EQ(seconds_to_date(0), "Wed 00 Jan 1970 - 00:00:00 ");
}

// The pairs cross month ends, year ends and both outcomes of the leap rule. The last pair is 86400
// - 0: the first day's number equals "no date", yet the difference still holds.
TEST_F(DateConversion, NeighbouringDaysAreOneDayApart) {
  struct {
    const char* day;
    const char* next_day;
  } cases[] = {
      {"Thu Oct 31 00:00:00 1996", "Fri Nov  1 00:00:00 1996"},
      {"Mon Oct 31 00:00:00 2039", "Tue Nov  1 00:00:00 2039"},
      {"Tue Dec 31 00:00:00 1996", "Wed Jan  1 00:00:00 1997"},
      {"Wed Feb 28 00:00:00 1996", "Thu Feb 29 00:00:00 1996"},
      {"Wed Feb 28 00:00:00 1900", "Thu Mar  1 00:00:00 1900"},
      {"Tue Feb 29 00:00:00 2000", "Wed Mar  1 00:00:00 2000"},
      {"Mon Feb 28 00:00:00 1752", "Tue Mar  1 00:00:00 1752"},
      {"Wed Dec 31 00:00:00 1969", "Thu Jan  1 00:00:00 1970"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(date_to_seconds(c.next_day) - date_to_seconds(c.day), 86400) << c.day;
}

// Sunday is 0, as in tm_wday, so Thursday 1 January 1970 gives 4. Day 0 is the day before the
// first, here Wednesday (3), which is the weekday shown for "no date".
TEST_F(DateConversion, DayOfWeek) {
  struct {
    int month, day, year, expected;
  } cases[] = {
      {1, 1, 1970, 4}, {2, 29, 1996, 4}, {1, 1, 2000, 6},  {12, 31, 1999, 5},
      {1, 0, 1970, 3}, {3, 1, 2100, 1},  {6, 15, 1998, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(day_of_week(c.month, c.day, c.year), c.expected)
        << c.year << "-" << c.month << "-" << c.day;
}

// Up to 1752 no year is a leap year, not even 4 or 1600; after that the Gregorian rule holds, with
// 1900 out and 2000 in.
TEST_F(DateConversion, LeapYears) {
  for (int year : {1756, 1804, 1968, 1996, 2000, 2024, 2400})
    EXPECT_TRUE(is_leap_year(year)) << year;
  for (int year : {4, 1600, 1700, 1752, 1800, 1900, 1970, 2100, 2023})
    EXPECT_FALSE(is_leap_year(year)) << year;
}

// From 1753 on the calendar is the C library's: every date must give the
// library's count and come back as the same text with the library's weekday.
TEST_F(DateConversion, RandomDatesAgreeWithTheLibraryAndRoundTrip) {
  std::mt19937_64 random(20240229);
  for (int i = 0; i < 20000; ++i) {
    // One date in four falls before 1970, where the numbers are below 86400 and mostly negative.
    calendar_date d =
        i % 4 == 0 ? random_date(random, 1753, 1969) : random_date(random, 1970, 2100);
    std::string text = date_text(d);
    int weekday = 0;
    std::int64_t expected = library_date_number(d, &weekday);
    date_number number = date_to_seconds(text);
    ASSERT_EQ(number, expected) << text;
    if (number == 0) continue;  // 31 Dec 1969 00:00:00 collides with "no date"
    ASSERT_EQ(seconds_to_date(number), display_text(d, weekday)) << text;
  }
}

// The C library has leap years such as 1600 that this calendar lacks, so it cannot supply the
// weekday here. The expected one comes from day_of_week, and the test shows that the two
// conversions and that function agree.
TEST_F(DateConversion, DatesBefore1753RoundTrip) {
  std::mt19937_64 random(1752);
  for (int i = 0; i < 5000; ++i) {
    calendar_date d = random_date(random, 0, 1752);
    std::string text = date_text(d);
    std::string display = seconds_to_date(date_to_seconds(text));
    ASSERT_EQ(display, display_text(d, day_of_week(d.month, d.day, d.year))) << text;
  }
}

TEST_F(DateConversion, EveryNumberComesBackThroughItsText) {
  std::mt19937_64 random(897984309);
  // Every date number of the four-digit years 0000 to 9999.
  const date_number first = date_to_seconds("Xxx Jan  1 00:00:00 0000");
  const date_number last = date_to_seconds("Xxx Dec 31 23:59:59 9999");
  std::uniform_int_distribution<date_number> pick(first, last);
  // The fixed numbers sit on both sides of midnight around 1970: 86399 is the last second of 31
  // December 1969 and -86401 the last of 29 December. 0 is not listed, as it is shown with day 00.
  std::vector<date_number> numbers = {first, last, 1, 86399, 86400, -1, -86400, -86401};
  for (int i = 0; i < 20000; ++i) numbers.push_back(pick(random));
  for (date_number number : numbers) {
    std::string display = seconds_to_date(number);
    ASSERT_EQ(date_to_seconds(reread_display(display)), number) << display;
  }
}

TEST_F(DateConversion, LaterDatesGiveLargerNumbers) {
  std::mt19937_64 random(42);
  std::vector<calendar_date> dates;
  for (int i = 0; i < 5000; ++i) dates.push_back(random_date(random, 1600, 2100));
  // std::tie compares from the year down to the second. The tuple holds references into `d`, so it
  // must not outlive the date it was made from.
  auto key = [](const calendar_date& d) {
    return std::tie(d.year, d.month, d.day, d.hours, d.minutes, d.seconds);
  };
  std::sort(dates.begin(), dates.end(),
            [&](const calendar_date& a, const calendar_date& b) { return key(a) < key(b); });
  for (std::size_t i = 1; i < dates.size(); ++i) {
    // Equal dates have equal numbers and would fail the strict comparison below.
    if (key(dates[i - 1]) == key(dates[i])) continue;
    ASSERT_LT(date_to_seconds(date_text(dates[i - 1])), date_to_seconds(date_text(dates[i])))
        << date_text(dates[i - 1]) << " / " << date_text(dates[i]);
  }
}
