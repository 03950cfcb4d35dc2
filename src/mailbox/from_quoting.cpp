/*
 * Recognises and adds the ">" quoting of "From " lines, and builds a separator line for mail
 * without one. Both quoting functions rest on quote_depth, where npos (no such line) differs from
 * 0 (a bare "From " line).
 */
#include "mailbox/from_quoting.h"

#include <algorithm>

#include "dates/clock.h"
#include "mailbox/line_source.h"

namespace {

// The number of ">" that `line` begins with when "From " follows them,
// else npos.
std::size_t quote_depth(std::string_view line) {
  std::size_t depth = line.find_first_not_of('>');
  if (depth == std::string_view::npos) return std::string_view::npos;
  return line.substr(depth).starts_with(separator_start) ? depth : std::string_view::npos;
}

// Whether `sender` can stand in a separator line as its address.
bool is_plain_address(std::string_view sender) {
  // The cast keeps bytes from 0x80 up, negative where char is signed, from counting as control
  // characters.
  return sender.find('@') != std::string_view::npos &&
         std::none_of(sender.begin(), sender.end(),
                      [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7f; });
}

}  // namespace

std::string delivery_separator(std::string_view sender) {
  std::string line(separator_start);
  line += is_plain_address(sender) ? sender : std::string_view("MAILER-DAEMON");
  line += ' ';
  line += separator_date_of_now();
  line += '\n';
  return line;
}

std::size_t quoting_length(std::string_view line, from_quoting style) {
  std::size_t depth = quote_depth(line);
  if (depth == std::string_view::npos || depth == 0) return 0;
  // Groups as (mboxrd or depth 1): ">>>From " gives 1 in mboxrd and 0 in mboxo.
  return style == from_quoting::mboxrd || depth == 1 ? 1 : 0;
}

void append_mboxrd_quoted(std::string& out, std::string_view text) {
  while (!text.empty()) {
    std::size_t newline = text.find('\n');
    // A last line without a newline is taken whole, so length is at least 1 and the loop ends.
    std::size_t length = newline == std::string_view::npos ? text.size() : newline + 1;
    std::string_view line = text.substr(0, length);
    if (quote_depth(line) != std::string_view::npos) out += '>';
    out += line;
    text.remove_prefix(length);
  }
}
