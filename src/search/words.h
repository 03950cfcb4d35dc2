// How text is cut into search words, the same way in corvane and in the
// search page's script (search_terms.js, which holds these tables as numbers).
//
// A word is a longest run of word characters after apostrophes (U+0027,
// U+2019) are taken out, so "don't" is the word "dont". Word characters are
// the code points in word_ranges: ASCII letters and digits, and the letters
// of other scripts, while punctuation, symbols, spaces, emoji and U+FFFD
// (which invalid UTF-8 becomes) break words. Each character is folded to
// lower case by fold_rules (ASCII, Latin-1, Latin Extended-A, Greek,
// Cyrillic); every other character stands as it is ("ß" stays "ß"). Words
// longer than max_word_length characters are not words (encoded data).
#ifndef CORVANE_SEARCH_WORDS_H
#define CORVANE_SEARCH_WORDS_H

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>

constexpr std::size_t max_word_length = 40;

// A range of code points, both ends included.
struct code_range {
  char32_t first;
  char32_t last;
};

// Folding: a code point c with first <= c <= last and (c - first) a
// multiple of `step` becomes c + shift.
struct fold_rule {
  char32_t first;
  char32_t last;
  int step;
  int shift;
};

// The word characters, ascending and apart.
std::span<const code_range> word_ranges();

// The fold rules; at most one applies to a code point.
std::span<const fold_rule> fold_rules();

// True for a character of words.
bool is_word_character(char32_t c);

// The lower-case form of `c`.
char32_t fold_character(char32_t c);

// Calls `word` for each word of `text` (any bytes), folded, in UTF-8, in
// order, repeats included. Example: "Don't STOP-me" -> "dont", "stop", "me".
void for_each_word(std::string_view text, const std::function<void(const std::string&)>& word);

#endif
