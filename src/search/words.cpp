/*
 * Cuts text into lower-case search words with two constant tables, one of character ranges and one
 * of fold rules. for_each_word walks the bytes once, handles ASCII inline, and sends other code
 * points through is_word_character and fold_character. No state is kept between calls.
 */
#include "search/words.h"

#include <algorithm>

#include "page_format/code_points.h"

namespace {

// Must stay ascending without overlaps, because is_word_character does a binary search in it.
constexpr code_range word_table[] = {
    {0x30, 0x39},       {0x41, 0x5A},       {0x61, 0x7A},       {0xAA, 0xAA},
    {0xB5, 0xB5},       {0xBA, 0xBA},       {0xC0, 0xD6},       {0xD8, 0xF6},
    {0xF8, 0x1FFF},     {0x2C00, 0x2DFF},   {0x2E80, 0x2FFF},   {0x3040, 0xFE2F},
    {0xFE70, 0xFEFE},   {0xFF10, 0xFF19},   {0xFF21, 0xFF3A},   {0xFF41, 0xFF5A},
    {0xFF66, 0xFFEF},   {0x10000, 0x1EFFF}, {0x20000, 0x3FFFF},
};

// Step 2 suits alternating upper and lower case: 0x100 becomes 0x101, while 0x101 is at an odd
// distance and stays.
constexpr fold_rule fold_table[] = {
    {0x41, 0x5A, 1, 32},    {0xC0, 0xD6, 1, 32},     {0xD8, 0xDE, 1, 32},
    {0x100, 0x12F, 2, 1},   {0x132, 0x137, 2, 1},    {0x139, 0x148, 2, 1},
    {0x14A, 0x177, 2, 1},   {0x178, 0x178, 1, -121}, {0x179, 0x17E, 2, 1},
    {0x391, 0x3A1, 1, 32},  {0x3A3, 0x3AB, 1, 32},   {0x3C2, 0x3C2, 1, 1},
    {0x400, 0x40F, 1, 80},  {0x410, 0x42F, 1, 32},
};

constexpr char32_t apostrophe = 0x27;
constexpr char32_t right_single_quote = 0x2019;

}  // namespace

std::span<const code_range> word_ranges() { return word_table; }

std::span<const fold_rule> fold_rules() { return fold_table; }

bool is_word_character(char32_t c) {
  // Finds the first range starting beyond c, so only the one before it can hold c. For 0x5B that
  // is 0x41 to 0x5A, which ends too early: false.
  auto after = std::upper_bound(std::begin(word_table), std::end(word_table), c,
                                [](char32_t value, const code_range& r) { return value < r.first; });
  return after != std::begin(word_table) && c <= (after - 1)->last;
}

char32_t fold_character(char32_t c) {
  for (const fold_rule& rule : fold_table) {
    if (c >= rule.first && c <= rule.last && (c - rule.first) % rule.step == 0)
      return static_cast<char32_t>(static_cast<int>(c) + rule.shift);
  }
  return c;
}

void for_each_word(std::string_view text, const std::function<void(const std::string&)>& word) {
  std::string current;
  std::size_t length = 0;
  auto finish = [&] {
    // The length counts characters, not bytes, and an overlong run is dropped whole rather than
    // cut.
    if (length > 0 && length <= max_word_length) word(current);
    current.clear();
    length = 0;
  };
  for (std::size_t at = 0; at < text.size();) {
    // ASCII, most of most mail, takes the short way: the same tables' answer
    // without a search through them.
    auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
      ++at;
      if (byte == apostrophe) continue;
      bool lower = byte >= 'a' && byte <= 'z', upper = byte >= 'A' && byte <= 'Z';
      if (!lower && !upper && !(byte >= '0' && byte <= '9')) {
        finish();
        continue;
      }
      current += static_cast<char>(upper ? byte + ('a' - 'A') : byte);
      ++length;
      continue;
    }
    char32_t c = read_code_point(text, at);
    if (c == apostrophe || c == right_single_quote) continue;
    if (!is_word_character(c)) {
      finish();
      continue;
    }
    append_utf8(current, fold_character(c));
    ++length;
  }
  // A word that runs to the end of the text has no break after it to report it.
  finish();
}
