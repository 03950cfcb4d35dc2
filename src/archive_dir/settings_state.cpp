/*
 * Writes and reads small text files of named values, each closed by a line with the number of
 * values and a checksum. The general pair of functions takes the first line as a parameter, and
 * the settings functions call it with their own. Reading is all or nothing: one bad line, escape
 * or checksum rejects the text. Publishing hands the finished text to publish_file, while loading
 * reports whether the file was missing, damaged or read.
 */
#include "archive_dir/settings_state.h"

#include <cinttypes>
#include <cstdio>

#include "archive_dir/file_checksum.h"
#include "archive_dir/files.h"
#include "archive_dir/output_file.h"

namespace {

constexpr std::string_view settings_first_line = "corvane settings 1\n";

std::string checksum_line(std::size_t count, std::string_view text) {
  char line[64];
  std::snprintf(line, sizeof line, "end %zu %016" PRIx64 "\n", count, state_checksum(text));
  return line;
}

// A raw newline would end the value's line early. The backslash is doubled so that a value holding
// a backslash followed by "n" does not read back as a newline.
std::string escaped(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

std::optional<std::string> unescaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '\\') {
      out += text[at];
      continue;
    }
    // A backslash as the last character has nothing to escape, so the text is refused.
    if (++at == text.size()) return std::nullopt;
    if (text[at] == '\\')
      out += '\\';
    else if (text[at] == 'n')
      out += '\n';
    else
      return std::nullopt;
  }
  return out;
}

bool is_name(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name)
    if (c < 'a' || c > 'z') return false;
  return true;
}

}  // namespace

std::string named_lines_text(std::string_view first_line, const std::vector<recorded_setting>& values) {
  std::string text(first_line);
  for (const auto& [name, value] : values) text += name + " " + escaped(value) + "\n";
  // The checksum covers the first line and every value line, but not the closing line itself.
  return text + checksum_line(values.size(), text);
}

std::optional<std::vector<recorded_setting>> parse_named_lines(std::string_view first_line,
                                                                std::string_view text) {
  if (!text.starts_with(first_line) || !text.ends_with('\n')) return std::nullopt;
  // The search starts before the final newline and so finds the one that ends the line before the
  // trailer. With no such newline, npos + 1 wraps to 0, which the check after the loop rejects.
  std::size_t trailer = text.rfind('\n', text.size() - 2) + 1;
  std::string_view body = text.substr(0, trailer);
  std::vector<recorded_setting> values;
  for (std::size_t at = first_line.size(); at < body.size();) {
    // The body ends with a newline whenever the loop runs, so this search always succeeds.
    std::size_t end = body.find('\n', at);
    std::string_view line = body.substr(at, end - at);
    at = end + 1;
    // Only the first blank separates, so a value may hold blanks or be empty.
    std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos || !is_name(line.substr(0, blank))) return std::nullopt;
    std::optional<std::string> value = unescaped(line.substr(blank + 1));
    if (!value) return std::nullopt;
    values.emplace_back(std::string(line.substr(0, blank)), std::move(*value));
  }
  // Building the expected trailer again and comparing it whole checks the word, the count, the
  // checksum and its spelling at once.
  if (trailer < first_line.size() || text.substr(trailer) != checksum_line(values.size(), body))
    return std::nullopt;
  return values;
}

std::string settings_state_text(const std::vector<recorded_setting>& values) {
  return named_lines_text(settings_first_line, values);
}

std::optional<std::vector<recorded_setting>> parse_settings_state(std::string_view text) {
  return parse_named_lines(settings_first_line, text);
}

settings_record load_settings_state(const std::string& dir, std::vector<recorded_setting>& values) {
  std::string path = path_in_dir(dir, std::string(settings_state_name));
  if (!is_regular_file(path)) return settings_record::missing;
  std::optional<std::string> text = read_whole_file(path);
  std::optional<std::vector<recorded_setting>> parsed;
  if (text) parsed = parse_settings_state(*text);
  // A file that is there but cannot be read counts as damaged, not missing; `values` is left
  // untouched in both cases.
  if (!parsed) return settings_record::damaged;
  values = std::move(*parsed);
  return settings_record::read;
}

void publish_settings_state(const std::string& dir, const std::vector<recorded_setting>& values) {
  publish_file(path_in_dir(dir, std::string(settings_state_name)), settings_state_text(values));
}
