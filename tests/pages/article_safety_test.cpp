// Pages of messages written by an attacker: whatever a header or a body
// holds, the page carries no markup that runs, loads or restyles anything,
// and its comments end where the writer ended them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pages/markup_audit.h"
#include "pages/page_fixture.h"
#include "settings/settings.h"
#include "store/store.h"

namespace {

// Message 0 carries markup in its header fields and its body, message 1 answers it by message id,
// and message 2 gives its subject where an id would stand. Page 0 therefore links to both others
// and shows their names and subjects too.
class article_safety_test : public page_test {
 protected:
  void SetUp() override {
    page_test::SetUp();
    message_fields first;
    first.fromdate = "--><svg onload=alert(4)>";
    first.date = "<img src=x onerror=alert(1)> -->";
    first.name = "<script>alert(1)</script> --> \"Q\" <b onmouseover=alert(1)>";
    first.email = "x\"onmouseover=\"alert(1)\"@x.org<script>";
    first.msgid = "--><script>alert(3)</script>@x.org";
    // HTML ends a comment at --!> as well as at -->, so this subject tries the rarer ending inside
    // the page's subject comment.
    first.subject = "<script>alert(2)</script> --!> <!--";
    first.inreplyto = "\"><script>alert(5)</script>";
    // The body has two HTML passages, one closed before the signature line and one after it that
    // is never closed and ends in an open comment. That last line could swallow the body's end
    // comment and the markers behind it.
    add_message(
        first, {"From: <script>alert(6)</script> <x\"onclick=\"y@x.org>\n",
                "In-Reply-To: <\"><script>alert(5)</script>>\n", "\n",
                "Text <script>alert(8)</script> http://a.org/\"onmouseover=\"alert(9)\n",
                "<html>\n", "<img src=x onerror=alert(10)><a href=\"javascript:alert(11)\">x</a>\n",
                "<svg onload=alert(12)></svg><iframe src=\"javascript:alert(13)\">\n", "</html>\n",
                "-- \n", "<HTML><scr<script>ipt>alert(14)</script><a href=\"&#x6A;avascript:x\">\n",
                "<!-- never closed\n"});
    message_fields reply = plain_fields("Eve <img src=x onerror=alert(20)>",
                                        "Re: <script>alert(21)</script>", first.msgid);
    reply.email = "eve@x.org\" onclick=\"alert(22)";
    add_message(reply);
    // The third argument is the subject of message 0 and not its id, which makes this a "Maybe
    // reply" on page 0, where Eve's message is a "Reply".
    add_message(plain_fields("\"Mallory\" <script>", "<b onclick=alert(23)>x</b>", first.subject));
    finish();
  }
};

}  // namespace

TEST_F(article_safety_test, PagesCarryNoExecutableMarkup) {
  // The same three pages are written four times, once for each pair of settings, so existing files
  // have to be replaced.
  settings.overwrite = 1;
  for (int showhtml : {0, 1}) {
    for (int showheaders : {0, 1}) {
      settings.showhtml = showhtml;
      settings.showheaders = showheaders;
      write_pages();
      for (std::int32_t n = 0; n <= 2; ++n) {
        SCOPED_TRACE(testing::Message()
                     << "page " << n << " showhtml " << showhtml << " showheaders " << showheaders);
        std::string text = page(n);
        markup_audit audit = audit_markup(text);
        EXPECT_EQ(audit.findings, std::vector<std::string>{});
        // Seven header values, three markers, two body comments and the three markers again make
        // 15. Fewer would mean that a comment was swallowed, more that a message got one of its
        // own in.
        EXPECT_EQ(audit.comments.size(), 15u);
      }
    }
  }
}

// Every header comment is one line that ends where the writer ended it, so
// the values can be read back from between the first and last quote.
TEST_F(article_safety_test, HeaderCommentsHoldTheEscapedValues) {
  write_pages();
  // Angle brackets are escaped inside the comments while quotes stay bare. That is enough to keep
  // a comment open, because neither --> nor --!> can occur without a >.
  std::vector<std::string> expected = {
      " received=\"--&gt;&lt;svg onload=alert(4)&gt;\" ",
      " sent=\"&lt;img src=x onerror=alert(1)&gt; --&gt;\" ",
      " name=\"&lt;script&gt;alert(1)&lt;/script&gt; --&gt; \"Q\" &lt;b "
      "onmouseover=alert(1)&gt;\" ",
      " email=\"x\"onmouseover=\"alert(1)\"@x.org&lt;script&gt;\" ",
      " subject=\"&lt;script&gt;alert(2)&lt;/script&gt; --!&gt; &lt;!--\" ",
      " id=\"--&gt;&lt;script&gt;alert(3)&lt;/script&gt;@x.org\" ",
      " inreplyto=\"\"&gt;&lt;script&gt;alert(5)&lt;/script&gt;\" ",
  };
  std::vector<std::string> markers = {" next=\"start\" ", " nextthread=\"start\" ",
                                      " reply=\"end\" "};
  expected.insert(expected.end(), markers.begin(), markers.end());
  expected.insert(expected.end(), {" body=\"start\" ", " body=\"end\" "});
  expected.insert(expected.end(), markers.begin(), markers.end());
  EXPECT_EQ(audit_markup(page(0)).comments, expected);
}

TEST_F(article_safety_test, SenderAndLinkTextsAreEscaped) {
  write_pages();
  std::string first = page(0);
  // In the mailto link the quotes become %22, since a bare one would end the href, while <script>
  // stays because a quoted value ends only at its quote. The visible address is the reverse:
  // quotes stay, angle brackets are escaped.
  EXPECT_NE(first.find("<b>&lt;script&gt;alert(1)&lt;/script&gt; --&gt; \"Q\" &lt;b "
                       "onmouseover=alert(1)&gt;</b> (<a "
                       "href=\"mailto:x%22onmouseover=%22alert(1)%22@x.org<script>\"><i>x\""
                       "onmouseover=\"alert(1)\"@x.org&lt;script&gt;</i></a>)<br>\n"
                       "<i>&lt;img src=x onerror=alert(1)&gt; --&gt;</i>\n"),
            std::string::npos);
  EXPECT_NE(
      first.find("<li> <b>Reply:</b> <a href=\"0001.html\">Eve &lt;img src=x "
                 "onerror=alert(20)&gt;: \"Re: &lt;script&gt;alert(21)&lt;/script&gt;\"</a>\n"),
      std::string::npos);
  EXPECT_NE(first.find("<li> <b>Maybe reply:</b> <a href=\"0002.html\">\"Mallory\" "
                       "&lt;script&gt;: \"&lt;b onclick=alert(23)&gt;x&lt;/b&gt;\"</a>\n"),
            std::string::npos);
  EXPECT_NE(page(1).find("<li> <b>In reply to:</b> <a href=\"0000.html\">&lt;script&gt;"),
            std::string::npos);
}

// The audit itself catches what the tests above rely on it to catch.
TEST(markup_audit, FindsWhatWouldRun) {
  // Elements and attributes count separately: svg with circle gives 2, onclick with style gives 2.
  // The javascript link counts although a blank precedes the scheme and a tab reference splits it.
  // The style attribute passes only on a ul inside main, with a number for --rows and no further
  // property.
  struct {
    const char* page;
    std::size_t findings;
  } cases[] = {
      {"<p>x</p><a href=\"0001.html\">n</a><a href=\"index.html#3\">i</a>", 0},
      {"<a href=\"mailto:a@b.c\">m</a><img src=\"https://a.org/x.png\">", 0},
      {"<script>x()</script>", 1},
      {"<b onclick=\"x()\" style=\"color:red\">b</b>", 2},
      {"<a href=\" java&#9;script:x\">j</a>", 1},
      {"<svg><circle/></svg>", 2},
      {"<!-- a --> x <!-- b -->-->", 0},
      // The row counts of a themed index's groups, and only those.
      {"<main><ul class=\"messages by-date\" style=\"--rows:64;--keys:0\"></ul></main>", 0},
      {"<main><ul class=\"messages by-date\" style=\"--rows:64;--keys:0;color:red\"></ul></main>",
       1},
      {"<main><ul class=\"messages by-date\" style=\"--rows:;--keys:0\"></ul></main>", 1},
      {"<main><ol class=\"messages by-date\" style=\"--rows:1;--keys:0\"></ol></main>", 1},
      {"<div><ul class=\"messages by-date\" style=\"--rows:1;--keys:0\"></ul></div>", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    EXPECT_EQ(audit_markup(c.page).findings.size(), c.findings);
  }
  // A comment ends at the first -->, so the second one after b is plain text and adds no entry.
  EXPECT_EQ(audit_markup("<!-- a --> x <!-- b -->-->").comments,
            (std::vector<std::string>{" a ", " b "}));
}
