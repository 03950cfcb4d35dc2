/*
 * Lists the files of archive directories and compares two such directories byte for byte.
 * compare_trees takes the sorted names of both sides without the state files, reports names that
 * stand on one side only, then applies the substitutions to each shared expected file and lets
 * first_difference describe the first differing line. Its binary searches need the sorted order
 * that file_names provides.
 */
#include "e2e/archive_tree.h"

#include <algorithm>
#include <filesystem>

#include "support/temp_dir.h"
#include "archive_dir/settings_state.h"
#include "update/header_state.h"

bool is_article_page(const std::string& name) {
  // The first character that is not a digit must be the dot of ".html": in "0012.html" that is
  // index 4, or 9 - 5. The size test rules out a bare ".html".
  return name.size() > 5 && name.ends_with(".html") &&
         name.find_first_not_of("0123456789") == name.size() - 5;
}

std::vector<std::string> file_names(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code error;
  // With an error code, a directory that cannot be opened gives an empty range instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(dir, error))
    if (entry.is_regular_file(error)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> html_files_below(const std::string& dir) {
  std::vector<std::string> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir, error))
    if (entry.is_regular_file(error) && entry.path().extension() == ".html")
      files.push_back(std::filesystem::relative(entry.path(), dir).string());
  std::sort(files.begin(), files.end());
  return files;
}

std::string substitute(std::string text, const std::vector<text_substitution>& substitutions) {
  for (const auto& [from, to] : substitutions) {
    // An empty text is found at every position, so the loop below would never end.
    if (from.empty()) continue;
    // Goes on behind the inserted text, so a replacement that contains `from` is not replaced
    // again: "a" to "aa" turns "ab" into "aab".
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
  }
  return text;
}

namespace {

// The line that starts at `start`, its newline included; "(end of text)"
// past the end.
std::string shown_line(const std::string& text, std::size_t start) {
  if (start >= text.size()) return "(end of text)";
  std::size_t end = text.find('\n', start);
  // Takes the newline in, so a line that differs only by a missing newline shows it.
  end = end == std::string::npos ? text.size() : end + 1;
  std::string shown;
  for (std::size_t i = start; i < end; ++i) {
    switch (text[i]) {
      case '\b': shown += "\\b"; break;
      case '\t': shown += "\\t"; break;
      case '\r': shown += "\\r"; break;
      case '\n': shown += "\\n"; break;
      default: shown += text[i];
    }
  }
  return shown;
}

}  // namespace

std::string first_difference(const std::string& expected, const std::string& actual) {
  if (expected == actual) return "";
  // Texts agree up to `differ`, so the differing line starts at the same
  // offset in both.
  auto differ_at = std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end()).first;
  // If one text begins the other, this is the length of the shorter one.
  std::size_t differ = static_cast<std::size_t>(differ_at - expected.begin());
  // Starts one before the difference, because a newline at `differ` still belongs to the differing
  // line. At 0 the subtraction would wrap.
  std::size_t line_start = differ == 0 ? std::string::npos : expected.rfind('\n', differ - 1);
  line_start = line_start == std::string::npos ? 0 : line_start + 1;
  auto line_number = 1 + std::count(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(line_start), '\n');
  return "line " + std::to_string(line_number) + ":\n  expected: " + shown_line(expected, line_start) +
         "\n  actual:   " + shown_line(actual, line_start) + "\n";
}

namespace {

std::vector<std::string> compared_names(const std::string& dir) {
  std::vector<std::string> names = file_names(dir);
  std::erase(names, std::string(header_state_name));
  std::erase(names, std::string(settings_state_name));
  return names;
}

}  // namespace

std::string compare_trees(const std::string& expected_dir, const std::string& actual_dir,
                          const std::vector<text_substitution>& substitutions) {
  std::vector<std::string> expected_names = compared_names(expected_dir);
  std::vector<std::string> actual_names = compared_names(actual_dir);
  std::string report;
  for (const auto& name : expected_names)
    if (!std::binary_search(actual_names.begin(), actual_names.end(), name)) report += "missing file " + name + "\n";
  for (const auto& name : actual_names)
    if (!std::binary_search(expected_names.begin(), expected_names.end(), name)) report += "unexpected file " + name + "\n";
  for (const auto& name : expected_names) {
    // Already reported as missing above.
    if (!std::binary_search(actual_names.begin(), actual_names.end(), name)) continue;
    std::string expected = substitute(read_file(expected_dir + "/" + name), substitutions);
    std::string difference = first_difference(expected, read_file(actual_dir + "/" + name));
    if (!difference.empty()) report += name + " differs at " + difference;
  }
  return report;
}
