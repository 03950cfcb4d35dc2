// The optional configuration file: lines that pair a key such as
// "cv_label" with a value after "=". Read after the environment and the
// command line, so a key found here wins over every other source.
#ifndef CORVANE_DRIVER_CONFIG_FILE_H
#define CORVANE_DRIVER_CONFIG_FILE_H

#include <optional>
#include <string>
#include <string_view>

// Reads the file named `configfile` and sets every setting whose key a line
// names (see config_value); a later line wins over an earlier one, and one
// line may set several settings. "NONE": no file. A name beginning with "~"
// stands for $HOME followed by the rest of the name; with HOME unset no file
// is read. A file that cannot be opened is ignored silently. When a name
// not beginning with "~" opens, "path: <name>\n" goes to standard output,
// whatever `progress` says. Lines whose first character is "#", and empty
// lines, are skipped; a line is read whole, up to a NUL byte if it has one.
// Ends the run through fatal_error when a text value is longer than
// max_setting_text.
void read_config_file(const std::string& configfile);

// The value that `line` gives for the configuration key `key`, or nullopt
// when the line does not count for it. The line counts when `key` occurs
// anywhere in it (case-sensitively) other than as the beginning of a
// longer key ("cv_dirmode" does not count for "cv_dir"), it holds "=", and
// something other than white space and double quotes follows its first "=".
// The value runs from there to the next double quote, newline or end of
// line; trailing blanks and a carriage return stay.
// Examples for key "cv_label":
//   "cv_label = \"My list\" # x" -> "My list"
//   "cv_label=My list  "         -> "My list  "
//   "title = cv_label"           -> "cv_label"
//   "cv_label = \"\""             -> nullopt
std::optional<std::string> config_value(std::string_view line, std::string_view key);

#endif
