// Letter case as every part of the program sees it (header names, the
// orders and indexes, MIME words): only the ASCII letters A to
// Z have a case, each folding to its small letter; every other byte (digits,
// signs, the bytes of UTF-8 sequences) is its own fold. Texts folded so are
// compared bytewise, bytes unsigned.
#ifndef CORVANE_TEXT_ASCII_CASE_H
#define CORVANE_TEXT_ASCII_CASE_H

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

// `c` with an ASCII capital made small, as an unsigned byte.
// Example: 'Q' -> 'q', '[' -> '[', '\xc3' -> 0xc3.
constexpr unsigned char fold_ascii(char c) {
  auto u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

// `text` with its ASCII capitals made small. Example: "Text/HTML" -> "text/html".
inline std::string folded(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(fold_ascii(c));
  return out;
}

// True when `a` and `b` are equal apart from the case of ASCII letters.
// Example: ("Re: Kiln", "re: kILN") -> true; ("\xc3\x89", "\xc3\xa9") -> false.
inline bool folded_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (fold_ascii(a[i]) != fold_ascii(b[i])) return false;
  return true;
}

// True when `a` sorts before `b` once both are folded: bytewise, a text
// before every longer text it begins. Example: ("apple", "Banana") -> true.
inline bool folded_less(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return fold_ascii(x) < fold_ascii(y); });
}

#endif
