/*
 * Pins the HTML that one line of message text turns into, and the template filling and text
 * replacement behind its mail links. Most tests walk a table of labelled rows and compare whole
 * output strings, so one stray character fails the row, and SCOPED_TRACE names the row that did.
 * Conversion reads the global settings, so the tests of plain conversion reset them first. Tests
 * of reference lines need a store to look messages up in, which their fixture fills and threads
 * before each test body runs.
 */
#include "pages/link_conversion.h"

#include <gtest/gtest.h>

#include <string>

#include "pages/page_fixture.h"
#include "settings/settings.h"

namespace {

// Supplies a fixed message id and subject for rows whose expected text depends on neither; tests
// that care about these two call convert_line themselves.
std::string convert(std::string_view line) { return convert_line(line, "id@x.org", "Hi"); }

// The target goes unescaped into both the href and the visible text, so it fits only targets
// holding no character that the conversion would escape.
std::string link(const std::string& target) {
  return "<a href=\"" + target + "\">" + target + "</a>";
}

// Needed because std::string(count, c) repeats a single character, while an escaped one is
// several: repeat("&amp;", 400) is 2000 characters long.
std::string repeat(const std::string& text, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

// Differs from link("mailto:" + address) in its visible text, which leaves the scheme out. A row's
// choice between the two tells whether the URL search or the address search made the link.
std::string mail(const std::string& address) {
  return "<a href=\"mailto:" + address + "\">" + address + "</a>";
}

}  // namespace

TEST(convert_line, LinksUrls) {
  reset_settings();  // the plain conversion: mime and theme off
  // Taking one letter off with substr(1) gives the URL of 99 characters, and adding "b" the one of
  // 101, whose "b" has to come out as plain text behind the link.
  const std::string long_host(93, 'a');  // "http://" + 93 = 100 characters
  struct {
    const char* label;
    std::string line;
    std::string expected;
  } cases[] = {
      {"plain text is escaped", "a <b> & \"c\"\n", "a &lt;b&gt; &amp; \"c\"\n"},
      {"full stop stays outside", "see http://a.org/x.\n", "see " + link("http://a.org/x") + ".\n"},
      {"asterisk stays outside", "http://a.org/x*", link("http://a.org/x") + "*"},
      {"two full stops leave one inside", "http://a.org/x..\n", link("http://a.org/x.") + ".\n"},
      {"parentheses stay outside", "(http://a.org/x) y\n", "(" + link("http://a.org/x") + ") y\n"},
      {"angle brackets stay outside", "<http://a.org/x>\n",
       "&lt;" + link("http://a.org/x") + "&gt;\n"},
      {"ampersand ends the url", "http://a.org/?a=1&b=2\n",
       link("http://a.org/?a=1") + "&amp;b=2\n"},
      {"quote, comma, brackets end it", "http://a.org/\"x http://b.org/,y\n",
       link("http://a.org/") + "\"x http://b.org/,y\n"},
      {"backslash ends a url", "http://a.org/x=1\\y\n", link("http://a.org/x=1") + "\\y\n"},
      {"tab ends a url", "http://a.org/\tx\n", link("http://a.org/") + "\tx\n"},
      {"only the first url of a scheme", "http://a.org/ and http://b.org/\n",
       link("http://a.org/") + " and http://b.org/\n"},
      {"http and ftp both linked", "http://a.org/ ftp://b.org/f\n",
       link("http://a.org/") + " " + link("ftp://b.org/f") + "\n"},
      {"every scheme", "gopher://g/ file://f/ wais://w/ telnet://t/ news:n.x\n",
       link("gopher://g/") + " " + link("file://f/") + " " + link("wais://w/") + " " +
           link("telnet://t/") + " " + link("news:n.x") + "\n"},
      {"news alone", "read news:comp.lang.c\n", "read " + link("news:comp.lang.c") + "\n"},
      {"schemes after other colons", "at 10:23: http://a.org/ Re: news:a.b to: mailto:c\n",
       "at 10:23: " + link("http://a.org/") + " Re: " + link("news:a.b") + " to: " +
           link("mailto:c") + "\n"},
      {"schemes are case-sensitive", "HTTP://a.org/\n", "HTTP://a.org/\n"},
      {"later schemes search the linked text", "x http://h/news:y\n",
       "x <a href=\"http://h/<a href=\"news:y\">news:y</a>\">http://h/news:y</a>\n"},
      {"mailto url, no address link after it", "mailto:joe@x.org and ann@x.org\n",
       link("mailto:joe@x.org") + " and ann@x.org\n"},
      {"at sign inside a url link", "http://u@h.org/ x\n", link("http://u@h.org/") + " x\n"},
      {"url of 99", "http://" + long_host.substr(1) + " z",
       link("http://" + long_host.substr(1)) + " z"},
      {"url of 100", "http://" + long_host + " z", link("http://" + long_host) + " z"},
      {"url of 101 is cut at 100", "http://" + long_host + "b z",
       link("http://" + long_host) + "b z"},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every failing row.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(convert(c.line), c.expected);
  }
}

TEST(convert_line, LinksOneMailAddress) {
  reset_settings();  // the plain conversion: mime and theme off
  // The row of 101 has 95 letters before "@x.org". Its link takes 100 characters, up to "@x.or",
  // and the "g" left over must follow the closing tag, not vanish.
  const std::string long_local(94, 'a');  // + "@x.org" = 100 characters
  struct {
    const char* label;
    std::string line;
    std::string expected;
  } cases[] = {
      {"from header", "From: Joe <joe@x.org>\n", "From: Joe &lt;" + mail("joe@x.org") + "&gt;\n"},
      {"address at the start", "joe@x.org wrote:\n", mail("joe@x.org") + " wrote:\n"},
      {"full stop stays outside", "ask joe@x.org.\n", "ask " + mail("joe@x.org") + ".\n"},
      {"parenthesis in first place", "(joe@x.org)\n", "(" + mail("joe@x.org") + ")\n"},
      {"equals sign on both sides", "to=joe@x.org=y\n", "to=" + mail("joe@x.org") + "=y\n"},
      {"backslash does not end it", "joe@x.org\\y z\n", mail("joe@x.org\\y") + " z\n"},
      {"comma and semicolon start it", "a,b;joe@x.org\n", "a,b;" + mail("joe@x.org") + "\n"},
      {"only the first at sign", "ann@x.org, joe@y.org\n", mail("ann@x.org") + ", joe@y.org\n"},
      {"first at sign without a dot", "joe@host, ann@x.org\n", "joe@host, ann@x.org\n"},
      {"no full stop", "joe@localhost\n", "joe@localhost\n"},
      {"at sign first", "@x.org\n", "@x.org\n"},
      {"at sign last", "joe.smith@ x\n", "joe.smith@ x\n"},
      {"the word message", "a message from joe@x.org\n", "a message from joe@x.org\n"},
      {"a message id line", "Message-Id: <joe@x.org>\n", "Message-Id: &lt;joe@x.org&gt;\n"},
      {"urls still linked with message", "message at http://a.org/ joe@x.org\n",
       "message at " + link("http://a.org/") + " joe@x.org\n"},
      {"header names are case-sensitive", "in-reply-to: <m1@x.org>\n",
       "in-reply-to: &lt;" + mail("m1@x.org") + "&gt;\n"},
      {"address of 99", long_local.substr(1) + "@x.org z",
       mail(long_local.substr(1) + "@x.org") + " z"},
      {"address of 100", long_local + "@x.org z", mail(long_local + "@x.org") + " z"},
      {"address of 101 is cut at 100", long_local + "a@x.org z",
       mail(long_local + "a@x.or") + "g z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(convert(c.line), c.expected);
  }
}

// The id and subject passed here must not show up in the result: with the settings just reset, the
// link holds the address alone.
TEST(convert_line, MailLinkUsesTheMessageFields) {
  reset_settings();  // the plain conversion: mime and theme off
  EXPECT_EQ(convert_line("joe@x.org\n", "id", "Hi there"),
            "<a href=\"mailto:joe@x.org\">joe@x.org</a>\n");
}

// A converted line keeps all its text, however long the escaping and the
// links make it, and every link it opens is closed: a cut could stop inside
// an href and let the next line's quote end it.
TEST(convert_line, NeverCutsTheLine) {
  reset_settings();  // the plain conversion: mime and theme off
  // The link is 41 characters long (13 for the URL twice, 15 for the tags), so with the blank this
  // prefix takes 42.
  const std::string linked = link("http://a.org/") + " ";
  // These sizes lie on both sides of 999, the length at which replace_all cuts its result; a
  // converted line must not inherit that limit.
  for (std::size_t size : {998u, 999u, 1000u}) {
    SCOPED_TRACE(size);
    // Sized by the output, not the input: for 998 the padding is 998 - 42 = 956 letters, which
    // makes the converted line exactly 998 long.
    std::string padding(size - linked.size(), 'a');
    EXPECT_EQ(convert("http://a.org/ " + padding), linked + padding);
  }
  // Each row passes 999 characters in its own way. In the first, 990 letters and a blank put the
  // link's tag at offset 991 and its URL at offset 1000; in the others escaping alone gives 2000
  // and 3840 characters before the links begin.
  struct {
    const char* label;
    std::string line;
    std::string expected;
  } cases[] = {
      {"link where the old cut fell inside the href", std::string(990, 'a') + " http://a.org/x\n",
       std::string(990, 'a') + " " + link("http://a.org/x") + "\n"},
      {"escaping makes the line five times longer",
       std::string(400, '&') + " http://a.org/ joe@x.org\n",
       repeat("&amp;", 400) + " " + link("http://a.org/") + " " + mail("joe@x.org") + "\n"},
      {"links of two schemes and an address at the end",
       std::string(960, '<') + " ftp://b.org/ http://a.org/ ann@x.org",
       repeat("&lt;", 960) + " " + link("ftp://b.org/") + " " + link("http://a.org/") + " " +
           mail("ann@x.org")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(convert(c.line), c.expected);
  }
}

class reference_line_test : public page_test {
 protected:
  void SetUp() override {
    // The override replaces the base SetUp, so it has to be called here, before messages are
    // added.
    page_test::SetUp();
    for (int n = 0; n <= 12; ++n) {
      message_fields fields = plain_fields("Ann", "Subject " + std::to_string(n));
      // Only this message gets a real date, so the row that refers by date can resolve to
      // 0007.html alone.
      if (n == 7) fields.date = "Sun, 12 Jan 1997 10:23:45 -0500";
      add_message(fields);
    }
    // Has to follow the last add_message, because it threads only what has been added by then.
    finish();
  }
};

// A resolved line gets one link, from the first character after the header name and its white
// space to the end of the line, and the first id picks the page. Each white space character before
// it becomes one blank, so blank, tab, blank give three. A reference header that resolves to
// nothing is only escaped, and even a URL in it stays plain.
TEST_F(reference_line_test, LinksResolvedReferences) {
  // Just the opening tag: the rows place the closing one themselves, since the link also covers
  // whatever follows the id.
  const std::string to12 = "<a href=\"0012.html\">";
  struct {
    const char* label;
    std::string line;
    std::string expected;
  } cases[] = {
      {"in-reply-to", "In-Reply-To: <m12@x.org>\n",
       "In-Reply-To: " + to12 + "&lt;m12@x.org&gt;</a>\n"},
      {"references, first id counts", "References: <m3@x.org> <m12@x.org>\n",
       "References: <a href=\"0003.html\">&lt;m3@x.org&gt; &lt;m12@x.org&gt;</a>\n"},
      {"continuation of four blanks", "    <m12@x.org>\n",
       "    " + to12 + "&lt;m12@x.org&gt;</a>\n"},
      {"continuation of a tab", "\t<m12@x.org> x\n", " " + to12 + "&lt;m12@x.org&gt; x</a>\n"},
      {"white space run as blanks", "In-Reply-To: \t <m12@x.org>\n",
       "In-Reply-To:   " + to12 + "&lt;m12@x.org&gt;</a>\n"},
      {"no blank: link after the colon", "In-Reply-To:<m12@x.org>\n",
       "In-Reply-To:" + to12 + "&lt;m12@x.org&gt;</a>\n"},
      {"no newline: one is added", "In-Reply-To: <m12@x.org>",
       "In-Reply-To: " + to12 + "&lt;m12@x.org&gt;</a>\n"},
      {"by date", "In-Reply-To: Your message dated: Sun, 12 Jan 1997 10:23:45 -0500.\n",
       "In-Reply-To: <a href=\"0007.html\">Your message dated: Sun, 12 Jan 1997 10:23:45 "
       "-0500.</a>\n"},
      {"by subject", "In-Reply-To: <Subject 5>\n",
       "In-Reply-To: <a href=\"0005.html\">&lt;Subject 5&gt;</a>\n"},
      {"unresolved: escaped, no links", "In-Reply-To: <nobody@x.org> http://a.org/\n",
       "In-Reply-To: &lt;nobody@x.org&gt; http://a.org/\n"},
      {"no reference in it", "References: none, see http://a.org/\n",
       "References: none, see http://a.org/\n"},
      {"indented without at sign: url path", "    <m12> http://a.org/\n",
       "    &lt;m12&gt; " + link("http://a.org/") + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(convert(c.line), c.expected);
  }
}

// Lines appended straight into a page (most of them skip the link search)
// come out as convert_line gives them, with hidden addresses too.
TEST_F(reference_line_test, AppendedLinesEqualConvertedOnes) {
  // Mixes lines with nothing to link, colons that belong to no scheme, at signs written as %40 or
  // as entities, and references that do and do not resolve, so that a shortcut taken by only one
  // of the two functions shows up as a difference.
  const char* lines[] = {"plain <text> & more\n",
                         "no newline",
                         "",
                         "see http://a.org/x.\n",
                         "ann@x.org wrote\n",
                         "ann%40x.org and ann&#64;x.org and ann&commat;x.org\n",
                         "In-Reply-To: <m12@x.org>\n",
                         "    <m7@x.org>\n",
                         "news:comp.lang\n",
                         "time 10:23\n",
                         "On Mon, 1 Jan 1990 00:32:37 +0100, Ann <a> & Bo wrote:\n",
                         "In-Reply-To: your note of Monday\n",
                         "References: <m12>\n",
                         "In-Reply-To: <Subject 5>\n",
                         "In-Reply-To: Your message dated: Sun, 12 Jan 1997 10:23:45 -0500.\n",
                         "see <ftp://x.org/a> & telnet://h:23\n",
                         "mailto:ann & file:///etc\n"};
  for (long hide : {0, 1}) {
    settings.hideaddresses = hide;
    for (const char* line : lines) {
      SCOPED_TRACE(std::string(line) + (hide != 0 ? " (hidden)" : ""));
      // Starting from a filled string shows that the call adds to the end and keeps what the page
      // already holds.
      std::string appended = "before ";
      append_converted_line(appended, line, "id@x.org", "Hi");
      EXPECT_EQ(appended, "before " + convert_line(line, "id@x.org", "Hi"));
    }
  }
  // Tests without a fixture of their own convert with the default.
  settings.hideaddresses = 0;
}

// Placeholders are filled one after another, $TO first: an address of "$ID$SUBJECT" is put in and
// then filled itself, giving "7Re:%20Q". The result stops at 999 characters, counted after
// encoding: 7 for "mailto:" and 992 letters, or 7, 3 for "%20" and 989 letters.
TEST(make_mailto, FillsTheTemplate) {
  struct {
    const char* label;
    // The order follows the parameters of make_mailto. All are strings, so swapping two would
    // still compile and quietly change what the rows test.
    std::string url_template, to, id, subject, expected;
  } cases[] = {
      {"plain address", "mailto:$TO", "joe@x.org", "i", "Hi", "mailto:joe@x.org"},
      {"blank as %20", "mailto:$TO", "joe smith@x.org", "i", "Hi", "mailto:joe%20smith@x.org"},
      {"quote as %22", "mailto:$TO", "a\"b@x.org\" x", "i", "Hi", "mailto:a%22b@x.org%22%20x"},
      {"Re: added", "$SUBJECT", "", "", "Hi there", "Re:%20Hi%20there"},
      {"RE: is not re:", "$SUBJECT", "", "", "RE: x", "Re:%20RE:%20x"},
      {"re: kept", "$SUBJECT", "", "", "re: x", "re:%20x"},
      {"Re: kept", "$SUBJECT", "", "", "Re:x", "Re:x"},
      {"all placeholders", "mailto:$TO?id=$ID&s=$SUBJECT", "a@b.c", "i d", "Q",
       "mailto:a@b.c?id=i%20d&s=Re:%20Q"},
      {"a placeholder inside a value", "mailto:$TO", "$ID$SUBJECT", "7", "Q", "mailto:7Re:%20Q"},
      {"a dollar that starts no placeholder", "mailto:$TO", "a$b@x", "7", "Q", "mailto:a$b@x"},
      {"a long address cut", "mailto:$TO", std::string(1000, 'a'), "i", "Q",
       "mailto:" + std::string(992, 'a')},
      {"a long address cut after its blanks are encoded", "mailto:$TO",
       " " + std::string(1000, 'a'), "i", "Q", "mailto:%20" + std::string(989, 'a')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(make_mailto(c.url_template, c.to, c.id, c.subject), c.expected);
  }
}

// The search resumes behind each match and never looks at text it has put in. "aaa" with "aa" to
// "b" leaves the last letter over and gives "ba"; "aa" with "a" to "aa" ends at "aaaa" instead of
// growing forever.
TEST(replace_all, ReplacesLeftToRight) {
  struct {
    std::string text, pattern, replacement, expected;
  } cases[] = {
      {"abc", "x", "y", "abc"}, {"a b  c", " ", "%20", "a%20b%20%20c"},
      {"aaa", "aa", "b", "ba"}, {"aa", "a", "aa", "aaaa"},
      {"", "a", "b", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(replace_all(c.text, c.pattern, c.replacement), c.expected);
  }
}

TEST(replace_all, CutsAtNineHundredNinetyNine) {
  for (std::size_t size : {998u, 999u, 1000u}) {
    SCOPED_TRACE(size);
    // Lengths 998 and 999 come through whole and 1000 loses one character. The explicit type is
    // needed because std::min cannot deduce one from a std::size_t and an int.
    std::string expected(std::min<std::size_t>(size, 999), 'b');
    EXPECT_EQ(replace_all(std::string(size, 'a'), "a", "b"), expected);
  }
}
