/*
 * Checks and reads the texts of settings, so that callers get either a usable value or a plain
 * refusal. The readers give nullopt for a text they do not accept and report nothing themselves;
 * bounded_setting_message words the complaint about a number out of range, and read_removal_items
 * hands back the item it stopped at. A remove text is cut into words first, and a word of digits
 * alone then goes through read_bounded like a numeric setting. No state is kept between calls.
 */
#include "settings/setting_values.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "settings/settings.h"

namespace {

constexpr std::size_t max_subtag = 8;
constexpr std::size_t max_charset_name = 40;

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The most values a message lists one by one; a wider range is shown as
// "a number from L to H".
constexpr long long max_listed_values = 4;

// Gives a view into the caller's characters, not a copy, so it lives only as long as they do.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

// True for an optional sign followed by digits alone.
bool is_plain_number(std::string_view text) {
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  if (text.empty()) return false;
  for (char c : text)
    if (!is_ascii_digit(c)) return false;
  return true;
}

std::string allowed_values(int low, int high) {
  // The difference is taken in long long because high - low could overflow int for a wide range. 0
  // to 3 differs by 3 and gives "0, 1, 2 or 3"; 0 to 4 differs by 4 and gives the span.
  if (static_cast<long long>(high) - low >= max_listed_values)
    return format_text("a number from %d to %d", low, high);
  std::string list;
  for (int value = low; value <= high; ++value) {
    if (value > low) list += value == high ? " or " : ", ";
    list += std::to_string(value);
  }
  return list;
}

}  // namespace

bool is_language_tag(std::string_view text) {
  std::size_t start = 0;
  bool first = true;
  while (true) {
    std::size_t end = text.find('-', start);
    // After a trailing "-", start equals text.size(), which substr accepts; the empty subtag it
    // gives is refused below.
    std::string_view subtag = text.substr(start, end == std::string_view::npos ? end : end - start);
    if (subtag.empty() || subtag.size() > max_subtag) return false;
    for (char c : subtag)
      if (!is_ascii_letter(c) && !(is_ascii_digit(c) && !first)) return false;
    if (first && subtag.size() > 3) return false;
    if (first && subtag.size() < 2) return false;
    if (end == std::string_view::npos) return true;
    start = end + 1;
    first = false;
  }
}

bool is_charset_name(std::string_view text) {
  if (text.empty() || text.size() > max_charset_name) return false;
  for (char c : text) {
    bool allowed = is_ascii_letter(c) || is_ascii_digit(c) || c == '-' || c == '_' || c == '.' ||
                   c == ':' || c == '+';
    if (!allowed) return false;
  }
  return true;
}

std::optional<int> read_bounded(std::string_view text, int low, int high) {
  std::string_view digits = trimmed(text);
  if (digits.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (char c : digits) {
    if (!is_ascii_digit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
    // Checked after every digit, so value is at most high before the next multiplication and a
    // digit string of any length cannot overflow 64 bits.
    if (value > high) return std::nullopt;
  }
  if (value < low) return std::nullopt;
  return static_cast<int>(value);
}

std::string bounded_setting_message(std::string_view name, std::string_view text, int low, int high) {
  // Built by appending: gcc 12 at -O3 takes the concatenation of a quote
  // and a string for an overlapping copy and warns.
  std::string shown;
  // A signed number such as "-1" is shown bare, though read_bounded takes no sign. The text is not
  // trimmed here, so "2 " is quoted.
  bool quoted = !is_plain_number(text);
  if (quoted) shown.push_back('"');
  shown.append(text);
  if (quoted) shown.push_back('"');
  return format_text("The %.*s setting %s is not %s.", static_cast<int>(name.size()), name.data(),
                     shown.c_str(), allowed_values(low, high).c_str());
}

std::optional<std::vector<date_source>> read_date_sources(std::string_view text) {
  static constexpr std::pair<std::string_view, date_source> names[] = {
      {"separator", date_source::separator},
      {"date", date_source::date},
      {"received", date_source::received},
  };
  std::string_view rest = trimmed(text);
  std::vector<date_source> sources;
  while (true) {
    std::size_t colon = rest.find(':');
    // Without a colon the count is npos and the name is all that remains. Blanks around an inner
    // colon stay in the name and match nothing; a source named twice is listed twice.
    std::string_view name = rest.substr(0, colon);
    const auto* found = std::find_if(std::begin(names), std::end(names),
                                     [name](const auto& entry) { return entry.first == name; });
    if (found == std::end(names)) return std::nullopt;
    sources.push_back(found->second);
    if (colon == std::string_view::npos) return sources;
    rest.remove_prefix(colon + 1);
  }
}

namespace {

bool separates_items(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ','; }

// The item of a remove text, or nullopt when it is neither a page number
// nor an id.
std::optional<removal_item> read_removal_item(std::string_view word) {
  constexpr std::int32_t highest_page = 2147483646;
  removal_item item;
  // Needs a word that is not empty, since front() is called below. "<12>" fails this digit test
  // and so becomes the id "12", not page 12.
  if (word.find_first_not_of("0123456789") == std::string_view::npos) {
    std::optional<int> number = read_bounded(word, 0, highest_page);
    if (!number) return std::nullopt;
    item.by_number = true;
    item.number = *number;
    return item;
  }
  // Only one pair is taken off: "<<a>>" leaves "<a>", which the next check refuses.
  if (word.front() == '<' && word.back() == '>' && word.size() >= 2)
    word = word.substr(1, word.size() - 2);
  if (word.empty() || word.find_first_of("<>") != std::string_view::npos) return std::nullopt;
  item.id = std::string(word);
  return item;
}

}  // namespace

std::optional<std::vector<removal_item>> read_removal_items(std::string_view text, std::string& bad) {
  std::vector<removal_item> items;
  std::size_t at = 0;
  while (at < text.size()) {
    if (separates_items(text[at])) {
      ++at;
      continue;
    }
    // text[at] is no separator here, so the word has at least one character and the loop moves
    // forward.
    std::size_t end = at;
    while (end < text.size() && !separates_items(text[end])) ++end;
    std::string_view word = text.substr(at, end - at);
    std::optional<removal_item> item = read_removal_item(word);
    if (!item) {
      bad = std::string(word);
      return std::nullopt;
    }
    items.push_back(std::move(*item));
    at = end;
  }
  return items;
}
