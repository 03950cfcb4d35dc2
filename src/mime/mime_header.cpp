/*
 * Matches header names through folded_equal alone, so the single-name and list tests cannot
 * disagree about letter case.
 */
#include "mime/mime_header.h"

#include "text/ascii_case.h"

bool is_header(std::string_view name, std::string_view wanted) { return folded_equal(name, wanted); }

bool is_wanted_header(std::string_view name, std::span<const std::string_view> wanted) {
  if (wanted.empty()) return true;
  for (std::string_view one : wanted)
    if (is_header(name, one)) return true;
  return false;
}
