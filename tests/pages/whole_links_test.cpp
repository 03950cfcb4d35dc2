/*
 * One line of mail text at a time is converted to HTML and compared with the exact expected bytes.
 * The first test goes through append_converted_line three times per line, with the global settings
 * choosing the conversion, and so also covers that choice; the second calls append_whole_links
 * directly with addresses hidden. The settings are shared by the whole process, so they are reset
 * before each conversion and again afterwards. Expected anchors are built by two small helpers
 * where the shown text equals the target, and are spelled out where escaping makes them differ.
 */
#include "pages/whole_links.h"

#include <gtest/gtest.h>

#include <string>

#include "pages/link_conversion.h"
#include "settings/settings.h"

namespace {

// The target goes unescaped into both the href and the text, so it must hold no "&" or "<". Cases
// with those characters write their anchor by hand.
std::string link(const std::string& target) {
  return "<a href=\"" + target + "\">" + target + "</a>";
}

// The address stands alone after "mailto:", with no query for a subject or an id.
std::string mail(const std::string& address) {
  return "<a href=\"mailto:" + address + "\">" + address + "</a>";
}

// The line as a page of mode `mode` shows it: 0 plain, 1 with mime on,
// 2 with the theme on.
std::string convert_in(int mode, std::string_view line) {
  // Settings left by an earlier test would change the result, so each call starts from the
  // defaults and then turns on at most one of the two switches.
  reset_settings();
  settings.mime = mode == 1 ? 1 : 0;
  settings.theme = mode == 2 ? 1 : 0;
  std::string out;
  // The id and subject passed here appear in none of the expected texts.
  append_converted_line(out, line, "id@x.org", "Hi");
  reset_settings();
  return out;
}

const std::string apache_hash = "2e5ba8d52a7b0fc1d1a5e6cfa3f4ad9c4d4e1c3b0e3bbfd8e5ea5a2c";

}  // namespace

// Each line in mode 0 (the conversion as always) and with mime or the theme
// on, where URLs are linked whole and only real addresses get mail links.
TEST(append_whole_links, LinksUrlsWholeAndOnlyRealAddresses) {
  // This is 93 bytes long (37 before the hash, 56 in it), so the limit of 100 bytes is not reached
  // until a list name follows.
  const std::string permalink = "https://lists.apache.org/thread.html/" + apache_hash;
  const std::string long_url = "http://a.org/" + std::string(max_whole_url - 13, 'x');
  struct {
    const char* label;
    std::string line;
    // Mode 0 ends a URL at "&" and at 100 bytes, links one URL of a line, and may take a URL or a
    // shell prompt with "@" in it for an address. These texts pin that output as it is, broken
    // anchors included, so a change to the whole-URL form cannot alter it unnoticed.
    std::string mode0;
    std::string whole;
  } cases[] = {
      // The shapes that made broken links.
      {"revision url", "see https://svn.apache.org/repos/asf/trunk@1163274.\n",
       "see <a href=\"mailto:https://svn.apache.org/repos/asf/trunk@1163274\">"
       "https://svn.apache.org/repos/asf/trunk@1163274</a>.\n",
       "see " + link("https://svn.apache.org/repos/asf/trunk@1163274") + ".\n"},
      {"permalink with an encoded list", permalink + "@%3Cdev.kiln.apache.org%3E\n",
       mail(permalink + "@%3Cdev") + ".kiln.apache.org%3E\n",
       link(permalink + "@%3Cdev.kiln.apache.org%3E") + "\n"},
      {"permalink with the list in brackets", "[1] " + permalink + "@<dev.kiln.apache.org>\n",
       "[1] " + permalink + "@&lt;dev.kiln.apache.org&gt;\n",
       "[1] <a href=\"" + permalink + "@%3Cdev.kiln.apache.org%3E\">" + permalink +
           "@&lt;dev.kiln.apache.org&gt;</a>\n"},
      {"bare scheme", "type http:// and the host\n",
       "type " + link("http://") + " and the host\n", "type http:// and the host\n"},
      {"no host before the path", "http:///kiln/ or https://\n",
       link("http:///kiln/") + " or https://\n", "http:///kiln/ or https://\n"},
      {"bare scheme then a url", "http:// or http://a.org/\n", link("http://") + " or http://a.org/\n",
       "http:// or " + link("http://a.org/") + "\n"},
      {"shell prompt", "joe@kiln:~/kiln.git$ git log\n", mail("joe@kiln:~/kiln.git$") + " git log\n",
       "joe@kiln:~/kiln.git$ git log\n"},
      {"prompt with a dotted host", "joe@kiln.x.org:~/repo$ make\n",
       mail("joe@kiln.x.org:~/repo$") + " make\n", "joe@kiln.x.org:~/repo$ make\n"},
      {"scp path", "git clone git@git.x.org:kiln/kiln.git\n",
       "git clone " + mail("git@git.x.org:kiln/kiln.git") + "\n",
       "git clone git@git.x.org:kiln/kiln.git\n"},
      {"address after a prompt", "joe@kiln:~$ mail ann@x.org\n", "joe@kiln:~$ mail ann@x.org\n",
       "joe@kiln:~$ mail " + mail("ann@x.org") + "\n"},
      {"header name before the address", "Cc:ann@x.org\n", mail("Cc:ann@x.org") + "\n",
       "Cc:" + mail("ann@x.org") + "\n"},
      {"scheme inside a word", "goodnews:a.b\n", "good" + link("news:a.b") + "\n", "goodnews:a.b\n"},
      {"news in prose", "Good news: it builds\n", "Good " + link("news:") + " it builds\n",
       "Good news: it builds\n"},
      {"ampersand in a query", "http://a.org/?a=1&b=2\n", link("http://a.org/?a=1") + "&amp;b=2\n",
       "<a href=\"http://a.org/?a=1&amp;b=2\">http://a.org/?a=1&amp;b=2</a>\n"},
      {"every url of a line", "http://a.org/ and http://b.org/\n",
       link("http://a.org/") + " and http://b.org/\n",
       link("http://a.org/") + " and " + link("http://b.org/") + "\n"},
      {"no link inside a link", "x http://h/news:y\n",
       "x <a href=\"http://h/<a href=\"news:y\">news:y</a>\">http://h/news:y</a>\n",
       "x " + link("http://h/news:y") + "\n"},
      {"url past 100 bytes", "http://a.org/" + apache_hash + apache_hash + "\n",
       link(("http://a.org/" + apache_hash + apache_hash).substr(0, 100)) +
           ("http://a.org/" + apache_hash + apache_hash).substr(100) + "\n",
       link("http://a.org/" + apache_hash + apache_hash) + "\n"},
      {"longest url linked", long_url + " z", link(long_url.substr(0, 100)) + long_url.substr(100) + " z",
       link(long_url) + " z"},
      {"longer url left as text", long_url + "y z",
       link(long_url.substr(0, 100)) + long_url.substr(100) + "y z", long_url + "y z"},
      {"unmatched parenthesis", "(see http://a.org/x_(y)).\n",
       "(see " + link("http://a.org/x_(y") + ")).\n", "(see " + link("http://a.org/x_(y)") + ").\n"},
      {"trailing comma", "http://a.org/x, then\n", link("http://a.org/x") + ", then\n",
       link("http://a.org/x") + ", then\n"},
      // Neighbours that keep their links.
      {"url in brackets", "<http://a.org/x>\n", "&lt;" + link("http://a.org/x") + "&gt;\n",
       "&lt;" + link("http://a.org/x") + "&gt;\n"},
      {"url with a user", "http://u@h.org/ x\n", link("http://u@h.org/") + " x\n",
       link("http://u@h.org/") + " x\n"},
      {"from header", "From: Joe <joe@x.org>\n", "From: Joe &lt;" + mail("joe@x.org") + "&gt;\n",
       "From: Joe &lt;" + mail("joe@x.org") + "&gt;\n"},
      {"address ending a sentence", "ask joe@x.org.\n", "ask " + mail("joe@x.org") + ".\n",
       "ask " + mail("joe@x.org") + ".\n"},
      {"address then colon", "joe@x.org: yes\n", mail("joe@x.org:") + " yes\n",
       mail("joe@x.org") + ": yes\n"},
      {"address in parentheses", "(joe.smith@x.org)\n", "(" + mail("joe.smith@x.org") + ")\n",
       "(" + mail("joe.smith@x.org") + ")\n"},
      {"mailto url", "mailto:joe@x.org and ann@x.org\n", link("mailto:joe@x.org") + " and ann@x.org\n",
       link("mailto:joe@x.org") + " and ann@x.org\n"},
      {"ftp and news", "ftp://b.org/f news:comp.lang.c\n",
       link("ftp://b.org/f") + " " + link("news:comp.lang.c") + "\n",
       link("ftp://b.org/f") + " " + link("news:comp.lang.c") + "\n"},
      {"file url without a host", "file:///etc/kiln.conf\n", link("file:///etc/kiln.conf") + "\n",
       link("file:///etc/kiln.conf") + "\n"},
      {"only the first address", "ann@x.org, joe@y.org\n", mail("ann@x.org") + ", joe@y.org\n",
       mail("ann@x.org") + ", joe@y.org\n"},
      {"no dot in the domain", "joe@localhost\n", "joe@localhost\n", "joe@localhost\n"},
      {"the word message", "a message from joe@x.org\n", "a message from joe@x.org\n",
       "a message from joe@x.org\n"},
      {"a message id line", "Message-Id: <joe@x.org>\n", "Message-Id: &lt;joe@x.org&gt;\n",
       "Message-Id: &lt;joe@x.org&gt;\n"},
      {"escaped text", "a <b> & \"c\"\n", "a &lt;b&gt; &amp; \"c\"\n", "a &lt;b&gt; &amp; \"c\"\n"},
  };
  // Modes 1 and 2 share one expected text, since either setting alone must switch to whole links.
  // The label names the failing case, as the three checks look alike in a report.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(convert_in(0, c.line), c.mode0);
    EXPECT_EQ(convert_in(1, c.line), c.whole);
    EXPECT_EQ(convert_in(2, c.line), c.whole);
  }
}

// Hidden addresses get no mail link in either form; URLs are still linked.
TEST(append_whole_links, HiddenAddressesGetNoMailLinks) {
  struct {
    std::string line;
    std::string expected;
  } cases[] = {
      {"mail joe@x.org\n", "mail joe at x.org\n"},
      {"mailto:joe@x.org http://a.org/\n", "mailto:joe at x.org " + link("http://a.org/") + "\n"},
      {"https://a.org/trunk@12\n", link("https://a.org/trunk") + " at 12\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // The reset comes before the two assignments, as it would undo them.
    reset_settings();
    settings.mime = 1;
    settings.hideaddresses = 1;
    std::string out;
    append_whole_links(out, c.line, "id", "Hi");
    EXPECT_EQ(out, c.expected);
  }
  // Without this last reset, hidden addresses would carry over into later tests of the same
  // process.
  reset_settings();
}
