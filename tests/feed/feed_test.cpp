// The Atom feed, read back through an XML parser: every field of every
// entry, for mail whose subjects and names try to break out of the XML.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "e2e/archive_tree.h"
#include "feed/feed_writer.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace {

// Parses the feed with Python's XML parser and prints the feed's title, id
// and updated, then one JSON line per entry: id, title, author name and
// email, updated, link, summary (null when absent). A feed that is not
// well-formed XML makes the parser fail, and the output empty.
constexpr const char* feed_dump_script = R"(
import json, sys, xml.etree.ElementTree as tree
ns = {'a': 'http://www.w3.org/2005/Atom'}
feed = tree.parse(sys.argv[1]).getroot()
def text(node, path):
    found = node.find(path, ns)
    return None if found is None else found.text
print(json.dumps([text(feed, 'a:title'), text(feed, 'a:id'), text(feed, 'a:updated')]))
for e in feed.findall('a:entry', ns):
    print(json.dumps([text(e, 'a:id'), text(e, 'a:title'), text(e, 'a:author/a:name'),
                      text(e, 'a:author/a:email'), text(e, 'a:updated'),
                      e.find('a:link', ns).get('href'), text(e, 'a:summary')]))
)";

std::string feed_dump(const std::string& path) {
  run_result parsed = run_process({{"python3", "-c", feed_dump_script, path}, {{"PATH", "/usr/bin:/bin"}}});
  EXPECT_EQ(parsed.status, 0) << parsed.err;
  return parsed.out;
}

std::map<std::string, std::string> feed_environment(const std::string& home) {
  std::map<std::string, std::string> env = quiet_environment(home);
  env["CV_FEED"] = "1";
  return env;
}

// Subjects and names with markup, entities, an XML end marker, controls
// that XML forbids and a byte that is no UTF-8; a message without an id,
// and a newer one that repeats an id and has a bare carriage return in a
// body line (raw, an XML parser would read it as a line end).
const std::string hostile_mailbox =
    "From mallory@example.org Mon Jun 15 08:05:09 1998\n"
    "From: mallory@example.org (Mallory & 'Co' ]]> /name> \x07" "bel\xff)\n"
    "Subject: </title><entry>\"x\" 'y' &amp; ]]> bell\x07 esc\x1b[31m \xff end\n"
    "Message-Id: <dup%id/1@example.org>\n"
    "\n"
    "> quoted first\n"
    "Line one <b>&amp;</b>\n"
    "\n"
    "Line two\x01 control\n"
    "\n"
    "-- \n"
    "sig\n"
    "\n"
    "From plain@example.org Sun Jun 14 09:00:00 1998\n"
    "From: Plain Person <plain@example.org>\n"
    "Subject: Plain\n"
    "\n"
    "1\n2\n3\n4\n5\n6\n7\n8\n"
    "\n"
    "From late@example.org Tue Jun 16 10:00:00 1998\n"
    "From: Late <late@example.org>\n"
    "Subject: Repeated id\n"
    "Message-Id: <dup%id/1@example.org>\n"
    "\n"
    "R\xc3\xa9sum\xc3\xa9\n"
    "hello\rworld\n";

}  // namespace

TEST(Feed, HostileFieldsReadBackExactly) {
  scoped_temp_dir home, work;
  write_file(work.file("mbox"), hostile_mailbox);
  run_result run = run_corvane(
      {{"-m", work.file("mbox"), "-d", work.file("out"), "-l", "a&b"}, feed_environment(home.path()), "", ""});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(first_difference(
                "[\"a&b\", \"urn:corvane:a%26b\", \"1998-06-16T10:00:00Z\"]\n"
                "[\"mid:dup%25id%2F1@example.org\", \"Repeated id\", \"Late\", \"late@example.org\", "
                "\"1998-06-16T10:00:00Z\", \"0002.html\", \"R\\u00e9sum\\u00e9\\nhello\\rworld\"]\n"
                "[\"urn:corvane:a%26b:0000.html\", \"</title><entry>\\\"x\\\" 'y' &amp; ]]> bell esc[31m "
                "\\ufffd end\", \"Mallory & 'Co' ]]> /name> bel\\ufffd\", \"mallory@example.org\", "
                "\"1998-06-15T08:05:09Z\", \"0000.html\", \"Line one <b>&amp;</b>\\nLine two control\\n-- \\nsig\"]\n"
                "[\"urn:corvane:a%26b:0001.html\", \"Plain\", \"Plain Person\", \"plain@example.org\", "
                "\"1998-06-14T09:00:00Z\", \"0001.html\", \"1\\n2\\n3\\n4\\n5\\n6\"]\n",
                feed_dump(work.file("out/atom.xml"))),
            "");
  std::string index = read_file(work.file("out/index.html"));
  EXPECT_NE(index.find("<link rel=\"alternate\" type=\"application/atom+xml\" href=\"atom.xml\">\n"),
            std::string::npos);
}

TEST(Feed, HoldsTheNewestFiftyAndUpdateRunsKeepItAsOneRunWritesIt) {
  constexpr int messages = 53;
  scoped_temp_dir home, work;
  std::vector<std::string> mails;
  std::string mailbox;
  for (int i = 0; i < messages; ++i) {
    // Days run backwards for the first few messages, so page order and
    // date order differ.
    int day = i < 3 ? 28 - i : i % 28 + 1;
    char mail[400];
    std::snprintf(mail, sizeof mail,
                  "From m%d@example.org Mon Mar %02d 10:%02d:00 2003\n"
                  "From: M%d <m%d@example.org>\nSubject: Number %d\nMessage-Id: <%d@example.org>\n\n"
                  "Body %d\n> quoted %d\n\n",
                  i, day, i % 60, i, i, i, i, i, i);
    mails.push_back(mail);
    mailbox += mail;
  }
  write_file(work.file("mbox"), mailbox);
  std::string whole = work.file("whole"), pieces = work.file("pieces");
  run_result run = run_corvane(
      {{"-m", work.file("mbox"), "-d", whole, "-l", "devel"}, feed_environment(home.path()), "", ""});
  ASSERT_EQ(run.status, 0) << run.err;
  for (const std::string& mail : mails) {
    run_result added = run_corvane(
        {{"-u", "-i", "-d", pieces, "-l", "devel"}, feed_environment(home.path()), mail, ""});
    ASSERT_EQ(added.status, 0) << added.err;
  }
  std::string dump = feed_dump(whole + "/atom.xml");
  EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 1 + static_cast<long>(max_feed_entries));
  EXPECT_NE(dump.find("\n[\"mid:0@example.org\", \"Number 0\""), std::string::npos);
  EXPECT_EQ(dump.find("\"Number 28\""), std::string::npos);  // the oldest one
  EXPECT_EQ(first_difference(read_file(whole + "/atom.xml"), read_file(pieces + "/atom.xml")), "");
}

TEST(Feed, EntryIdsAreUris) {
  struct {
    const char* msgid;
    int number;
    const char* id;
  } cases[] = {
      {"<a b@x>", 7, "mid:a%20b@x"},
      {"plain@example.org", 7, "mid:plain@example.org"},
      {"<\"q\"#%/?[]@x>", 1, "mid:%22q%22%23%25%2F%3F%5B%5D@x"},
      {"\xff\x07", 1, "mid:%FF%07"},
      {"", 12, "urn:corvane:devel:0012.html"},
      {"<>", 3, "urn:corvane:devel:0003.html"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.msgid);
    EXPECT_EQ(entry_id(c.msgid, c.number, "urn:corvane:devel"), c.id);
  }
}
