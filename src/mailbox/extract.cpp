#include "mailbox/extract.h"

#include <algorithm>
#include <cstddef>

#include "dates/clock.h"
#include "dates/date_conversion.h"
#include "text/ascii_case.h"
#include "store/store.h"

namespace {

using size_type = std::string_view::size_type;
constexpr size_type none = std::string_view::npos;

// Where a separator date's time should hold its second colon, and how much
// of the date is kept before the zone name is added.
constexpr size_type seconds_colon_position = 16;
constexpr size_type max_separator_date_part = 80;
// A reference taken from angle brackets, and one guessed from a subject.
constexpr size_type max_bracket_reference = 80;
constexpr size_type max_subject_reference = 1000;
// The subject without its reply prefixes.
constexpr size_type max_stripped_subject = 100;

// The white space of isspace() in the C locale.
bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != none;
}

size_type skip_space(std::string_view text, size_type at) {
  while (at < text.size() && is_space(text[at])) ++at;
  return at;
}

// The position right after the line's first colon; the start of the line
// when it has none.
size_type after_colon(std::string_view line) {
  size_type colon = line.find(':');
  return colon == none ? 0 : colon + 1;
}

// The text from `at` up to the newline or the end.
std::string_view rest_of_line(std::string_view text, size_type at) {
  text = text.substr(std::min(at, text.size()));
  return text.substr(0, text.find('\n'));
}

// Whether `c` is one of the few characters of `stops`.
bool is_stop(char c, std::string_view stops) {
  for (char stop : stops)
    if (c == stop) return true;
  return false;
}

// Takes characters from `at` until one of `stops`, the end of the text or
// `limit` characters taken. `stopped_at` is the position where taking ended.
std::string take_until(std::string_view text, size_type at, std::string_view stops,
                       size_type limit, size_type& stopped_at) {
  at = std::min(at, text.size());
  size_type last = at + std::min(limit, text.size() - at);
  size_type end = at;
  while (end < last && !is_stop(text[end], stops)) ++end;
  stopped_at = end;
  return std::string(text.substr(at, end - at));
}

std::string take_until(std::string_view text, size_type at, std::string_view stops,
                       size_type limit) {
  size_type stopped_at;
  return take_until(text, at, stops, limit, stopped_at);
}

// Takes the text after the first "<" up to ">", the newline or the end,
// leaving out every backslash; at most `limit` characters are kept.
std::string bracketed_without_backslashes(std::string_view line, size_type limit) {
  size_type at = line.find('<') + 1;
  size_type end = std::min({line.find('>', at), line.find('\n', at), line.size()});
  std::string result;
  while (at < end && result.size() < limit) {
    size_type piece_end = std::min(line.find('\\', at), end);
    result.append(line.substr(at, std::min(piece_end - at, limit - result.size())));
    at = piece_end + 1;
  }
  return result;
}

// Takes a text that ends before a character of `stops`; when taking ended
// at `drop_before` (normally the blank in front of a bracket or a word), the
// last character taken goes.
std::string take_dropping_last(std::string_view text, size_type at, std::string_view stops,
                               std::string_view drop_before, size_type limit) {
  size_type stopped_at;
  std::string result = take_until(text, at, stops, limit, stopped_at);
  if (stopped_at < text.size() && drop_before.find(text[stopped_at]) != none && !result.empty())
    result.pop_back();
  return result;
}

void trim_end(std::string& text) {
  while (!text.empty() && is_space(text.back())) text.pop_back();
}

// The start of the separator date: the first day name of the week's order
// that occurs in the line (an earlier day of the week wins over an earlier
// position).
size_type separator_date_start(std::string_view line) {
  for (const char* day : day_names) {
    size_type at = line.find(day);
    if (at != none) return at;
  }
  return none;
}

void fill_email(std::string_view line, std::string& email) {
  size_type at_sign = line.find('@');
  if (at_sign != none) {
    size_type start = line.find_last_of(" <", at_sign);
    if (start == none) {
      // A header name followed directly by the address: start after the colon.
      size_type colon = line.find(':');
      start = (colon != none && colon < at_sign) ? colon + 1 : 0;
    } else {
      ++start;
    }
    email = take_until(line, start, "> \n", max_email);
  } else if (contains(line, "(")) {
    email = take_until(line, skip_space(line, after_colon(line)), "( \n", max_email);
  } else {
    email = "(no email)";
  }
}

void fill_name(std::string_view line, const std::string& email, std::string& name) {
  size_type start;
  if (contains(line, "<")) {
    start = after_colon(line);
    while (start < line.size() && (is_space(line[start]) || line[start] == '"')) ++start;
  } else if (size_type paren = line.find('('); paren != none) {
    start = paren + 1;
  } else {
    name = email == "(no email)" ? "(no name)" : email;
    return;
  }
  name = take_dropping_last(line, start, "<\"()\n", "<(", max_name);
}

}  // namespace

std::string extract_date(std::string_view line) {
  size_type start = after_colon(line);
  if (rest_of_line(line, start).size() < 2) return "(no date)";
  start = skip_space(line, start + 1);
  return std::string(rest_of_line(line, start).substr(0, max_date));
}

std::string extract_from_line_date(std::string_view line) {
  size_type start = separator_date_start(line);
  if (start == none) return {};
  std::string date(rest_of_line(line, start).substr(0, max_separator_date_part));
  if (date.size() >= seconds_colon_position &&
      (date.size() == seconds_colon_position || date[seconds_colon_position] != ':')) {
    date.resize(seconds_colon_position);
    date += ":00 ";
    date += clock_state.current_year;
  }
  date += ' ';
  date += clock_state.zone_name;
  if (date.size() > max_fromdate) date.resize(max_fromdate);
  return date;
}

void extract_sender(std::string_view line, std::string& name, std::string& email) {
  fill_email(line, email);
  fill_name(line, email, name);
}

namespace {

std::string message_id_cut_at(std::string_view line, size_type limit) {
  if (contains(line, "<")) return bracketed_without_backslashes(line, limit);
  std::string_view value = line.substr(after_colon(line));
  size_type first = 0;
  while (first < value.size() && is_space(value[first])) ++first;
  size_type last = value.size();
  while (last > first && is_space(value[last - 1])) --last;
  return std::string(value.substr(first, std::min(last - first, limit)));
}

}  // namespace

std::string extract_message_id(std::string_view line) { return message_id_cut_at(line, max_msgid); }

std::string extract_whole_message_id(std::string_view line) {
  return message_id_cut_at(line, std::string_view::npos);
}

namespace {

std::string subject_cut_at(std::string_view line, size_type limit) {
  size_type start = after_colon(line);
  if (start < line.size()) ++start;  // normally the blank after the header name
  std::string subject(rest_of_line(line, skip_space(line, start)).substr(0, limit));
  trim_end(subject);
  if (subject.empty() || folded_equal(subject, "Re:")) return "(no subject)";
  return subject;
}

}  // namespace

std::string extract_subject(std::string_view line) { return subject_cut_at(line, max_subject); }

std::string extract_whole_subject(std::string_view line) {
  return subject_cut_at(line, std::string_view::npos);
}

std::string extract_reply_reference(std::string_view line) {
  if (size_type dated = line.find("dated: "); dated != none)
    return take_until(line, dated + 7, ".\n", max_inreplyto);
  if (contains(line, "<")) return bracketed_without_backslashes(line, max_bracket_reference);
  if (size_type sage = line.find("sage of "); sage != none) {
    size_type start = sage + 8;
    if (start < line.size() && line[start] == '"') ++start;
    return take_dropping_last(line, start, ".\nf", "f", max_inreplyto);
  }
  return {};
}

std::string strip_reply_prefix(std::string_view subject) {
  std::string result(subject);
  while (contains(result, "Re:") || contains(result, "re:")) {
    size_type prefix = result.find("Re:");
    if (prefix == none) prefix = result.find("re:");
    size_type start = skip_space(result, prefix + 3);
    std::string rest = result.substr(start, max_stripped_subject);
    trim_end(rest);
    result = std::move(rest);
  }
  return result;
}

void reply_reference_from_subject(std::string& reference, std::string_view subject) {
  if (!contains(subject, "Re: ") && !contains(subject, "re: ")) return;
  size_type start = after_colon(subject);
  if (start < subject.size()) ++start;
  if (start < subject.size() && subject[start] == ' ') ++start;
  reference = std::string(rest_of_line(subject, start).substr(0, max_subject_reference));
}
