// The forms that the texts of some settings must have, checked once the
// settings are settled, so that a page never carries a value a browser
// cannot read (and none needs escaping where it stands).
#ifndef CORVANE_SETTINGS_SETTING_VALUES_H
#define CORVANE_SETTINGS_SETTING_VALUES_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// True for a language tag as pages name their language: subtags of ASCII
// letters and digits, one to eight each, joined by "-", the first one two
// or three letters. Examples: "en", "pt-BR", "zh-Hant-TW", "de-CH-1901"
// give true; "", "english", "en_US", "en-", "e\"n" give false.
bool is_language_tag(std::string_view text);

// True for the name of a character set: 1 to 40 ASCII letters, digits
// and "-", "_", ".", ":", "+". Examples: "iso-8859-1", "windows-1252",
// "UTF-8" give true; "", "utf 8", "x\"y" give false.
bool is_charset_name(std::string_view text);

// The number `text` gives for a setting of corvane's own that takes low to
// high, or nullopt. The text is decimal digits alone, with white space
// before and after allowed (a configuration line keeps its trailing
// blanks); no sign. Examples for 0 to 2: "1", " 2\r", "01" give 1, 2, 1;
// "", "yes", "+1", "3", "1x", "99999999999" give nullopt.
std::optional<int> read_bounded(std::string_view text, int low, int high);

// The report for a value outside such a setting's range, listing the values
// allowed: up to four as a list, more as a span. The value is shown as it
// stands when it is a number, else quoted. Examples:
//   ("theme", "2", 0, 1)    -> "The theme setting 2 is not 0 or 1."
//   ("raw", "yes", 0, 2)    -> "The raw setting \"yes\" is not 0, 1 or 2."
//   ("threads", "x", 0, 1024) -> "The threads setting \"x\" is not a number from 0 to 1024."
std::string bounded_setting_message(std::string_view name, std::string_view text, int low, int high);

// A source of a message's date: its separator line, its Date header, or
// its first Received header (the one the last server added).
enum class date_source { separator, date, received };

// The sources a datefields text names, in its order: names joined by ":",
// white space before and after the whole allowed. Examples:
// "date:separator" -> {date, separator}; "received" -> {received};
// "", "date:", "Date", "date,received" -> nullopt.
std::optional<std::vector<date_source>> read_date_sources(std::string_view text);

// One message a remove list names: a page number, or a Message-ID
// without its angle brackets.
struct removal_item {
  bool by_number = false;
  std::int32_t number = 0;
  std::string id;
};

// The messages a remove text names: items separated by blanks (spaces,
// tabs, line ends) or commas; digits alone are a page number, anything
// else a Message-ID, with or without one pair of angle brackets around
// it. Gives nullopt and sets `bad` to the first item that is neither (a
// bracket inside an id or alone, "<>", a number too big for a page).
// Examples: "12, <a@b> c@d" -> {12}, {"a@b"}, {"c@d"}; " , " -> {};
// "<a@b" -> nullopt with bad "<a@b".
std::optional<std::vector<removal_item>> read_removal_items(std::string_view text, std::string& bad);

#endif
