/*
 * Feeds filter_html_passage with markup and compares the result byte for byte with what may go
 * into a page. The input is parsed as HTML and written out again, so the expected texts show the
 * parser's work as well: tags completed, attributes quoted, references decoded. The tests cover
 * what is removed, what is closed, what is kept, and the limits beyond which a passage is shown as
 * escaped text without being parsed. The filter reads the global settings, so each test resets
 * them first and the theme test resets them again at its end.
 */
#include "pages/html_filter.h"

#include <gtest/gtest.h>

#include <string>

#include "settings/settings.h"

namespace {

// A passage as messages carry it: its own opening and closing lines around
// `content`. Each of the two lines leaves its newline behind.
std::string passage(const std::string& content) { return "<html>\n" + content + "</html>\n"; }

}  // namespace

TEST(filter_html_passage, RemovesEverythingThatCouldRun) {
  reset_settings();  // the filter reads the theme
  // Elements go in two ways. Script, style, svg, math, iframe, title, textarea and the like vanish
  // with their content, whereas form, button, xmp and unknown elements lose only their tags, so
  // "B" and "m" remain. A rejected URL costs the link its href but not its text. Relative URLs are
  // rejected as well, because just the listed schemes pass.
  struct {
    const char* label;
    // The row with a NUL gives its length, 28, since a string built from the bare literal would
    // end at the NUL. The NUL makes the name an unknown one, so the tags go and alert(1) stays as
    // text. References are decoded before a scheme is checked: &#106; is j, and &#x09; is a tab,
    // which is ignored.
    std::string content;
    std::string expected;  // between the newlines of the opening and closing lines
  } cases[] = {
      {"script", "<script>alert(1)</script>\n", "\n"},
      {"split script tags", "<scr<script>ipt>alert(1)</scr</script>ipt>\n",
       "ipt&gt;alert(1)ipt&gt;\n"},
      {"script with a NUL in its name", std::string("<scr\0ipt>alert(1)</scr\0ipt>\n", 28),
       "alert(1)\n"},
      {"entity-spelled javascript url", "<a href=\"&#106;avascript:alert(1)\">x</a>\n",
       "<a>x</a>\n"},
      {"tab inside the scheme", "<a href=\"jav&#x09;ascript:alert(1)\">x</a>\n", "<a>x</a>\n"},
      {"newline inside the scheme", "<a href=\"java\nscript:alert(1)\">x</a>\n", "<a>x</a>\n"},
      {"control characters before it", "<a href=\" &#1;&#x0B;javascript:alert(1)\">x</a>\n",
       "<a>x</a>\n"},
      {"capitals", "<A HREF=\"JAVASCRIPT:alert(1)\">x</A>\n", "<a>x</a>\n"},
      {"data and vbscript urls",
       "<a href=\"data:text/html,<script>alert(1)</script>\">x</a><a href=\"vbscript:x\">y</a>\n",
       "<a>x</a><a>y</a>\n"},
      {"relative and protocol-relative urls",
       "<a href=\"//evil.org/\">x</a><a href=\"p.html\">y</a>\n", "<a>x</a><a>y</a>\n"},
      {"img onerror", "<img src=x onerror=alert(1)>\n", "<img>\n"},
      {"img with other url attributes",
       "<img src=\"http://a.org/x.png\" lowsrc=\"javascript:x\" dynsrc=\"javascript:x\">\n",
       "<img src=\"http://a.org/x.png\">\n"},
      {"event handlers", "<b onmouseover=\"alert(1)\" title=\"t\" ONCLICK=x>x</b>\n",
       "<b title=\"t\">x</b>\n"},
      {"style attribute", "<p style=\"background:url(javascript:alert(1))\">x</p>\n", "<p>x</p>\n"},
      {"style element", "<style>body{display:none}</style>x\n", "x\n"},
      {"svg", "<svg><script>alert(1)</script><a xlink:href=\"javascript:x\">x</a></svg>y\n", "y\n"},
      {"math", "<math href=\"javascript:alert(1)\"><mi>x</mi></math>y\n", "y\n"},
      {"math and style confusion",
       "<math><mtext><table><mglyph><style><img src=x onerror=alert(1)></style></mglyph>"
       "</table></mtext></math>z\n",
       "z\n"},
      {"iframe", "<iframe src=\"javascript:alert(1)\"></iframe><iframe srcdoc=\"x\">y</iframe>\n",
       "\n"},
      {"object, embed, applet",
       "<object data=\"x.swf\"><embed src=\"x.swf\"></object><applet code=\"x\">y</applet>\n",
       "\n"},
      {"frameset", "<frameset><frame src=\"javascript:x\"></frameset>x\n", "x\n"},
      {"base href", "<base href=\"http://evil.org/\">x\n", "x\n"},
      {"meta refresh", "<meta http-equiv=\"refresh\" content=\"0;url=javascript:alert(1)\">x\n",
       "x\n"},
      {"link stylesheet", "<link rel=\"stylesheet\" href=\"http://evil.org/x.css\">x\n", "x\n"},
      {"form actions",
       "<form action=\"javascript:alert(1)\"><input type=\"submit\" value=\"Go\">"
       "<button formaction=\"javascript:alert(1)\">B</button></form>\n",
       "B\n"},
      {"noscript", "<noscript><img src=x onerror=alert(1)></noscript>x\n", "x\n"},
      {"template", "<template><script>alert(1)</script></template>x\n", "x\n"},
      {"textarea", "<textarea><img src=x onerror=alert(1)></textarea>x\n", "x\n"},
      {"title", "<title><img src=x onerror=alert(1)></title>x\n", "x\n"},
      {"xmp content becomes text", "<xmp><script>alert(1)</script></xmp>\n",
       "&lt;script&gt;alert(1)&lt;/script&gt;\n"},
      {"comment", "a<!-- <script>alert(1)</script> -->b\n", "ab\n"},
      {"abrupt comment", "<!--><script>alert(1)</script>-->\n", "--&gt;\n"},
      {"quotes inside attribute values",
       "<a href=\"http://a.org/&quot;onclick=&quot;x()\" title='a\"b'>x</a>\n",
       "<a href=\"http://a.org/&quot;onclick=&quot;x()\" title=\"a&quot;b\">x</a>\n"},
      {"url attributes outside the allowlist",
       "<table background=\"javascript:x\"><tr><td>x</td></tr></table>\n",
       "<table><tbody><tr><td>x</td></tr></tbody></table>\n"},
      {"id, name and class", "<div id=\"x\" class=\"y\" name=\"n\">x</div>\n", "<div>x</div>\n"},
      {"anchors named like the page's own",
       "<a name=\"1\" id=\"2\">x</a><img name=\"body\" src=\"http://a.org/x.png\">\n",
       "<a>x</a><img src=\"http://a.org/x.png\">\n"},
      {"unknown elements", "<blink><marquee onstart=x>m</marquee></blink>\n", "m\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The newline in front comes from the <html> line and the one behind from the </html> line.
    EXPECT_EQ(filter_html_passage(passage(c.content)), "\n" + c.expected + "\n");
  }
}

TEST(filter_html_passage, ClosesWhatThePassageLeavesOpen) {
  reset_settings();  // the filter reads the theme
  // Closing tags are added at the very end, innermost first, after the newline of the </html>
  // line. An open comment, quoted attribute, script or svg takes the </html> line with it, so that
  // newline is missing: the comment row ends in "x". These rows give the whole text because some
  // have no opening or closing line.
  struct {
    const char* label;
    std::string text;
    std::string expected;
  } cases[] = {
      {"unclosed elements", passage("<b>bold <a href=\"http://a.org/\">link\n"),
       "\n<b>bold <a href=\"http://a.org/\">link\n\n</a></b>"},
      {"unclosed comment swallows the rest", passage("x<!-- <script>alert(1)</script>\n"), "\nx"},
      {"unclosed attribute", passage("<a href=\"http://a.org/\" title=\"x>y\n"), "\n"},
      {"unclosed script", passage("<script>alert(1)\n"), "\n"},
      {"unclosed svg", passage("<svg/onload=alert(1)>x\n"), "\n"},
      {"never closed passage", "<html>\n<i>it\n", "\n<i>it\n</i>"},
      {"a closing line alone", "</html><script>alert(1)</script>x\n", "x\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(filter_html_passage(c.text), c.expected);
  }
}

TEST(filter_html_passage, KeepsBenignMarkup) {
  reset_settings();  // the filter reads the theme
  // Kept markup is not always returned as written. Attribute values get double quotes, a table
  // gets its tbody, and an li is closed before the next one. Named references come back as
  // numbers, &nbsp; as &#160;, and &quot; in text as a bare quote, while raw bytes above 127 pass
  // through. An HTML parser ignores a newline right after <pre>, so keeping it needs care in the
  // filter.
  struct {
    const char* label;
    std::string content;
    std::string expected;
  } cases[] = {
      {"formatting", "<p>Hello <b>world</b> &amp; <i>all</i> <u>u</u> <em>e</em></p>\n",
       "<p>Hello <b>world</b> &amp; <i>all</i> <u>u</u> <em>e</em></p>\n"},
      {"font", "<font face=\"Arial\" size=\"2\" color=\"#ff0000\">red</font><br>\n",
       "<font face=\"Arial\" size=\"2\" color=\"#ff0000\">red</font><br>\n"},
      {"table",
       "<table border=1 cellpadding=2 cellspacing=0 width=\"100%\"><tr>"
       "<td colspan=2 align=center valign=top bgcolor=\"#eee\">c</td></tr></table>\n",
       "<table border=\"1\" cellpadding=\"2\" cellspacing=\"0\" width=\"100%\"><tbody><tr>"
       "<td colspan=\"2\" align=\"center\" valign=\"top\" bgcolor=\"#eee\">c</td></tr></tbody>"
       "</table>\n"},
      {"list", "<ul>\n<li>one\n<li>two\n</ul>\n", "<ul>\n<li>one\n</li><li>two\n</li></ul>\n"},
      {"blocks",
       "<h2>T</h2><hr><blockquote><center><tt>a</tt><code>b</code>x<sub>1</sub>"
       "<sup>2</sup><small>s</small><big>B</big></center></blockquote>\n",
       "<h2>T</h2><hr><blockquote><center><tt>a</tt><code>b</code>x<sub>1</sub>"
       "<sup>2</sup><small>s</small><big>B</big></center></blockquote>\n"},
      {"links of every allowed scheme",
       "<a href=\"http://a.org/?x=1&amp;y=2\" title=\"T\">a</a> <a href=\"HTTPS://b.org/\">b</a> "
       "<a href=\"ftp://c.org/f\">c</a> <a href=\"mailto:d@x.org\">d</a> "
       "<a href=\"news:comp.lang.c\">e</a>\n",
       "<a href=\"http://a.org/?x=1&amp;y=2\" title=\"T\">a</a> <a href=\"HTTPS://b.org/\">b</a> "
       "<a href=\"ftp://c.org/f\">c</a> <a href=\"mailto:d@x.org\">d</a> "
       "<a href=\"news:comp.lang.c\">e</a>\n"},
      {"image", "<img src=\"http://a.org/x.png\" alt=\"pic\" width=10 height=20 border=0>\n",
       "<img src=\"http://a.org/x.png\" alt=\"pic\" width=\"10\" height=\"20\" border=\"0\">\n"},
      {"entities", "a &lt;b&gt; &nbsp;&copy; &#233; &quot;q&quot;\n",
       "a &lt;b&gt; &#160;&#169; &#233; \"q\"\n"},
      {"8-bit and UTF-8 bytes unchanged", "caf\xe9 \xc3\xa9 \xff\n", "caf\xe9 \xc3\xa9 \xff\n"},
      {"pre keeps its first newline", "<pre>\n  x\n</pre>\n", "<pre>\n  x\n</pre>\n"},
      {"pre with two newlines", "<pre>\n\n  x</pre>\n", "<pre>\n\n  x</pre>\n"},
      {"pre without a newline", "<pre>x\n</pre>\n", "<pre>x\n</pre>\n"},
      {"carriage returns", "<p>x</p>\r\n", "<p>x</p>\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(filter_html_passage(passage(c.content)), "\n" + c.expected + "\n");
  }
}

// A whole document keeps one output line per input line.
TEST(filter_html_passage, KeepsTheLinesOfADocument) {
  reset_settings();  // the filter reads the theme
  // Eight lines go in and eight newlines come out: five before the paragraph, its own, and two
  // after it. The title's text is dropped, but the newline behind it is not.
  std::string document =
      "<HTML>\n<head>\n<title>T</title>\n</head>\n<body bgcolor=\"white\" onload=\"x()\">\n"
      "<p>x</p>\n</body>\n</HTML>\n";
  EXPECT_EQ(filter_html_passage(document), "\n\n\n\n\n<p>x</p>\n\n\n");
}

TEST(filter_html_passage, DeepNestingNeedsNoDeepStack) {
  reset_settings();  // the filter reads the theme
  // Deep enough to strain code that calls itself once per level, yet still accepted, unlike the
  // 8000 nested divs of the test on costly passages.
  constexpr int depth = 5000;
  std::string open, close;
  for (int i = 0; i < depth; ++i) {
    open += "<span>";
    close += "</span>";
  }
  // The input has no closing tags, so all 5000 in the expected text come from the filter.
  EXPECT_EQ(filter_html_passage(open + "x"), open + "x" + close);
}

namespace {

std::string repeat(const std::string& text, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

// `count` attributes a0, a1, ... on one tag.
std::string attributes(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += " a" + std::to_string(i);
  return out;
}

}  // namespace

// Markup that would take the parser seconds or gigabytes is shown as
// escaped text instead.
TEST(filter_html_passage, TooCostlyPassagesBecomeEscapedText) {
  reset_settings();  // the filter reads the theme
  // The closing </div> leaves 1000 b elements open as formatting, and HTML parsing opens them
  // again in each of the 1000 blocks that follow, which makes a million elements from a short
  // text. The ids have to differ, since the parser keeps no more than three identical formatting
  // elements.
  std::string misnested = "<div>";
  for (int i = 0; i < 1000; ++i) misnested += "<b id=" + std::to_string(i) + ">";
  misnested += "</div>" + repeat("<div>x</div>", 1000);
  // The attribute rows fix the limit: 256 on one tag is still parsed, 257 is not. The count does
  // not respect quotes, so 300 attributes written inside a title value are refused too. Nesting is
  // refused even when each div is closed again.
  struct {
    const char* label;
    std::string text;
    bool parsed;
  } cases[] = {
      {"20,000 nested divs", passage(repeat("<div>", 20000) + "x\n"), false},
      {"deep nesting closed again", passage(repeat("<div>", 8000) + repeat("</div>", 8000)), false},
      {"formatting rebuilt in every block", passage(misnested + "\n"), false},
      {"a tag with 255 attributes", passage("<p" + attributes(255) + ">x</p>\n"), true},
      {"a tag with 256 attributes", passage("<p" + attributes(256) + ">x</p>\n"), true},
      {"a tag with 257 attributes", passage("<p" + attributes(257) + ">x</p>\n"), false},
      {"attributes hidden in a quoted value",
       passage("<a title=\"<p" + attributes(300) + "\">x</a>\n"), false},
      {"a message ending inside such a passage", "<html>\n" + repeat("<i>", 20000), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::string escaped = "<pre>\n";
    // The whole text is escaped, the <html> and </html> lines included. No row contains an
    // ampersand, so the two brackets are enough here.
    for (char ch : c.text) {
      if (ch == '<')
        escaped += "&lt;";
      else if (ch == '>')
        escaped += "&gt;";
      else
        escaped += ch;
    }
    // Only the last row ends without a newline; the block's closing tag still has to start a line
    // of its own.
    if (escaped.back() != '\n') escaped += '\n';
    escaped += "</pre>\n";
    std::string out = filter_html_passage(c.text);
    // Both parsed rows give the same text, because none of the made-up attributes is kept.
    if (c.parsed)
      EXPECT_EQ(out, "\n<p>x</p>\n\n");
    else
      EXPECT_EQ(out, escaped);
  }
}

// A themed page names what a screen reader could not: an image without a
// text, a link that shows nothing; links and images that have one stay.
TEST(filter_html_passage, ThemedPagesNameImagesAndEmptyLinks) {
  reset_settings();
  settings.theme = 1;
  // A link gets "(link)" before its closing tag if it holds nothing but white space and empty
  // elements; an image inside counts as content and is named itself. An anchor without an href, or
  // one whose href was rejected, is no link and stays empty.
  struct {
    const char* passage;
    const char* expected;
  } cases[] = {
      {"<img src=\"http://a.org/x.png\">", "<img src=\"http://a.org/x.png\" alt=\"(image)\">"},
      {"<img src=\"http://a.org/x.png\" alt=\"logo\">", "<img src=\"http://a.org/x.png\" alt=\"logo\">"},
      {"<a href=\"http://a.org/\"></a>", "<a href=\"http://a.org/\">(link)</a>"},
      {"<a href=\"http://a.org/\"> <span></span> </a>", "<a href=\"http://a.org/\"> <span></span> (link)</a>"},
      {"<a href=\"http://a.org/\">text</a>", "<a href=\"http://a.org/\">text</a>"},
      {"<a href=\"http://a.org/\"><img src=\"http://a.org/x.png\"></a>",
       "<a href=\"http://a.org/\"><img src=\"http://a.org/x.png\" alt=\"(image)\"></a>"},
      {"<a name=\"x\"></a>", "<a></a>"},
      {"<a href=\"javascript:x()\"></a>", "<a></a>"},
  };
  for (const auto& c : cases) EXPECT_EQ(filter_html_passage(c.passage), c.expected) << c.passage;
  // Without the theme the same two gaps are left as they are.
  settings.theme = 0;
  EXPECT_EQ(filter_html_passage("<img src=\"http://a.org/x.png\"><a href=\"http://a.org/\"></a>"),
            "<img src=\"http://a.org/x.png\"><a href=\"http://a.org/\"></a>");
  // The settings are global, so later tests would otherwise start from what this one left.
  reset_settings();
}
