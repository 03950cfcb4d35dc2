/*
 * Keeps the separator lines in text files where a line's place alone tells whose it is, so an
 * unknown line is written as an empty one and never left out. A full run builds the files from the
 * store. A change to one message reads its file whole, cuts it with lines_of, joins it again
 * around the new line and publishes it. separator_reader keeps what it has read, so changes must
 * come before the first question to a reader.
 */
#include "raw/separator_files.h"

#include <optional>

#include "archive_dir/files.h"
#include "archive_dir/output_file.h"
#include "archive_dir/page_names.h"
#include "store/store.h"

namespace {

constexpr std::string_view name_start = "separators-";
constexpr std::string_view name_end = ".txt";

std::string file_name_of(std::int32_t file) {
  return std::string(thread_folder) + "/" + std::string(name_start) + std::to_string(file) + std::string(name_end);
}

// The lines of `text`, each with its line end.
std::vector<std::string_view> lines_of(std::string_view text) {
  // The lines are views into the caller's text, which must outlive them. A last piece without a
  // newline is a line too; empty text gives none.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t newline = text.find('\n');
    std::size_t length = newline == std::string_view::npos ? text.size() : newline + 1;
    lines.push_back(text.substr(0, length));
    text.remove_prefix(length);
  }
  return lines;
}

}  // namespace

bool publish_whole_file(const std::string& path, std::string_view text) {
  publish_file(path, text);
  return true;
}

std::string separator_file_name(std::int32_t n) { return file_name_of(n / separators_per_file); }

bool is_separator_file_name(std::string_view name) {
  if (!name.starts_with(name_start) || !name.ends_with(name_end)) return false;
  // The prefix ends in "-", which the suffix does not hold, so the two cannot overlap in `name`
  // and this length cannot wrap below zero.
  std::string_view digits = name.substr(name_start.size(), name.size() - name_start.size() - name_end.size());
  return !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
}

bool write_separator_files(const std::string& dir, std::int32_t last, std::set<std::string>& written,
                           const raw_file_writer& write) {
  for (std::int32_t start = 0; start <= last; start += separators_per_file) {
    std::string text;
    for (std::int32_t n = start; n <= last && n < start + separators_per_file; ++n) {
      const raw_message* raw = fetch_raw_message(n);
      text += raw != nullptr ? raw->separator : "\n";
    }
    std::string name = separator_file_name(start);
    if (!write(path_in_dir(dir, name), text)) return false;
    written.insert(name);
  }
  return true;
}

void set_separator(const std::string& dir, std::int32_t n, std::string_view separator) {
  std::string path = path_in_dir(dir, separator_file_name(n));
  std::string old_text = read_whole_file(path).value_or("");
  std::vector<std::string_view> lines = lines_of(old_text);
  std::size_t place = static_cast<std::size_t>(n % separators_per_file);
  std::string text;
  for (std::size_t i = 0; i < place; ++i) text += i < lines.size() && lines[i].ends_with('\n') ? lines[i] : "\n";
  text += separator;
  publish_file(path, text);
}

void forget_separator(const std::string& dir, std::int32_t n) {
  std::string path = path_in_dir(dir, separator_file_name(n));
  std::optional<std::string> old_text = read_whole_file(path);
  if (!old_text) return;
  std::vector<std::string_view> lines = lines_of(*old_text);
  std::size_t place = static_cast<std::size_t>(n % separators_per_file);
  if (place >= lines.size() || lines[place] == "\n") return;
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += i == place ? std::string_view("\n") : lines[i];
  publish_file(path, text);
}

std::string_view separator_reader::separator(std::int32_t n) {
  if (n < 0) return {};
  std::int32_t file = n / separators_per_file;
  auto found = lines_.find(file);
  if (found == lines_.end()) {
    // The text is stored before it is cut, since the views point into it, and a std::map leaves
    // its strings in place as others are added. A missing file is remembered as empty text.
    files_[file] = read_whole_file(path_in_dir(dir_, file_name_of(file))).value_or("");
    found = lines_.emplace(file, lines_of(files_[file])).first;
  }
  std::size_t place = static_cast<std::size_t>(n % separators_per_file);
  if (place >= found->second.size()) return {};
  std::string_view line = found->second[place];
  // A line without its newline may be cut short, so it counts as not known.
  return line == "\n" || !line.ends_with('\n') ? std::string_view{} : line;
}
