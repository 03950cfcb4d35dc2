/*
 * Tells from a single header line whether it refuses archiving. The line is split at its first
 * colon, the name is compared with the two headers that count, and the trimmed value is then
 * tested, as a whole for one header and word by word for the other.
 */
#include "mailbox/archive_consent.h"

#include "text/ascii_case.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

// Sets `value` to the trimmed value of `line` when it is a header named
// `name` (any case); false when it is not.
bool header_value(std::string_view line, std::string_view name, std::string_view& value) {
  std::size_t colon = line.find(':');
  if (colon == std::string_view::npos || !folded_equal(line.substr(0, colon), name))
    return false;
  value = trimmed(line.substr(colon + 1));
  return true;
}

bool has_word(std::string_view list, std::string_view word) {
  while (!list.empty()) {
    std::size_t end = list.find_first_of(" \t,");
    // Two separators in a row give an empty part that matches nothing: "a, b" is tried as "a", ""
    // and "b".
    if (folded_equal(list.substr(0, end), word)) return true;
    if (end == std::string_view::npos) break;
    list.remove_prefix(end + 1);
  }
  return false;
}

}  // namespace

bool refuses_archiving(std::string_view line) {
  std::string_view value;
  if (header_value(line, "x-no-archive", value)) return folded_equal(value, "yes");
  if (header_value(line, "restrict", value)) return has_word(value, "no-external-archive");
  return false;
}
