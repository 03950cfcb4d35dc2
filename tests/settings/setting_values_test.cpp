/*
 * Holds the readers of setting text to their limits with accepted and rejected samples. Language
 * tags and charset names get a yes or no, while a bounded number comes back as a value or as
 * nothing. The wording that reports a refused number is compared in full.
 */
#include "settings/setting_values.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

// A first part of two or three letters passes, one or seven letters fail; a later part may have
// eight characters, as 12345678, but not nine.
TEST(setting_values, LanguageTags) {
  const char* accepted[] = {"en", "de", "ast", "pt-BR", "zh-Hant-TW", "de-CH-1901", "en-a-12345678",
                            "EN"};
  const char* rejected[] = {"",   "e",      "english", "en_US",      "en-",  "-en",
                            "en--us", "en-123456789", "1en", "e\"n", "en us", "en-\xc3\xa9"};
  for (const char* text : accepted) EXPECT_TRUE(is_language_tag(text)) << text;
  for (const char* text : rejected) EXPECT_FALSE(is_language_tag(text)) << text;
}

TEST(setting_values, CharsetNames) {
  std::string longest(40, 'a');
  const char* accepted[] = {"iso-8859-1", "windows-1252", "UTF-8", "koi8-r", "x_mac.roman:1+",
                            longest.c_str()};
  std::string too_long(41, 'a');
  const char* rejected[] = {"", "utf 8", "x\"y", "a<b", "\xc3\xa9", too_long.c_str()};
  for (const char* text : accepted) EXPECT_TRUE(is_charset_name(text)) << text;
  for (const char* text : rejected) EXPECT_FALSE(is_charset_name(text)) << text;
}

TEST(setting_values, BoundedNumbersAndTheirReport) {
  struct {
    const char* text;
    int low, high;
    std::optional<int> value;
  } cases[] = {
      {"1", 0, 1, 1},        {" 2\r", 0, 2, 2},       {"\t0\n", 0, 1, 0},  {"007", 0, 9, 7},
      {"", 0, 1, {}},        {" ", 0, 1, {}},         {"yes", 0, 1, {}},   {"+1", 0, 1, {}},
      {"-0", 0, 1, {}},      {"1 1", 0, 1, {}},       {"2", 0, 1, {}},     {"4", 5, 9, {}},
      {"2147483647", 0, 2147483647, 2147483647},      {"2147483648", 0, 2147483647, {}},
      {"99999999999999999999", 0, 2147483647, {}},
  };
  // Both bounds are included and blanks around the digits are skipped, but a sign is refused even
  // in "-0", and 2147483648 gives nothing instead of wrapping.
  for (const auto& c : cases) EXPECT_EQ(read_bounded(c.text, c.low, c.high), c.value) << c.text;

  EXPECT_EQ(bounded_setting_message("theme", "2", 0, 1), "The theme setting 2 is not 0 or 1.");
  EXPECT_EQ(bounded_setting_message("raw", "yes", 0, 2), "The raw setting \"yes\" is not 0, 1 or 2.");
  EXPECT_EQ(bounded_setting_message("x", "", 0, 3), "The x setting \"\" is not 0, 1, 2 or 3.");
  // With a high bound of 4 the message gives a range, where up to 3 it lists the choices. A -1
  // stands unquoted like a plain number.
  EXPECT_EQ(bounded_setting_message("threads", "-1", 0, 4),
            "The threads setting -1 is not a number from 0 to 4.");
  EXPECT_EQ(bounded_setting_message("a", "1 x", 0, 2147483647),
            "The a setting \"1 x\" is not a number from 0 to 2147483647.");
}
