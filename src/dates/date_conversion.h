// Separator-line dates to sortable date numbers and back to display text.
//
// A date number counts seconds from 31 December 1969 00:00:00 local
// wall-clock time, so 1 January 1970 00:00:00 is 86400. Times before
// 31 December 1969 are negative. 0 means "no date". Numbers are 64-bit: years from 2038 on work.
#ifndef CORVANE_DATES_DATE_CONVERSION_H
#define CORVANE_DATES_DATE_CONVERSION_H

#include <cstdint>
#include <string>
#include <string_view>

using date_number = std::int64_t;

// "Jan" ... "Dec"; index 0 is January.
extern const char* const month_names[12];
// "Sun " ... "Sat ", each with its trailing blank; index 0 is Sunday.
extern const char* const day_names[7];
// Days of the months of a common year; index 0 is January.
extern const int month_days[12];

// A year after 1752 divisible by 4 and not by 100, or by 400. No year up to
// 1752 is a leap year.
bool is_leap_year(std::int64_t year);

// Reads a text in the column layout "Mon Jun 15 08:05:09 1998 ..." (month in
// columns 4-6, day 8-9, time 11-18, four-digit year 20-23). Gives 0 for a
// text shorter than 24 characters, an unknown month, or non-digits in the
// day or year columns. Example: "Mon Jun 15 08:05:09 1998" -> 897984309.
date_number date_to_seconds(std::string_view text);

// Display text of a date number with clock_state.zone_name, e.g.
// 897984309 -> "Mon 15 Jun 1998 - 08:05:09 GMT". The number 0 shows as
// "Wed 00 Jan 1970 - 00:00:00 <zone>".
std::string seconds_to_date(date_number number);

// 0 (Sunday) to 6 for month 1-12, day of month and year (Zeller).
// Example: day_of_week(1, 1, 1970) -> 4 (Thursday).
int day_of_week(int month, int day, std::int64_t year);

// The date number of a local wall-clock date and time. Day, hours, minutes
// and seconds are added as they stand, without range checks (day 0 is the
// last day of the month before, hour 25 is 1 o'clock the next day).
// REQUIRES: 1 <= month <= 12.
date_number make_date_number(std::int64_t year, int month, std::int64_t day, std::int64_t hours,
                             std::int64_t minutes, std::int64_t seconds);

// The calendar day of a date number (the program's own calendar, as
// make_date_number counts it) and its weekday, 0 for Monday to 6 for Sunday.
// Example: 86400 -> 1970-01-01, weekday 3 (Thursday).
struct calendar_day {
  std::int64_t year = 0;
  int month = 1;  // 1-12
  int day = 1;    // 1-31
  int weekday = 0;
};
calendar_day calendar_day_of(date_number number);

// The ISO 8601 week of a date number: weeks begin on Monday and belong to
// the year of their Thursday. Example: Friday 1 January 2010 -> 2009, 53.
struct iso_week {
  std::int64_t year = 0;
  int week = 1;
};
iso_week iso_week_of(date_number number);

#endif
