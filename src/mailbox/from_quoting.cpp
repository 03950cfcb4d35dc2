/*
 * Removing and adding quotes share one test, which looks for "From " behind a run of ">"; only
 * removing depends on the style.
 */
#include "mailbox/from_quoting.h"

#include "mailbox/line_source.h"

namespace {

// The number of ">" that `line` begins with when "From " follows them,
// else npos.
std::size_t quote_depth(std::string_view line) {
  std::size_t depth = line.find_first_not_of('>');
  if (depth == std::string_view::npos) return std::string_view::npos;
  return line.substr(depth).starts_with(separator_start) ? depth : std::string_view::npos;
}

}  // namespace

std::size_t quoting_length(std::string_view line, from_quoting style) {
  std::size_t depth = quote_depth(line);
  if (depth == std::string_view::npos || depth == 0) return 0;
  // At depth 2 mboxo gives 0: it quotes only bare "From " lines, so both ">" belong to the
  // message.
  return style == from_quoting::mboxrd || depth == 1 ? 1 : 0;
}

void append_mboxrd_quoted(std::string& out, std::string_view text) {
  while (!text.empty()) {
    std::size_t newline = text.find('\n');
    std::size_t length = newline == std::string_view::npos ? text.size() : newline + 1;
    std::string_view line = text.substr(0, length);
    // Depth 0, a bare "From " line, needs quoting too, hence the test against npos.
    if (quote_depth(line) != std::string_view::npos) out += '>';
    out += line;
    text.remove_prefix(length);
  }
}
