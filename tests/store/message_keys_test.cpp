/*
 * Pins the helpers behind the store's message keys with fixed inputs and results: the bucket hash,
 * the cut of a date to its key, and the character count.
 */
#include <gtest/gtest.h>

#include <string>

#include "store/store.h"

namespace {

// "abc" comes to 96354, which is 954 * 101, and so shares bucket 0 with the empty text. Changing
// the width or the sign of the arithmetic moves the commented cases to other buckets.
TEST(hash_key, gives_the_documented_buckets) {
  struct {
    std::string text;
    int bucket;
  } cases[] = {
      {"", 0},
      {"0", 48},
      {"10", 52},
      {"abc", 0},
      {"Hello", 46},
      {"Sun, 12 Jan 1997 10:23:45", 49},
      {"\xff", 67},  // a signed byte: 53 if it were taken as 255
      {std::string(1, '\0'), 0},
      {"\x80", 41},
      {"zzzzzzzzzz", 91},         // wraps at 32 bits: 75 with 64
      {"\xc3\xa9t\xc3\xa9", 15},  // negative bytes after wrapping: 26 with 64
  };
  for (const auto& c : cases) EXPECT_EQ(hash_key(c.text), c.bucket) << c.text;
}

// The last colon decides, whatever the text is: "a:b:cde" loses its final letter though it is no
// date.
TEST(date_key, keeps_two_characters_after_the_last_colon) {
  struct {
    std::string text;
    std::string key;
  } cases[] = {
      {"Sun, 12 Jan 1997 10:23:45 -0500", "Sun, 12 Jan 1997 10:23:45"},
      {"Sun, 12 Jan 1997 10:23 PST", "Sun, 12 Jan 1997 10:23"},
      {"Sun, 12 Jan 1997 10:23:45\"", "Sun, 12 Jan 1997 10:23:45"},
      {"10:2", "10:2"},    // one character after the colon: whole
      {"10:", "10:"},      // none: whole
      {"10:23", "10:23"},  // exactly two: unchanged
      {"10:234", "10:23"},
      {"(no date)", "(no date)"},
      {"no colon at all", "no colon at all"},
      {"", ""},
      {":", ":"},
      {"a:b:cde", "a:b:cd"},
  };
  for (const auto& c : cases) EXPECT_EQ(date_key(c.text), c.key) << c.text;
}

TEST(count_char, counts_every_occurrence) {
  EXPECT_EQ(count_char("", ':'), 0u);
  EXPECT_EQ(count_char("10:23:45", ':'), 2u);
  EXPECT_EQ(count_char(":::", ':'), 3u);
  // The explicit length keeps the text from ending at its embedded zero byte.
  EXPECT_EQ(count_char(std::string("a\0a", 3), '\0'), 1u);
}

}  // namespace
