/*
 * Matches header names singly or against a list, folding only ASCII letters, so the locale never
 * affects a match.
 */
#include "mime/mime_header.h"

namespace {

char lower_case(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool is_header(std::string_view name, std::string_view wanted) {
  // Equal lengths keep wanted[at] in range below, and "To" from matching a longer "Topic".
  if (name.size() != wanted.size()) return false;
  for (std::size_t at = 0; at < name.size(); ++at)
    if (lower_case(name[at]) != lower_case(wanted[at])) return false;
  return true;
}

bool is_wanted_header(std::string_view name, std::span<const std::string_view> wanted) {
  if (wanted.empty()) return true;
  for (std::string_view one : wanted)
    if (is_header(name, one)) return true;
  return false;
}
