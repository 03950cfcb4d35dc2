#include "raw/mailbox_form.h"

#include <array>
#include <cstdio>
#include <optional>
#include <vector>

#include "dates/date_conversion.h"
#include "mailbox/from_quoting.h"

namespace {

// The words of a separator line after "From " are looked at this far: the
// sender, a weekday, month, day, time, two zone words and a year.
constexpr std::size_t max_words = 12;

// Two-digit years from this one on are of the 1900s.
constexpr int first_two_digit_year_of_1900s = 70;

struct separator_date {
  int weekday = -1;  // 0 Sunday to 6, -1 when the line names none
  int month = 0;     // 1 to 12
  int day = 0;
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  int year = 0;
};

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::vector<std::string_view> words_of(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (words.size() < max_words) {
    while (at < text.size() && is_blank(text[at])) ++at;
    if (at == text.size()) break;
    std::size_t end = at;
    while (end < text.size() && !is_blank(text[end])) ++end;
    words.push_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

// The number `word` is when it is 1 to `most` digits, else -1.
int number_of(std::string_view word, std::size_t most) {
  if (word.empty() || word.size() > most) return -1;
  int value = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The index in `names` of the name `word` is (its first three letters), or -1.
int name_index(std::string_view word, const char* const* names, int count) {
  if (word.size() != 3) return -1;
  for (int k = 0; k < count; ++k)
    if (word.substr(0, 3) == std::string_view(names[k], 3)) return k;
  return -1;
}

// "hh:mm" or "hh:mm:ss".
bool read_time(std::string_view word, separator_date& date) {
  std::size_t first = word.find(':');
  if (first == std::string_view::npos) return false;
  std::size_t second = word.find(':', first + 1);
  date.hours = number_of(word.substr(0, first), 2);
  date.minutes = number_of(word.substr(first + 1, second == std::string_view::npos ? std::string_view::npos
                                                                                   : second - first - 1),
                           2);
  date.seconds = second == std::string_view::npos ? 0 : number_of(word.substr(second + 1), 2);
  return date.hours >= 0 && date.hours < 24 && date.minutes >= 0 && date.minutes < 60 &&
         date.seconds >= 0 && date.seconds < 61;
}

std::optional<separator_date> read_date(const std::vector<std::string_view>& words) {
  separator_date date;
  for (std::size_t k = 1; k + 2 < words.size(); ++k) {
    int month = name_index(words[k], month_names, 12);
    if (month < 0) continue;
    if (k > 1) date.weekday = name_index(words[k - 1], day_names, 7);
    date.month = month + 1;
    date.day = number_of(words[k + 1], 2);
    if (date.day < 1 || date.day > 31 || !read_time(words[k + 2], date)) return std::nullopt;
    // The year follows the time, after a zone or two.
    for (std::size_t y = k + 3; y < words.size() && y <= k + 5; ++y) {
      int year = number_of(words[y], 4);
      if (words[y].size() == 2 && year >= 0)
        year += year >= first_two_digit_year_of_1900s ? 1900 : 2000;
      else if (words[y].size() != 4)
        continue;
      date.year = year;
      if (date.weekday < 0) date.weekday = day_of_week(date.month, date.day, year);
      return date;
    }
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::string mailbox_separator(std::string_view stored) {
  if (stored.starts_with("From ")) stored.remove_prefix(5);
  while (!stored.empty() && (stored.back() == '\n' || stored.back() == '\r')) stored.remove_suffix(1);
  std::vector<std::string_view> words = words_of(stored);
  std::string line = "From ";
  line += !words.empty() && words[0].find('@') != std::string_view::npos ? words[0] : unknown_sender;
  line += ' ';
  std::optional<separator_date> date = read_date(words);
  if (!date) {
    line += unknown_date;
  } else {
    // asctime's form; day_names carry their blank.
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%s%s %2d %02d:%02d:%02d %04d", day_names[date->weekday],
                  month_names[date->month - 1], date->day, date->hours, date->minutes, date->seconds,
                  date->year);
    line += text.data();
  }
  line += '\n';
  return line;
}

void append_mailbox_text(std::string& out, std::string_view text) {
  if (text.find('\r') == std::string_view::npos) {
    append_mboxrd_quoted(out, text);
    return;
  }
  std::string lf;
  lf.reserve(text.size());
  for (std::size_t k = 0; k < text.size(); ++k)
    if (text[k] != '\r' || k + 1 == text.size() || text[k + 1] != '\n') lf += text[k];
  append_mboxrd_quoted(out, lf);
}
