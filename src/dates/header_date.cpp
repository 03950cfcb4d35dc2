/*
 * Cuts a header date into words at blanks, commas and comments, and sorts each word by its shape:
 * time, numeric offset, name or plain number. The readers share one date_parts, in which the first
 * day, month, year and offset found stay, so the order of the words matters little. When all words
 * are read, header_date_to_seconds builds a wall-clock number and, if a zone was seen, moves it to
 * UTC and from there to local time.
 */
#include "dates/header_date.h"

#include <cstdint>
#include <ctime>
#include <optional>

#include "text/ascii_case.h"

namespace {

constexpr std::int64_t seconds_per_hour = 3600;
constexpr std::int64_t seconds_per_day = 86400;
constexpr int max_day = 31;
constexpr int max_hour = 23;
constexpr int max_minute = 59;
constexpr int max_second = 60;  // a leap second
constexpr int two_digit_pivot = 50;  // "49" is 2049, "50" is 1950

struct zone_name {
  std::string_view name;
  int hours;
};
constexpr zone_name zone_names[] = {
    {"UT", 0},   {"UTC", 0},  {"GMT", 0},  {"Z", 0},    {"EST", -5}, {"EDT", -4},
    {"CST", -6}, {"CDT", -5}, {"MST", -7}, {"MDT", -6}, {"PST", -8}, {"PDT", -7},
};

struct date_parts {
  // -1 marks a year not yet seen, because 0 can itself be read, from "0000".
  std::int64_t year = -1;
  int month = 0;  // 1-12; 0: none seen
  int day = 0;
  int hour = 0, minute = 0, second = 0;
  // Empty is not the same as 0: without an offset the time is kept as local, with 0 it is
  // converted from UTC.
  std::optional<std::int64_t> offset;  // seconds east of UTC
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The number of the digits `text` is made of, or -1 when it is not all
// digits (or too long to be a date's part).
std::int64_t digits_value(std::string_view text) {
  constexpr std::size_t max_digits = 9;
  if (text.empty() || text.size() > max_digits) return -1;
  std::int64_t value = 0;
  for (char c : text) {
    if (!is_digit(c)) return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// "08:05:09" or "08:05"; false when it is neither.
bool read_time(std::string_view word, date_parts& parts) {
  std::int64_t values[3] = {0, 0, 0};
  std::size_t count = 0;
  while (count < 3) {
    std::size_t colon = word.find(':');
    values[count++] = digits_value(word.substr(0, colon));
    if (values[count - 1] < 0) return false;
    // Without a further colon the value just read was the rest of the word, so "08:05" stops here
    // with count 2 and seconds 0.
    if (colon == std::string_view::npos) break;
    word.remove_prefix(colon + 1);
    if (count == 3) return false;
  }
  if (count < 2 || values[0] > max_hour || values[1] > max_minute || values[2] > max_second)
    return false;
  parts.hour = static_cast<int>(values[0]);
  parts.minute = static_cast<int>(values[1]);
  parts.second = static_cast<int>(values[2]);
  return true;
}

void read_letters(std::string_view word, date_parts& parts) {
  // Three letters decide, so "June" matches "Jun". A day name such as "Tue" matches neither table
  // and changes nothing.
  for (int m = 0; m < 12; ++m)
    if (parts.month == 0 && word.size() >= 3 && folded_equal(word.substr(0, 3), month_names[m])) {
      parts.month = m + 1;
      return;
    }
  for (const zone_name& zone : zone_names)
    if (folded_equal(word, zone.name) && !parts.offset) parts.offset = zone.hours * seconds_per_hour;
}

void read_number(std::string_view word, date_parts& parts) {
  std::int64_t value = digits_value(word);
  if (value < 0) return;
  // In "4 Mar 03" the 4 becomes the day; 03 then finds the day taken and falls through to the
  // year, 2003.
  if (parts.day == 0 && word.size() <= 2 && value >= 1 && value <= max_day) {
    parts.day = static_cast<int>(value);
  } else if (parts.year < 0) {
    if (word.size() <= 2) value += value < two_digit_pivot ? 2000 : 1900;
    else if (word.size() == 3) value += 1900;
    parts.year = value;
  }
}

// `word` must not be empty, since its first character is read; the caller's loop skips separators
// first.
void read_word(std::string_view word, date_parts& parts) {
  if ((word[0] == '+' || word[0] == '-') && word.size() == 5 && digits_value(word.substr(1)) >= 0) {
    std::int64_t hhmm = digits_value(word.substr(1));
    // "+0130" gives 1 * 3600 + 30 * 60 = 5400.
    std::int64_t offset = (hhmm / 100) * seconds_per_hour + (hhmm % 100) * 60;
    if (!parts.offset) parts.offset = word[0] == '-' ? -offset : offset;
  } else if (word.find(':') != std::string_view::npos) {
    read_time(word, parts);
  } else if (is_letter(word[0])) {
    read_letters(word, parts);
  } else {
    read_number(word, parts);
  }
}

// The local wall-clock date number of a moment given in UTC wall-clock.
date_number local_of_utc(date_number utc) {
  // Date numbers run one day ahead of the Unix clock: 86400 is time 0.
  std::time_t moment = static_cast<std::time_t>(utc - seconds_per_day);
  std::tm local{};
  if (localtime_r(&moment, &local) == nullptr) return utc;
  return make_date_number(local.tm_year + std::int64_t{1900}, local.tm_mon + 1, local.tm_mday,
                          local.tm_hour, local.tm_min, local.tm_sec);
}

}  // namespace

date_number header_date_to_seconds(std::string_view text) {
  constexpr std::int64_t max_year = 9999;
  date_parts parts;
  int depth = 0;  // inside a comment in parentheses
  std::size_t at = 0;
  while (at < text.size()) {
    char c = text[at];
    // Depth is counted so that nested comments end at their own ")"; an unclosed "(" swallows the
    // rest of the text.
    if (c == '(') ++depth;
    if (c == ')' && depth > 0) --depth;
    if (depth > 0 || c == ')' || c == ' ' || c == '\t' || c == ',' || c == '\n' || c == '\r') {
      ++at;
      continue;
    }
    // "(" ends a word too, so "+0100(CET)" still yields "+0100".
    std::size_t end = text.find_first_of(" \t,\r\n(", at);
    if (end == std::string_view::npos) end = text.size();
    read_word(text.substr(at, end - at), parts);
    at = end;
  }
  if (parts.day == 0 || parts.month == 0 || parts.year < 0 || parts.year > max_year) return 0;
  date_number wall =
      make_date_number(parts.year, parts.month, parts.day, parts.hour, parts.minute, parts.second);
  if (!parts.offset) return wall;
  // East is positive, hence the subtraction: 01:00 +0100 on 1 January 1970 is 90000 - 3600 =
  // 86400.
  return local_of_utc(wall - *parts.offset);
}

// The result points into the caller's text and lives no longer than that.
std::string_view received_date_text(std::string_view header) {
  std::size_t semicolon = header.rfind(';');
  return semicolon == std::string_view::npos ? std::string_view() : header.substr(semicolon + 1);
}
