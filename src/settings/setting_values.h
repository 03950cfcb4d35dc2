// The forms that the texts of some settings must have, checked once the
// settings are settled, so that a page never carries a value a browser
// cannot read (and none needs escaping where it stands).
#ifndef CORVANE_SETTINGS_SETTING_VALUES_H
#define CORVANE_SETTINGS_SETTING_VALUES_H

#include <string_view>

// True for a language tag as pages name their language: subtags of ASCII
// letters and digits, one to eight each, joined by "-", the first one two
// or three letters. Examples: "en", "pt-BR", "zh-Hant-TW", "de-CH-1901"
// give true; "", "english", "en_US", "en-", "e\"n" give false.
bool is_language_tag(std::string_view text);

// True for the name of a character set: 1 to 40 ASCII letters, digits
// and "-", "_", ".", ":", "+". Examples: "iso-8859-1", "windows-1252",
// "UTF-8" give true; "", "utf 8", "x\"y" give false.
bool is_charset_name(std::string_view text);

#endif
