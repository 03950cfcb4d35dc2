/*
 * Checks how UTF-8 text is decoded and how it is rewritten as XML text and as a quoted script
 * literal. The small helpers turn calls that step a position or append to a string into functions
 * returning a string, so a table row is one input and one exact output.
 */
#include "page_format/code_points.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string code_points(std::string_view text) {
  std::string out;
  // No increment here: read_code_point has to move the position forward itself, or the loop would
  // not end.
  for (std::size_t at = 0; at < text.size();) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%s%X", out.empty() ? "" : " ",
                  static_cast<unsigned>(read_code_point(text, at)));
    out += buffer;
  }
  return out;
}

std::string xml_text(std::string_view text) {
  std::string out;
  append_xml_text(out, text);
  return out;
}

std::string script_string(std::string_view text) {
  std::string out;
  append_script_string(out, text);
  return out;
}

}  // namespace

// A bad byte costs one FFFD and decoding resumes at the next byte, so C3 followed by a parenthesis
// gives FFFD 28.
TEST(CodePoints, DecodesValidSequencesAndReplacesEveryBadByte) {
  struct {
    const char* label;
    std::string text, points;
  } cases[] = {
      {"ascii", "aZ", "61 5A"},
      {"two to four bytes", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", "E9 20AC 1F600"},
      {"lone continuation", "\x80" "a", "FFFD 61"},
      {"cut sequence at the end", "\xe2\x82", "FFFD FFFD"},
      {"overlong slash", "\xc0\xaf", "FFFD FFFD"},
      {"surrogate", "\xed\xa0\x80", "FFFD FFFD FFFD"},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", "FFFD FFFD FFFD FFFD"},
      {"highest", "\xf4\x8f\xbf\xbf", "10FFFF"},
      {"lead without continuation", "\xc3(", "FFFD 28"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(code_points(c.text), c.points);
  }
}

// The explicit length 16 keeps the zero byte inside its row; a plain literal would stop there.
TEST(CodePoints, XmlTextEscapesMarkupAndDropsForbiddenCharacters) {
  struct {
    std::string text, xml;
  } cases[] = {
      {"a<b>&\"'", "a&lt;b&gt;&amp;&quot;&apos;"},
      {"]]>", "]]&gt;"},
      {std::string("nul\0bel\x07" "esc\x1b" "del\x7f", 16), "nulbelescdel\x7f"},
      {"tab\tnl\ncr\r", "tab\tnl\ncr\r"},
      {"\xef\xbf\xbe\xef\xbf\xbf" "x", "x"},
      {"bad\xff", "bad\xef\xbf\xbd"},
      {"\xc3\xa9", "\xc3\xa9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(xml_text(c.text), c.xml);
  }
}

// U+1F600 lies above FFFF and so takes two escapes, d83d and de00.
TEST(CodePoints, ScriptStringsAreAsciiAndCannotEndTheirScript) {
  struct {
    std::string text, literal;
  } cases[] = {
      {"plain text", "\"plain text\""},
      {"\"\\'", "\"\\u0022\\u005c\\u0027\""},
      {"</script><!--&", "\"\\u003c/script\\u003e\\u003c!--\\u0026\""},
      {"\n\x07\x7f", "\"\\u000a\\u0007\\u007f\""},
      {"\xe2\x80\xa8\xc3\xa9", "\"\\u2028\\u00e9\""},
      {"\xf0\x9f\x98\x80", "\"\\ud83d\\ude00\""},
      {"\xff", "\"\\ufffd\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(script_string(c.text), c.literal);
  }
}
