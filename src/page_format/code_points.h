// Reading mail text, which may hold any bytes, as Unicode code points, and
// writing it back out for XML and for script files.
#ifndef CORVANE_PAGE_FORMAT_CODE_POINTS_H
#define CORVANE_PAGE_FORMAT_CODE_POINTS_H

#include <cstddef>
#include <string>
#include <string_view>

// The code point that stands in for a byte that does not begin a valid
// UTF-8 sequence.
constexpr char32_t replacement_character = 0xFFFD;

// Decodes the code point at `at` and moves `at` past it. A byte that does
// not begin a well-formed UTF-8 sequence (overlong forms, surrogates and
// values beyond U+10FFFF included) gives replacement_character and moves
// `at` by one byte. Example: "\xc3\xa9" -> U+00E9, at + 2; "\xff" -> U+FFFD.
// REQUIRES: at < text.size().
char32_t read_code_point(std::string_view text, std::size_t& at);

// Appends `c` to `out` in UTF-8.
void append_utf8(std::string& out, char32_t c);

// Appends `text` as XML character data or attribute text: invalid UTF-8
// as U+FFFD, "&", "<", ">", "\"" and "'" as entities, and every character
// that XML 1.0 does not allow (C0 controls other than tab, newline and
// carriage return; U+FFFE and U+FFFF) left out. Example: "a<\x07b" -> "a&lt;b".
void append_xml_text(std::string& out, std::string_view text);

// Appends `text` as a double-quoted JavaScript (and JSON) string literal
// written in ASCII only: every character outside printable ASCII, and
// "\"", "\\", "<", ">", "&", "'" as \uXXXX escapes (two for a character
// beyond U+FFFF), invalid UTF-8 as \ufffd. So the literal can stand in a
// script file or an HTML page without ending either.
// Example: "a\"<\xc3\xa9" -> "\"a\\u0022\\u003c\\u00e9\"".
void append_script_string(std::string& out, std::string_view text);

#endif
