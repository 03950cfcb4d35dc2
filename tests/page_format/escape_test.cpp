#include "page_format/escape.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// The escaping done one character at a time, as the reader of a page
// expects it.
std::string escaped_by_hand(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '&') out += "&amp;";
    else out += c;
  }
  return out;
}

TEST(escape_html, ThreeCharactersOnly) {
  EXPECT_EQ(escape_html(""), "");
  EXPECT_EQ(escape_html("<a href=\"x\">&amp;'</a>"), "&lt;a href=\"x\"&gt;&amp;amp;'&lt;/a&gt;");
  EXPECT_EQ(escape_html(std::string("\0<\xff>", 4)), std::string("\0&lt;\xff&gt;", 10));
}

// Texts of every length up to several sixteen-byte groups, the three
// characters at every place, among bytes that differ from them in one bit.
TEST(escape_html, AgreesWithEscapingByHand) {
  std::mt19937 random(7);
  const std::string alphabet = std::string("<>&=.?|$\x80\xbc\xbe\xa6 aZ\n\0", 16);
  for (int round = 0; round < 20000; ++round) {
    std::string text(random() % 72, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    ASSERT_EQ(escape_html(text), escaped_by_hand(text)) << text;
    std::string out = "kept";
    append_escaped_html(out, text);
    ASSERT_EQ(out, "kept" + escaped_by_hand(text));
  }
}

}  // namespace
