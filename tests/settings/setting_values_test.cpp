/*
 * Checks two validators of setting values against lists of accepted and rejected texts, each
 * printed when its check fails.
 */
#include "settings/setting_values.h"

#include <gtest/gtest.h>

#include <string>

TEST(setting_values, LanguageTags) {
  const char* accepted[] = {"en", "de", "ast", "pt-BR", "zh-Hant-TW", "de-CH-1901", "en-a-12345678",
                            "EN"};
  // The limits are tested from both sides: a later part of eight characters passes and one of nine
  // fails, and "ast" passes as the first part where "e" and "english" fail.
  const char* rejected[] = {"",   "e",      "english", "en_US",      "en-",  "-en",
                            "en--us", "en-123456789", "1en", "e\"n", "en us", "en-\xc3\xa9"};
  for (const char* text : accepted) EXPECT_TRUE(is_language_tag(text)) << text;
  for (const char* text : rejected) EXPECT_FALSE(is_language_tag(text)) << text;
}

TEST(setting_values, CharsetNames) {
  // The arrays hold pointers into these strings, which therefore have to outlive the loops below.
  // 40 characters pass, 41 do not.
  std::string longest(40, 'a');
  const char* accepted[] = {"iso-8859-1", "windows-1252", "UTF-8", "koi8-r", "x_mac.roman:1+",
                            longest.c_str()};
  std::string too_long(41, 'a');
  const char* rejected[] = {"", "utf 8", "x\"y", "a<b", "\xc3\xa9", too_long.c_str()};
  for (const char* text : accepted) EXPECT_TRUE(is_charset_name(text)) << text;
  for (const char* text : rejected) EXPECT_FALSE(is_charset_name(text)) << text;
}
