#include "dates/date_conversion.h"

#include <cstdio>

#include "dates/clock_state.h"

const char* const month_names[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const day_names[7] = {"Sun ", "Mon ", "Tue ", "Wed ", "Thu ", "Fri ", "Sat "};
const int month_days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

namespace {

constexpr std::int64_t seconds_per_day = 86400;
constexpr std::int64_t first_counted_year = 1970;  // day 1 is 1 January of this year
constexpr std::int64_t last_year_without_leap = 1752;
constexpr std::size_t min_date_text = 24;
constexpr std::int64_t days_per_400_years = 146097;  // from 1753 on

// The columns of a date text "Mon Jun 15 08:05:09 1998".
constexpr std::size_t month_column = 4;
constexpr std::size_t day_column = 8;
constexpr std::size_t hours_column = 11;
constexpr std::size_t minutes_column = 14;
constexpr std::size_t seconds_column = 17;
constexpr std::size_t year_column = 20;
constexpr std::size_t year_digits = 4;

struct date_fields {
  std::int64_t year;
  int month;  // 1-12
  int day;
  int hours;
  int minutes;
  int seconds;
};

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t quotient = a / b;
  if (a % b != 0 && (a < 0) != (b < 0)) --quotient;
  return quotient;
}

// The remainder of floor_div, 0 <= result < b for b > 0; computed without a
// product so that it cannot overflow at the ends of the range.
std::int64_t floor_mod(std::int64_t a, std::int64_t b) {
  std::int64_t rest = a % b;
  if (rest != 0 && (rest < 0) != (b < 0)) rest += b;
  return rest;
}

// The number of leap years from 1753 through `year`; 0 up to 1752.
std::int64_t leap_years_through(std::int64_t year) {
  if (year <= last_year_without_leap) return 0;
  auto gregorian = [](std::int64_t y) { return y / 4 - y / 100 + y / 400; };
  return gregorian(year) - gregorian(last_year_without_leap);
}

// Days of the years from 1970 up to, not including, `year`; for years before
// 1970 the negative count of the days from `year` to the end of 1969.
std::int64_t days_before_year(std::int64_t year) {
  return 365 * (year - first_counted_year) + leap_years_through(year - 1) -
         leap_years_through(first_counted_year - 1);
}

int month_length(int month, bool leap) { return month == 2 && leap ? 29 : month_days[month - 1]; }

// The year that holds the day `day_count` (1 is 1 January 1970): the year Y
// with days_before_year(Y) < day_count <= days_before_year(Y + 1).
std::int64_t year_of_day(std::int64_t day_count) {
  // An estimate from the mean year length of the era, corrected by the few
  // years it can be off.
  const std::int64_t first_leap_era_day = days_before_year(last_year_without_leap + 1);
  std::int64_t year;
  if (day_count > first_leap_era_day)
    year = first_counted_year + floor_div((day_count - 1) * 400, days_per_400_years);
  else
    year = last_year_without_leap + 1 + floor_div(day_count - first_leap_era_day - 1, 365);
  while (days_before_year(year) >= day_count) --year;
  while (days_before_year(year + 1) < day_count) ++year;
  return year;
}

date_fields split_date_number(date_number number) {
  // The number 0 means "no date" and shows as day 0 of January 1970.
  if (number == 0) return {first_counted_year, 1, 0, 0, 0, 0};
  std::int64_t day_count = floor_div(number, seconds_per_day);
  auto second_of_day = static_cast<int>(floor_mod(number, seconds_per_day));
  date_fields fields{};
  fields.year = year_of_day(day_count);
  std::int64_t day = day_count - days_before_year(fields.year);
  bool leap = is_leap_year(fields.year);
  int month = 1;
  while (day > month_length(month, leap)) day -= month_length(month++, leap);
  fields.month = month;
  fields.day = static_cast<int>(day);
  fields.hours = second_of_day / 3600;
  fields.minutes = second_of_day % 3600 / 60;
  fields.seconds = second_of_day % 60;
  return fields;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// 1-12 for a month abbreviation of month_names (case matters), else 0.
int month_number(std::string_view text) {
  for (int month = 1; month <= 12; ++month)
    if (text == month_names[month - 1]) return month;
  return 0;
}

// The decimal number of a column run that holds digits only; -1 otherwise.
std::int64_t read_digit_columns(std::string_view text) {
  std::int64_t value = 0;
  for (char c : text) {
    if (!is_digit(c)) return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// A two-column day of month; a blank in the first column counts as 0.
std::int64_t read_day(std::string_view text) {
  std::string digits(text);
  if (digits[0] == ' ') digits[0] = '0';
  return read_digit_columns(digits);
}

// A two-column time field: a leading blank is skipped, reading stops at the
// first non-digit, and no digits give 0.
std::int64_t read_time_field(std::string_view text) {
  std::size_t at = text.starts_with(' ') ? 1 : 0;
  std::int64_t value = 0;
  for (; at < text.size() && is_digit(text[at]); ++at) value = value * 10 + (text[at] - '0');
  return value;
}

}  // namespace

bool is_leap_year(std::int64_t year) {
  if (year <= last_year_without_leap) return false;
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

date_number make_date_number(std::int64_t year, int month, std::int64_t day, std::int64_t hours,
                             std::int64_t minutes, std::int64_t seconds) {
  bool leap = is_leap_year(year);
  std::int64_t day_count = day + days_before_year(year);
  for (int earlier = 1; earlier < month; ++earlier) day_count += month_length(earlier, leap);
  return day_count * seconds_per_day + hours * 3600 + minutes * 60 + seconds;
}

date_number date_to_seconds(std::string_view text) {
  if (text.size() < min_date_text) return 0;
  int month = month_number(text.substr(month_column, 3));
  std::int64_t day = read_day(text.substr(day_column, 2));
  std::int64_t year = read_digit_columns(text.substr(year_column, year_digits));
  if (month == 0 || day < 0 || year < 0) return 0;
  return make_date_number(year, month, day, read_time_field(text.substr(hours_column, 2)),
                          read_time_field(text.substr(minutes_column, 2)),
                          read_time_field(text.substr(seconds_column, 2)));
}

std::string seconds_to_date(date_number number) {
  date_fields fields = split_date_number(number);
  char text[128];
  std::snprintf(text, sizeof text, "%s%02d %s %lld - %02d:%02d:%02d %s",
                day_names[day_of_week(fields.month, fields.day, fields.year)], fields.day,
                month_names[fields.month - 1], static_cast<long long>(fields.year), fields.hours,
                fields.minutes, fields.seconds, clock_state.zone_name.c_str());
  return text;
}

int day_of_week(int month, int day, std::int64_t year) {
  if (month <= 2) {
    month += 12;
    --year;
  }
  // Floor division keeps the weekdays of years before year 1 in step; for
  // every later year it is the truncating division of the formula.
  std::int64_t value = day + 26 * (month + 1) / 10 + floor_div(125 * year, 100) -
                       floor_div(year, 100) + floor_div(year, 400) - 1;
  return static_cast<int>(floor_mod(value, 7));
}

calendar_day calendar_day_of(date_number number) {
  std::int64_t day_count = floor_div(number, seconds_per_day);
  std::int64_t year = year_of_day(day_count);
  std::int64_t day = day_count - days_before_year(year);
  bool leap = is_leap_year(year);
  int month = 1;
  while (day > month_length(month, leap)) day -= month_length(month++, leap);
  // Day 1 (1 January 1970) was a Thursday.
  auto weekday = static_cast<int>(floor_mod(day_count + 2, 7));
  return {year, month, static_cast<int>(day), weekday};
}

iso_week iso_week_of(date_number number) {
  std::int64_t day_count = floor_div(number, seconds_per_day);
  std::int64_t thursday = day_count - floor_mod(day_count + 2, 7) + 3;
  std::int64_t year = year_of_day(thursday);
  auto week = static_cast<int>((thursday - days_before_year(year) - 1) / 7 + 1);
  return {year, week};
}
