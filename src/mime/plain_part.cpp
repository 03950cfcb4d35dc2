/*
 * Checks a part's headers against a short list of accepted forms and gives up with nullopt at the
 * first thing outside it. plain_part_charset walks the scanned headers and hands a Content-Type
 * value to plain_type_charset, which consumes it from the front and has parameter_value strip and
 * check each value. No state outlives a call.
 */
#include "mime/plain_part.h"

#include <vector>

#include "mime/header_scan.h"
#include "mime/mime_header.h"

namespace {

constexpr std::string_view plain_type = "text/plain";
// plain_type_charset relies on "charset" standing at index 0.
constexpr std::string_view known_parameters[] = {"charset", "format", "delsp"};

bool is_value_byte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == '.' || c == ':' || c == '+';
}

bool is_plain_value(std::string_view value) {
  if (value.empty()) return false;
  for (char c : value)
    if (!is_value_byte(c)) return false;
  return true;
}

// The parameter value `text` (name=value or name="value") stands for, or
// nullopt when it is written in any other way.
std::optional<std::string_view> parameter_value(std::string_view text) {
  // A lone quote is too short to strip and fails the byte check; "\"\"" strips to nothing and is
  // refused as empty.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  if (!is_plain_value(text)) return std::nullopt;
  return text;
}

// The charset of a Content-Type value that reads as plain text, "" when it
// names none.
std::optional<std::string> plain_type_charset(std::string_view value) {
  if (value.size() < plain_type.size() || !is_header(value.substr(0, plain_type.size()), plain_type))
    return std::nullopt;
  value.remove_prefix(plain_type.size());
  std::string charset;
  bool seen[std::size(known_parameters)] = {};
  while (!value.empty()) {
    // Also refuses a longer subtype that passed the prefix test, such as "text/plainx", and blanks
    // before the semicolon.
    if (value.front() != ';') return std::nullopt;
    value.remove_prefix(1);
    std::size_t start = value.find_first_not_of(" \t");
    // A trailing ";" with no parameter after it is refused.
    if (start == std::string_view::npos) return std::nullopt;
    value.remove_prefix(start);
    std::size_t end = value.find(';');
    std::string_view parameter = value.substr(0, end);
    // The next ";" stays in front for the check at the top of the loop. One inside quotes splits
    // the value too, leaving an unmatched quote that parameter_value refuses.
    value.remove_prefix(end == std::string_view::npos ? value.size() : end);
    std::size_t equals = parameter.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    std::string_view name = parameter.substr(0, equals);
    std::optional<std::string_view> given = parameter_value(parameter.substr(equals + 1));
    if (!given) return std::nullopt;
    std::size_t known = 0;
    while (known < std::size(known_parameters) && !is_header(name, known_parameters[known])) ++known;
    if (known == std::size(known_parameters) || seen[known]) return std::nullopt;
    seen[known] = true;
    if (known == 0) charset = std::string(*given);
  }
  return charset;
}

bool is_plain_encoding(std::string_view value) { return is_header(value, "7bit") || is_header(value, "8bit"); }

}  // namespace

std::optional<std::string> plain_part_charset(std::string_view part_text) {
  std::optional<std::vector<mime_header>> headers = scan_header_block(part_text, {});
  if (!headers) return std::nullopt;
  std::string charset;
  bool typed = false;
  bool encoded = false;
  for (const mime_header& header : *headers) {
    // A second Content-Type fails this test and falls through to the final refusal, so two headers
    // never compete.
    if (is_header(header.name, "Content-Type") && !typed) {
      std::optional<std::string> read = plain_type_charset(header.value);
      if (!read) return std::nullopt;
      charset = std::move(*read);
      typed = true;
    } else if (is_header(header.name, "Content-Transfer-Encoding") && !encoded) {
      if (!is_plain_encoding(header.value)) return std::nullopt;
      encoded = true;
    } else {
      return std::nullopt;
    }
  }
  // Empty both without a Content-Type and with one that names no charset.
  return charset;
}
