// UTF-8 text for pages: conversion from the charsets of mail, repair of
// invalid bytes, cuts on character boundaries and control characters.
//
// Every function here gives valid UTF-8 whatever bytes it is given, except
// cut_utf8 and blank_controls, which keep valid input valid.
#ifndef CORVANE_MIME_UTF8_TEXT_H
#define CORVANE_MIME_UTF8_TEXT_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// U+FFFD, which stands for every byte that is not valid text.
constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

// The UTF-8 byte-order mark. Pages and indexes of modern mail begin with
// it: a browser then reads them as UTF-8 whatever comes after, however long
// the header comments are, and the archive reader steps over it.
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// True when `text` is valid UTF-8 without NUL characters.
bool is_valid_utf8(std::string_view text);

// `text` with every byte that begins no valid UTF-8 sequence, and every NUL,
// replaced by U+FFFD. Example: "a\xFFb" -> "a\uFFFDb".
std::string valid_utf8(std::string_view text);

// `bytes`, written in `charset`, as UTF-8; a byte not valid in the charset
// becomes U+FFFD. A charset that is empty or "us-ascii" counts as
// undeclared: the bytes are read as UTF-8 when they are valid UTF-8, else
// as windows-1252. In a charset unknown to iconv only ASCII is read; every
// other byte becomes U+FFFD. Names are matched without regard to case.
std::string convert_to_utf8(std::string_view bytes, std::string_view charset);

// `bytes`, written in `charset`, as UTF-8 when every byte is valid in the
// charset and the text holds no NUL; nullopt otherwise, and for a charset
// that is empty or unknown to iconv. Names are matched without regard to
// case. Example: ("caf\xE9", "iso-8859-1") -> "caf\u00e9";
// ("caf\xE9", "utf-8") -> nullopt.
std::optional<std::string> convert_exactly(std::string_view bytes, std::string_view charset);

// The longest start of valid UTF-8 `text` of at most `max_bytes` bytes that
// ends on a character boundary. Example: cut_utf8("caf\u00e9", 4) -> "caf".
std::string_view cut_utf8(std::string_view text, std::size_t max_bytes);

// `text` with every control character (C0, DEL, C1), line and paragraph
// separator and bidirectional control (U+200E/F, U+202A-U+202E,
// U+2066-U+2069) replaced by one blank. REQUIRES: `text` is valid UTF-8.
std::string blank_controls(std::string_view text);

#endif
