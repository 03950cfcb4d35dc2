/*
 * Converts the record of removed messages to and from text and keeps it in the archive folder. The
 * line format, escaping and closing checksum come from the named-lines functions shared with the
 * settings record; this code adds the two kinds of line, "id" and "sum". Loading tells an absent
 * record, which is empty, from a damaged one, which ends the run.
 */
#include "archive_dir/removal_state.h"

#include <charconv>
#include <cinttypes>
#include <cstdio>

#include "archive_dir/files.h"
#include "archive_dir/output_file.h"
#include "archive_dir/settings_state.h"
#include "settings/settings.h"

namespace {

constexpr std::string_view first_line = "corvane removed 1\n";
constexpr std::size_t checksum_digits = 16;

std::optional<std::uint64_t> read_hex(std::string_view text) {
  std::uint64_t value = 0;
  // The full width is required, since from_chars alone would also take a shorter number.
  if (text.size() != checksum_digits) return std::nullopt;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  // The end is compared too, because from_chars stops without an error at the first character that
  // is no hex digit.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::string removal_state_text(const removal_record& record) {
  // Both sets iterate in ascending order, so equal records give identical text.
  std::vector<recorded_setting> lines;
  for (const std::string& id : record.ids) lines.emplace_back("id", id);
  for (std::uint64_t sum : record.checksums) {
    char hex[24];
    std::snprintf(hex, sizeof hex, "%016" PRIx64, sum);
    lines.emplace_back("sum", hex);
  }
  return named_lines_text(first_line, lines);
}

std::optional<removal_record> parse_removal_state(std::string_view text) {
  std::optional<std::vector<recorded_setting>> lines = parse_named_lines(first_line, text);
  if (!lines) return std::nullopt;
  removal_record record;
  for (const auto& [kind, value] : *lines) {
    // An "id" line with an empty value falls through to the last branch and makes the whole text
    // damaged.
    if (kind == "id" && !value.empty()) {
      record.ids.insert(value);
    } else if (kind == "sum") {
      std::optional<std::uint64_t> sum = read_hex(value);
      if (!sum) return std::nullopt;
      record.checksums.insert(*sum);
    } else {
      return std::nullopt;
    }
  }
  return record;
}

removal_record load_removal_state(const std::string& dir) {
  std::string path = path_in_dir(dir, std::string(removal_state_name));
  if (!is_regular_file(path)) return {};
  std::optional<std::string> text = read_whole_file(path);
  std::optional<removal_record> record;
  if (text) record = parse_removal_state(*text);
  // Reached with no record both when the file could not be read and when its text did not parse.
  // The dereference below relies on fatal_error not returning.
  if (!record)
    fatal_error(format_text("The record of removed messages of archive \"%s\" (removed.state) is "
                            "damaged; restore it, or delete it and remove the messages again.",
                            dir.c_str()));
  return *record;
}

void publish_removal_state(const std::string& dir, const removal_record& record) {
  publish_file(path_in_dir(dir, std::string(removal_state_name)), removal_state_text(record));
}
