#include "text/ascii_case.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ascii_case, folds_only_capitals_a_to_z) {
  struct {
    char in;
    unsigned char out;
  } cases[] = {
      {'@', '@'}, {'A', 'a'},     {'M', 'm'},     {'Z', 'z'},     {'[', '['},
      {'`', '`'}, {'a', 'a'},     {'z', 'z'},     {'{', '{'},     {'0', '0'},
      {'\0', 0},  {'\x7f', 0x7f}, {'\xc3', 0xc3}, {'\xc9', 0xc9}, {'\xff', 0xff},
  };
  for (const auto& c : cases) EXPECT_EQ(fold_ascii(c.in), c.out) << static_cast<int>(c.in);
}

// Each pair once: `less` says a < b and `greater` b < a once folded;
// neither means equal apart from case.
TEST(ascii_case, compares_folded_texts_bytewise) {
  using namespace std::string_literals;
  struct {
    std::string a, b;
    bool equal, less, greater;
  } cases[] = {
      {"", "", true, false, false},
      {"Re: Kiln", "re: kILN", true, false, false},
      {"AZ", "az", true, false, false},
      {"abc", "abd", false, true, false},
      {"ABC", "abd", false, true, false},
      {"abc", "ABD", false, true, false},
      {"ab", "abc", false, true, false},  // a text before the longer text it begins
      {"", "a", false, true, false},
      {"Zebra", "apple", false, false, true},
      {"[", "Z", false, true, false},                // '[' follows 'Z' but comes before 'z'
      {"@", "a", false, true, false},                // '@' comes before 'A' and stays
      {"_", "a", false, true, false},                // signs between the cases stay where they are
      {"\xc3\x89", "\xc3\xa9", false, true, false},  // UTF-8 letters keep their case
      {"z", "\xc3\xa9", false, true, false},         // bytes compare unsigned
      {"a\0b"s, "A\0B"s, true, false, false},
      {"a\0"s, "a", false, false, true},  // NUL bytes count
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a + " | " + c.b);
    EXPECT_EQ(folded_equal(c.a, c.b), c.equal);
    EXPECT_EQ(folded_equal(c.b, c.a), c.equal);
    EXPECT_EQ(folded_less(c.a, c.b), c.less);
    EXPECT_EQ(folded_less(c.b, c.a), c.greater);
  }
}

}  // namespace
