/*
 * Turns a date number into the name of the volume that holds it, and such a name back into a
 * heading. volume_title takes the name apart by position, so it relies on the exact layout
 * volume_name writes and on being given the same period; a change to one needs the other changed
 * too. One table serves both directions between periods and setting texts.
 */
#include "dates/volume_period.h"

#include <cstdio>
#include <cstdlib>

namespace {

struct period_word {
  volume_period period;
  std::string_view text;
};

constexpr period_word period_words[] = {
    {volume_period::none, "0"},         {volume_period::year, "year"},
    {volume_period::quarter, "quarter"}, {volume_period::month, "month"},
    {volume_period::week, "week"},       {volume_period::day, "day"}};

constexpr const char* full_month_names[12] = {"January", "February", "March",     "April",
                                              "May",     "June",     "July",      "August",
                                              "September", "October", "November", "December"};

std::string year_text(std::int64_t year) {
  char text[32];
  // The sign is written apart from the padding, so -44 gives "-0044"; a plain %04lld would count
  // the sign as one of the four places.
  std::snprintf(text, sizeof text, year < 0 ? "-%04lld" : "%04lld",
                static_cast<long long>(year < 0 ? -year : year));
  return text;
}

std::string two_digits(char prefix, int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%c%02d", prefix, value);
  return text;
}

// The number after `prefix` in `name` at `at`, e.g. the 04 of "1997-04".
int number_at(std::string_view name, std::size_t at) {
  // substr throws for a start beyond the end, so a name that is too short gives 0 instead. atoi
  // stops at the first non-digit: "04-06" reads as 4.
  if (at >= name.size()) return 0;
  return std::atoi(std::string(name.substr(at)).c_str());
}

}  // namespace

std::optional<volume_period> parse_volume_period(std::string_view text) {
  for (const period_word& word : period_words)
    if (word.text == text) return word.period;
  return std::nullopt;
}

std::string_view volume_period_text(volume_period period) {
  for (const period_word& word : period_words)
    if (word.period == period) return word.text;
  return "0";
}

std::string volume_name(volume_period period, date_number number) {
  if (number == 0) return std::string(undated_volume);
  if (period == volume_period::week) {
    // The year must come from the week, not the calendar day: Friday 1 January 2010 is in
    // "2009-W53".
    iso_week week = iso_week_of(number);
    std::string name = year_text(week.year);
    name += "-W";
    name += two_digits('-', week.week).substr(1);
    return name;
  }
  calendar_day day = calendar_day_of(number);
  std::string name = year_text(day.year);
  switch (period) {
    case volume_period::quarter:
      // Months 4 to 6 give (3..5) / 3 + 1 = 2.
      return name + "-Q" + std::to_string((day.month - 1) / 3 + 1);
    case volume_period::month:
      return name + two_digits('-', day.month);
    case volume_period::day:
      return name + two_digits('-', day.month) + two_digits('-', day.day);
    default:
      return name;
  }
}

std::string volume_title(volume_period period, std::string_view name) {
  if (name == undated_volume) return "Undated";
  // The year is everything before the first "-" that follows a digit.
  std::size_t end = name.find('-', 1);
  std::string year(name.substr(0, end));
  // The round trip through a number drops leading zeros, "0044" to "44"; a negative year keeps its
  // padding.
  if (!year.empty() && year[0] != '-') year = std::to_string(std::atoll(year.c_str()));
  std::size_t rest = end == std::string_view::npos ? name.size() : end + 1;
  switch (period) {
    case volume_period::quarter: {
      std::string title = "Q";
      // In "1997-Q2" rest is 5, the "Q", so the digit is at 6; the "W" of a week is passed the
      // same way.
      title += std::to_string(number_at(name, rest + 1));
      title += ' ';
      return title + year;
    }
    case volume_period::month: {
      int month = number_at(name, rest);
      // Keeps the table index within 0 to 11; a name without a usable month is shown as it stands.
      if (month < 1 || month > 12) return std::string(name);
      return std::string(full_month_names[month - 1]) + " " + year;
    }
    case volume_period::week:
      return "Week " + std::to_string(number_at(name, rest + 1)) + ", " + year;
    case volume_period::day: {
      int month = number_at(name, rest);
      if (month < 1 || month > 12) return std::string(name);
      // In "1997-04-06" the month is at 5 and the day three further, at 8.
      return std::to_string(number_at(name, rest + 3)) + " " + full_month_names[month - 1] + " " +
             year;
    }
    default:
      return year;
  }
}
