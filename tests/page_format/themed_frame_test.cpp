/*
 * Checks the one-line page description with its length bound, and the opening of a themed page up
 * to the skip link. Language, charset and mime come from the global settings, so the second test
 * sets them before its calls and resets them at the end.
 */
#include "page_format/themed_frame.h"

#include <gtest/gtest.h>

#include <string>

#include "settings/settings.h"

TEST(themed_frame, DescriptionsAreOneLineAndCutAtTheirBound) {
  // The lead has 9 bytes. Subtracting 2 more leaves room for the colon and space, subtracting 5
  // for the three dots as well, so one byte too many costs four x.
  std::string lead = "Ann wrote";
  struct {
    const char* label;
    std::string lead, text, expected;
  } cases[] = {
      {"lead only", "Ann wrote", "", "Ann wrote"},
      {"blanks and controls", "Ann\twrote", "  Hi\n\r\x01 all \x7f ", "Ann wrote: Hi all"},
      {"bound exactly", lead, std::string(max_description - lead.size() - 2, 'x'),
       lead + ": " + std::string(max_description - lead.size() - 2, 'x')},
      {"one over the bound", lead, std::string(max_description - lead.size() - 1, 'x'),
       lead + ": " + std::string(max_description - lead.size() - 5, 'x') + "..."},
      // "é" takes two bytes; the cut falls into the second of three.
      {"cut on a character", lead,
       std::string(max_description - lead.size() - 6, 'x') + "\xc3\xa9\xc3\xa9\xc3\xa9",
       lead + ": " + std::string(max_description - lead.size() - 6, 'x') + "..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::string description = page_description(c.lead, c.text);
    EXPECT_EQ(description, c.expected);
    // At most, not exactly: in the last row one byte is left before the dots, too little for a
    // two-byte character, so the result ends one byte short.
    EXPECT_LE(description.size(), max_description);
  }
}

TEST(themed_frame, StartNamesLanguageCharsetAndStylesheet) {
  reset_settings();
  settings.language = "pt-BR";
  std::string out;
  append_themed_start(out, {"utf-8", "t &amp; u", "a \"b\" <c>", "../", "<link rel=\"x\">\n",
                            "index", "list", "Skip"});
  EXPECT_EQ(out,
            "<!DOCTYPE html>\n<html lang=\"pt-BR\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
            "<title>t &amp; u</title>\n"
            "<meta name=\"description\" content=\"a &quot;b&quot; &lt;c&gt;\">\n"
            "<link rel=\"icon\" href=\"data:,\">\n<link rel=\"x\">\n<link rel=\"stylesheet\" href=\"../corvane.css\">\n</head>\n"
            "<body class=\"index\">\n<a class=\"skip\" href=\"#list\">Skip</a>\n");
  // The call appends, so the earlier page must be cleared first.
  out.clear();
  append_themed_start(out, {"", "t", "d", "", "", "article", "message", "Skip"});
  EXPECT_EQ(out.find("<meta charset"), std::string::npos);
  struct {
    int mime;
    const char* charset;
    // With mime set, utf-8 is declared whatever the charset; without it, NONE declares nothing.
    const char* declared;
  } charsets[] = {{1, "NONE", "utf-8"}, {1, "koi8-r", "utf-8"}, {0, "NONE", ""}, {0, "koi8-r", "koi8-r"}};
  for (const auto& c : charsets) {
    settings.mime = c.mime;
    settings.charset = c.charset;
    EXPECT_EQ(declared_charset(), c.declared) << c.mime << " " << c.charset;
  }
  reset_settings();
}
