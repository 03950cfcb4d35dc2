// The record of the settings an archive was built with, "settings.state",
// which a normal run writes after its pages and an update run reads, so
// that a delivery writes its page as the archive's other pages are written.
//
// The file is text:
//   "corvane settings 1\n"
//   "<name> <value>\n"            per setting, in the order recorded
//   "end <settings> <checksum>\n" 16 hex digits of state_checksum of the
//                                 text before this line
// A name is lower-case letters; the value runs to the end of its line,
// with "\" written as "\\" and a newline as "\n".
#ifndef CORVANE_ARCHIVE_DIR_SETTINGS_STATE_H
#define CORVANE_ARCHIVE_DIR_SETTINGS_STATE_H

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

constexpr std::string_view settings_state_name = "settings.state";

// One recorded setting: its name and its value as text.
using recorded_setting = std::pair<std::string, std::string>;

// The text of a state file of that form whose first line is `first_line`
// (ending in a newline), and the values of such a text (nullopt when it is
// damaged or has another first line).
std::string named_lines_text(std::string_view first_line, const std::vector<recorded_setting>& values);
std::optional<std::vector<recorded_setting>> parse_named_lines(std::string_view first_line,
                                                                std::string_view text);

// The text of the record of `values`.
// REQUIRES: every name is one or more lower-case letters.
std::string settings_state_text(const std::vector<recorded_setting>& values);

// The settings the text records; nullopt when it is damaged or of another
// version.
std::optional<std::vector<recorded_setting>> parse_settings_state(std::string_view text);

// What reading the record of an archive found.
enum class settings_record { missing, damaged, read };

// Reads the record of `dir` into `values`.
settings_record load_settings_state(const std::string& dir, std::vector<recorded_setting>& values);

// Writes the record of `dir` whole in place of any earlier one.
void publish_settings_state(const std::string& dir, const std::vector<recorded_setting>& values);

#endif
