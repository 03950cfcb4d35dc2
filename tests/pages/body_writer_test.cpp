/*
 * Compares the complete output of write_body with literal pages for combinations of showhtml,
 * showheaders and the theme. Lines go through make_body, or through make_piece_body where a test
 * has to say which pieces begin a line, and the result is matched byte for byte, including the
 * start and end comments around it. The settings are global, so they have to be set before each
 * call of write_body. The last tests check the two line helpers alone.
 */
#include "pages/body_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "pages/page_fixture.h"
#include "settings/settings.h"

namespace {

class body_writer_test : public testing::Test {
 protected:
  void SetUp() override {
    // Settings and store outlive a single test, so both are put back before each one.
    reset_settings();
    reset_store();
  }

  // Sets both switches on each call, so that calls in a loop do not depend on the row before. The
  // theme is left as it is, which lets a test turn it on first.
  std::string render(const std::vector<std::string_view>& lines, int showhtml, int showheaders) {
    settings.showhtml = showhtml;
    settings.showheaders = showheaders;
    std::string out;
    write_body(out, make_body(lines), "id@x.org", "Hi");
    return out;
  }
};

const std::string start = "<hr>\n<!-- body=\"start\" -->\n";
const std::string end = "<!-- body=\"end\" -->\n<hr>\n";

// The kept header lines, the blank that ends them, an opening blank line,
// text, a quoted line, an HTML passage, a URL, a signature and an emptied
// trailing line.
const std::vector<std::string_view> fixture = {
    "Date: Mon, 6 Jan 1997 10:00:00 +0000\n",
    "From: Ann <ann@x.org>\n",
    "\n",
    "\n",
    "Hi all,\n",
    "> quoted & said\n",
    "<html>\n",
    "<b onclick=\"x()\">bold</b><script>x()</script>\n",
    "</html>\n",
    "see http://a.org/.\n",
    "-- \n",
    "Ann\n",
    "",
};

// The angle brackets around the address are escaped and stay outside the link; only the address
// itself is linked.
const std::string from_line = "From: Ann &lt;<a href=\"mailto:ann@x.org\">ann@x.org</a>&gt;";
// The <html> line leaves the first newline, the content line its own, and the </html> line the
// last. The onclick attribute and the script element are gone.
const std::string passage = "\n<b>bold</b>\n\n";
// The full stop that ends the sentence is not part of the URL.
const std::string url_line = "see <a href=\"http://a.org/\">http://a.org/</a>.";

}  // namespace

TEST_F(body_writer_test, RendersTheFourCombinations) {
  // With showhtml, text lines end in <br> and only headers and signature stand in a pre block.
  // Without it everything is one pre block, closed before the HTML passage and opened again after
  // it. When headers are hidden, the blank line that ends them and the opening blank line go as
  // well, so "Hi all," comes first. The emptied last line adds nothing.
  struct {
    int showhtml;
    int showheaders;
    std::string expected;
  } cases[] = {
      {1, 1,
       start + "<pre>\nDate: Mon, 6 Jan 1997 10:00:00 +0000<br>\n" + from_line +
           "<br>\n</pre>\n<p>\n<p>\nHi all,<br>\n<i>&gt; quoted &amp; said</i><br>\n" + passage +
           url_line + "<br>\n<pre>\n-- \nAnn\n</pre>\n" + end},
      {1, 0,
       start + "Hi all,<br>\n<i>&gt; quoted &amp; said</i><br>\n" + passage + url_line +
           "<br>\n<pre>\n-- \nAnn\n</pre>\n" + end},
      {0, 1,
       start + "<pre>\nDate: Mon, 6 Jan 1997 10:00:00 +0000\n" + from_line +
           "\n\n\nHi all,\n&gt; quoted &amp; said\n</pre>\n" + passage + "<pre>\n" + url_line +
           "\n-- \nAnn\n</pre>\n" + end},
      {0, 0,
       start + "<pre>\nHi all,\n&gt; quoted &amp; said\n</pre>\n" + passage + "<pre>\n" + url_line +
           "\n-- \nAnn\n</pre>\n" + end},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "showhtml " << c.showhtml << " showheaders " << c.showheaders);
    EXPECT_EQ(render(fixture, c.showhtml, c.showheaders), c.expected);
  }
}

TEST_F(body_writer_test, EdgeCases) {
  // These rows pin down where special treatment starts. A separator is "--\n", "-- \n" or "---\n":
  // without its newline, or with a word behind it, it is text. Only <html> and <HTML> open a
  // passage, not <Html>. Inside a passage a separator is content, and a second opening line leaves
  // just its newline and what follows the tag.
  const std::string header = "From: a\n";
  struct {
    const char* label;
    std::vector<std::string_view> lines;
    int showhtml, showheaders;
    std::string expected;
  } cases[] = {
      {"word, blank, quote, signature",
       {"From: a\n", "\n", "word\n", "\n", ">q\n", "-- \n", "me\n"},
       1,
       0,
       start + "word<br>\n<p>\n<i>&gt;q</i><br>\n<pre>\n-- \nme\n</pre>\n" + end},
      {"header only, html", {"From: a\n", "\n"}, 1, 0, start + end},
      {"header only, preformatted", {"From: a\n", "\n"}, 0, 0, start + "<pre>\n</pre>\n" + end},
      {"trailing emptied lines",
       {"From: a\n", "\n", "x\n", "", ""},
       0,
       0,
       start + "<pre>\nx\n</pre>\n" + end},
      {"no blank line at all: the block is closed",
       {"From: a\n", "Subject: b\n"},
       1,
       1,
       start + "<pre>\nFrom: a<br>\nSubject: b<br>\n</pre>\n" + end},
      {"placeholder body of one empty line", {""}, 1, 1, start + "<pre>\n</pre>\n" + end},
      {"other capitals are text",
       {"\n", "<Html>\n", "</Html>\n"},
       1,
       0,
       start + "&lt;Html&gt;<br>\n&lt;/Html&gt;<br>\n" + end},
      {"passage never closed, preformatted",
       {"\n", "x\n", "<HTML>\n", "<i>y\n"},
       0,
       0,
       start + "<pre>\nx\n</pre>\n\n<i>y\n</i></pre>\n" + end},
      {"signature separator inside a passage",
       {"\n", "<html>\n", "-- \n", "</html>\n", "z\n"},
       1,
       0,
       start + "\n-- \n\nz<br>\n" + end},
      {"a second opening line inside a passage",
       {"\n", "<html>\n", "<html>a\n", "</html>\n"},
       0,
       0,
       start + "<pre>\n</pre>\n\na\n\n<pre>\n</pre>\n" + end},
      {"not separators",
       {"\n", "--", "-- x\n", "--\n", "s\n"},
       1,
       0,
       start + "--<br>\n-- x<br>\n<pre>\n--\ns\n</pre>\n" + end},
      {"each separator opens a block",
       {"\n", "---\n", "a\n", "--\n"},
       1,
       0,
       start + "<pre>\n---\na\n<pre>\n--\n</pre>\n" + end},
      {"quoted with white space and | ]",
       {"\n", "  | a\n", "\t] b\n", "  \n"},
       1,
       0,
       start + "<i>  | a</i><br>\n<i>\t] b</i><br>\n  <br>\n" + end},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(render(c.lines, c.showhtml, c.showheaders), c.expected);
  }
}

// The rest of an over-long line is text, whatever it begins with: it opens
// no HTML passage, closes none and starts no signature.
TEST_F(body_writer_test, OnlyTheFirstPieceOfALineStartsAnything) {
  const std::string x999(999, 'x');
  const body_line blank{"\n", true};
  // The flag tells whether the piece begins a line of the message; a continuation has false.
  const body_line long_start{x999, true};
  // With showhtml each piece is ended by <br>, so a long line is broken at the cut, while the
  // preformatted block joins the pieces without a break. In the third row the </html> of the
  // continuation is dropped as a stray tag and <i> stays open until the real closing line, after
  // which z is text again.
  struct {
    const char* label;
    std::vector<body_line> pieces;
    int showhtml;
    std::string expected;
  } cases[] = {
      {"<html> in a second piece",
       {blank, long_start, {"<html><script>alert(1)</script>\n", false}, {"y\n", true}},
       1,
       start + x999 + "<br>\n&lt;html&gt;&lt;script&gt;alert(1)&lt;/script&gt;<br>\ny<br>\n" + end},
      {"<html> in a second piece, preformatted",
       {blank, long_start, {"<HTML><b>\n", false}},
       0,
       start + "<pre>\n" + x999 + "&lt;HTML&gt;&lt;b&gt;\n</pre>\n" + end},
      {"</html> in a second piece does not close the passage",
       {blank, {"<html>\n", true}, long_start, {"</html><i>\n", false}, {"</html>\n", true},
        {"z\n", true}},
       1,
       start + "\n" + x999 + "<i>\n\n</i>z<br>\n" + end},
      {"signature separator as a second piece",
       {blank, long_start, {"-- \n", false}, {"z\n", true}},
       1,
       start + x999 + "<br>\n-- <br>\nz<br>\n" + end},
      {"a blank second piece is still a paragraph break",
       {blank, long_start, {"\n", false}, {"z\n", true}},
       1,
       start + x999 + "<br>\n<p>\nz<br>\n" + end},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    settings.showhtml = c.showhtml;
    settings.showheaders = 0;
    std::string out;
    write_body(out, make_piece_body(c.pieces), "id@x.org", "Hi");
    EXPECT_EQ(out, c.expected);
  }
}

// A themed page bars quoted lines in the preformatted block as in
// paragraphs, one bar per level, the line end after the bar's element;
// without the theme the block is as before.
TEST_F(body_writer_test, ThemedPreformattedQuotesHaveBars) {
  // The level is the number of quote marks at the start, of whichever kind: " >> deeper" and "|>
  // mixed" are both level 2. The last line has no newline, and none is added before </pre>.
  const std::vector<std::string_view> lines = {"\n", "Hi,\n", "> one & two\n", " >> deeper\n",
                                               "|> mixed\n", "back\n", ">last"};
  const std::string plain_block = "<pre>\nHi,\n&gt; one &amp; two\n &gt;&gt; deeper\n|&gt; mixed\nback\n&gt;last</pre>\n";
  EXPECT_EQ(render(lines, 0, 0), start + plain_block + end);
  settings.theme = 1;
  EXPECT_EQ(render(lines, 0, 0),
            start +
                "<pre>\nHi,\n<i class=\"quote q1\">&gt; one &amp; two</i>\n"
                "<i class=\"quote q2\"> &gt;&gt; deeper</i>\n<i class=\"quote q2\">|&gt; mixed</i>\n"
                "back\n<i class=\"quote q1\">&gt;last</i></pre>\n" +
                end);
  // Keeps the theme from reaching tests that do not reset the settings themselves.
  reset_settings();
}

TEST(is_quoted_line, FirstCharacterAfterWhiteSpace) {
  // Newlines and carriage returns count as leading white space too, so "\n\r]a" is quoted, while a
  // mark after the first letter is not.
  struct {
    std::string_view line;
    bool expected;
  } cases[] = {{">a\n", true}, {" \t|a", true}, {"\n\r]a", true}, {"a>b\n", false},
               {"", false},    {" \n", false},  {"#a", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(is_quoted_line(c.line), c.expected);
  }
}

TEST(line_without_newline, CutsAtTheNewlineOrAtNineHundredNinetyNine) {
  EXPECT_EQ(line_without_newline("ab\ncd\n"), "ab");
  EXPECT_EQ(line_without_newline("ab"), "ab");
  // One below, at and one above the limit: the results are 998, 999 and 999 characters long.
  for (std::size_t size : {998u, 999u, 1000u}) {
    SCOPED_TRACE(size);
    std::string line(size, 'a');
    EXPECT_EQ(line_without_newline(line), line.substr(0, 999));
  }
}
