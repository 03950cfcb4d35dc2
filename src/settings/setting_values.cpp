/*
 * Checks the form of setting texts by fixed ASCII rules, independent of the locale. No list of
 * known names is consulted, so a well-formed but unknown tag or charset passes.
 */
#include "settings/setting_values.h"

#include <cstddef>

namespace {

constexpr std::size_t max_subtag = 8;
constexpr std::size_t max_charset_name = 40;

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool is_language_tag(std::string_view text) {
  std::size_t start = 0;
  bool first = true;
  while (true) {
    std::size_t end = text.find('-', start);
    std::string_view subtag = text.substr(start, end == std::string_view::npos ? end : end - start);
    // After a trailing "-", start equals the text's size and substr gives an empty view, so "en-"
    // fails here, as do "" and "en--US".
    if (subtag.empty() || subtag.size() > max_subtag) return false;
    // Digits count only from the second subtag on.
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
