#include "input/message_file.h"

#include <algorithm>
#include <optional>

#include "dates/clock.h"
#include "text/ascii_case.h"

namespace {

bool starts_with_name(std::string_view line, std::string_view name) {
  return line.size() > name.size() && line[name.size()] == ':' &&
         folded_equal(line.substr(0, name.size()), name);
}

// The value of the first header `name` (lower case) of the header block
// of `message`, without its continuation lines; nullopt when it has none.
std::optional<std::string_view> first_header(std::string_view message, std::string_view name) {
  while (!message.empty()) {
    std::size_t end = message.find('\n');
    std::string_view line = message.substr(0, end);
    if (line.empty() || line == "\r") break;  // the end of the header block
    if (starts_with_name(line, name)) return line.substr(name.size() + 1);
    if (end == std::string_view::npos) break;
    message.remove_prefix(end + 1);
  }
  return std::nullopt;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The address of a header value: in angle brackets, else the first word
// with an "@"; empty when there is none or it holds a blank.
std::string_view address_in(std::string_view value) {
  std::size_t open = value.find('<');
  std::size_t close = open == std::string_view::npos ? open : value.find('>', open);
  if (close != std::string_view::npos) {
    std::string_view inside = value.substr(open + 1, close - open - 1);
    for (char c : inside)
      if (is_blank(c)) return {};
    return inside;
  }
  std::size_t at = value.find('@');
  if (at == std::string_view::npos) return {};
  std::size_t start = at;
  while (start > 0 && !is_blank(value[start - 1])) --start;
  std::size_t end = at;
  while (end < value.size() && !is_blank(value[end])) ++end;
  return value.substr(start, end - start);
}

// Whether `line` is one a mailbox quotes: "From " behind nothing or, for
// mboxrd, behind any number of ">".
bool needs_quoting(std::string_view line, bool mboxrd) {
  if (mboxrd) line.remove_prefix(std::min(line.find_first_not_of('>'), line.size()));
  return line.starts_with("From ");
}

}  // namespace

std::string envelope_sender(std::string_view message) {
  for (std::string_view name : {"return-path", "from"}) {
    std::optional<std::string_view> value = first_header(message, name);
    if (!value) continue;
    std::string_view address = address_in(*value);
    if (!address.empty()) return std::string(address);
  }
  return "MAILER-DAEMON";
}

std::string made_separator(std::string_view message, std::int64_t time, std::string_view line_end) {
  return "From " + envelope_sender(message) + " " + separator_date_of(time) + std::string(line_end);
}

std::string as_mailbox_message(std::string_view message, std::int64_t time, bool mboxrd) {
  std::size_t first_end = message.find('\n');
  std::string_view line_end =
      first_end != std::string_view::npos && first_end > 0 && message[first_end - 1] == '\r' ? "\r\n"
                                                                                             : "\n";
  std::string out;
  out.reserve(message.size() + 100);
  bool first = true;
  if (!message.starts_with("From ")) {
    out += made_separator(message, time, line_end);
    first = false;
  }
  while (!message.empty()) {
    std::size_t end = message.find('\n');
    std::size_t length = end == std::string_view::npos ? message.size() : end + 1;
    std::string_view line = message.substr(0, length);
    if (!first && needs_quoting(line, mboxrd)) out += '>';
    first = false;
    out += line;
    if (end == std::string_view::npos) out += line_end;
    message.remove_prefix(length);
  }
  out += line_end;
  return out;
}
