// Whole runs of the corvane binary over mailboxes written by an attacker
// (tests/hostile/fixtures) and over mailboxes built to be deep or large,
// checked without a browser: every run completes, every message reaches a
// page of its own under its own number with its words in the text a reader
// sees, no page carries markup that runs, loads or restyles anything, the
// header comments end where the writer ended them, and every link holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "e2e/archive_tree.h"
#include "hostile/hostile_fixtures.h"
#include "hostile/parsed_page.h"
#include "page_format/themed_frame.h"
#include "pages/markup_audit.h"
#include "support/temp_dir.h"
#include "archive_dir/settings_state.h"
#include "update/header_state.h"

namespace {

constexpr const char* index_files[] = {"index.html", "thread.html", "subject.html", "author.html"};

std::string page_file(std::size_t n) {
  char name[32];
  std::snprintf(name, sizeof name, "%04zu.html", n);
  return name;
}

// The article pages of `dir`: the names made of digits and ".html".
std::vector<std::string> article_pages(const std::string& dir) {
  std::vector<std::string> pages;
  for (const std::string& name : file_names(dir))
    if (name.size() > 5 && name.find_first_not_of("0123456789") == name.size() - 5 &&
        name.ends_with(".html"))
      pages.push_back(name);
  return pages;
}

// "0000.html" to the page of message count - 1.
std::vector<std::string> page_files(std::size_t count) {
  std::vector<std::string> pages;
  for (std::size_t n = 0; n < count; ++n) pages.push_back(page_file(n));
  return pages;
}

// The comments a page may hold: its seven header comments first, then only
// the marker comments of the writer.
std::vector<std::string> unexpected_comments(const std::vector<std::string>& comments) {
  static const char* const header_keys[] = {" received=\"", " sent=\"", " name=\"",     " email=\"",
                                            " subject=\"",  " id=\"",   " inreplyto=\""};
  static const std::vector<std::string> markers = {" next=\"start\" ", " nextthread=\"start\" ",
                                                   " reply=\"end\" ", " body=\"start\" ",
                                                   " body=\"end\" "};
  std::vector<std::string> wrong;
  for (std::size_t i = 0; i < comments.size(); ++i) {
    const std::string& comment = comments[i];
    bool fits = i < 7 ? comment.starts_with(header_keys[i]) && comment.ends_with("\" ")
                      : std::find(markers.begin(), markers.end(), comment) != markers.end();
    if (!fits) wrong.push_back(std::to_string(i) + ": " + comment);
  }
  if (comments.size() < 7) wrong.push_back("fewer than seven comments");
  return wrong;
}

// A saved attachment: "NNNN-K" and an extension a server serves as
// harmless ("0012-2.png").
bool is_saved_attachment(const std::string& name) {
  static const std::regex saved(R"([0-9]{4,}-[0-9]+\.(txt|png|jpg|gif|webp|pdf|bin))");
  return std::regex_match(name, saved);
}

// No page of the archive in `dir`, nor its header state file, carries
// active markup, each of its `messages` article pages only its own
// comments, and every other file is a saved attachment.
void expect_clean_markup(const std::string& dir, std::size_t messages) {
  std::vector<std::string> articles = page_files(messages);
  for (const std::string& name : file_names(dir)) {
    SCOPED_TRACE(name);
    if (!name.ends_with(".html") && name != header_state_name && name != settings_state_name) {
      EXPECT_TRUE(is_saved_attachment(name));
      continue;
    }
    markup_audit audit = audit_markup(read_file(dir + "/" + name));
    EXPECT_EQ(audit.findings, std::vector<std::string>{});
    if (std::find(articles.begin(), articles.end(), name) != articles.end()) {
      EXPECT_EQ(unexpected_comments(audit.comments), std::vector<std::string>{});
    }
  }
}

// Every word of `words` is in the text a reader sees of `page`, not in an
// attribute or a comment.
void expect_visible_words(const std::string& page, const std::vector<std::string>& words) {
  std::string text = parse_page(page).text;
  for (const std::string& word : words) EXPECT_NE(text.find(word), std::string::npos) << word;
}

// The links of the fixture's archive that have nowhere to land: the
// thread-index links of its unthreaded messages.
std::vector<std::string> unthreaded_links(const hostile_fixture& fixture) {
  std::vector<std::string> links;
  for (int n : fixture.unthreaded)
    links.push_back(page_file(static_cast<std::size_t>(n)) + ": thread.html#" + std::to_string(n));
  return links;
}

// The thread index of `dir` has an anchor for the first, the middle and the
// last of `count` messages.
void expect_thread_anchors(const std::string& dir, int count) {
  std::string threads = read_file(dir + "/thread.html");
  for (int n : {0, count / 2, count - 1})
    EXPECT_NE(threads.find("<a name=\"" + std::to_string(n) + "\">"), std::string::npos) << n;
}

// Converts the generated mailbox text `mailbox` of `count` messages in
// `work` with the first rendering and checks that the run completes with a
// page for each message. Gives the archive's directory.
std::string convert_generated(const scoped_temp_dir& work, const std::string& mailbox, int count) {
  write_file(work.file("mbox"), mailbox);
  std::string dir = work.file("out");
  run_result result = convert_mailbox(work.file("mbox"), dir, body_renderings().front(), work.path());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(article_pages(dir).size(), static_cast<std::size_t>(count));
  return dir;
}

}  // namespace

TEST(HostileArchive, EveryRenderingRunsNothingAndShowsEveryMessage) {
  scoped_temp_dir home;
  for (const body_rendering& rendering : body_renderings()) {
    for (const hostile_fixture& fixture : hostile_fixtures()) {
      SCOPED_TRACE(fixture.name + " " + rendering.name);
      std::string dir = home.file(fixture.name + "-" + rendering.name);
      run_result result =
          convert_mailbox(fixture_mailbox(fixture), dir, rendering, home.path(), fixture.mime);
      ASSERT_EQ(result.status, 0) << result.err;
      EXPECT_EQ(result.err, "");
      EXPECT_EQ(temporary_files(dir), std::vector<std::string>{});
      // Nothing forged from a long line, a NUL or a stray carriage return,
      // nothing lost.
      EXPECT_EQ(article_pages(dir), page_files(fixture.words.size()));
      for (const char* index : index_files) EXPECT_TRUE(file_exists(dir + "/" + index)) << index;
      for (std::size_t n = 0; n < fixture.words.size(); ++n) {
        SCOPED_TRACE(page_file(n));
        expect_visible_words(read_file(dir + "/" + page_file(n)), fixture.words[n]);
      }
      expect_clean_markup(dir, fixture.words.size());
      EXPECT_EQ(broken_parsed_links(dir), unthreaded_links(fixture));
    }
  }
}

// What of a themed page can carry mail: its body, without the search
// field of its navigation (before <main>, the frame's own form). The head
// is the frame's own (its links and meta elements), the title in it
// escaped text.
std::string themed_body(const std::string& page) {
  std::size_t body = page.find("<body");
  std::string out = body == std::string::npos ? page : page.substr(body);
  std::string field;
  append_search_field(field, "");
  std::size_t at = out.find(field);
  if (at != std::string::npos && at < out.find("<main")) out.erase(at, field.size());
  return out;
}

// With every feature on at once (modern mail, monthly volumes, search,
// feed, theme, raw and a reply address), each fixture still reaches a page
// per message with its words, and no page body of the archive carries
// active markup. The search page, the program's own form and script, holds
// no mail.
TEST(HostileArchive, EveryFeatureOnRunsNothingAndShowsEveryMessage) {
  scoped_temp_dir home;
  for (const hostile_fixture& fixture : hostile_fixtures()) {
    SCOPED_TRACE(fixture.name);
    std::string dir = home.file(fixture.name);
    run_result result = convert_with_every_feature(fixture_mailbox(fixture), dir, home.path());
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(article_pages(dir), page_files(fixture.words.size()));
    for (std::size_t n = 0; n < fixture.words.size(); ++n) {
      SCOPED_TRACE(page_file(n));
      expect_visible_words(read_file(dir + "/" + page_file(n)), fixture.words[n]);
    }
    std::vector<std::string> pages = html_files_below(dir);
    EXPECT_EQ(std::erase(pages, "search.html"), 1u);
    EXPECT_GE(pages.size(), fixture.words.size() + 4);  // the indexes of a volume
    for (const std::string& page : pages) {
      SCOPED_TRACE(page);
      EXPECT_EQ(audit_markup(themed_body(read_file(dir + "/" + page))).findings,
                std::vector<std::string>{});
    }
  }
}

// What the hostile mailboxes must give beyond safety: long lines and NULs
// forge nothing, CR LF mailboxes are read, passages are recognised.
TEST(HostileArchive, MalformedInputIsReadAsMeant) {
  scoped_temp_dir home;
  const body_rendering& html = body_renderings().front();
  struct {
    const char* label;
    const char* fixture;
    int page;
    std::string expected;  // a text the page holds
  } cases[] = {
      {"a blank piece does not end a header", "passages", 13, "<!-- name=\"Real\" -->\n"},
      {"a forged separator stays in its body", "passages", 12,
       "<br>\nSubject: forged &lt;script&gt;"},
      {"a long line's second piece opens no passage", "passages", 11,
       "\n&lt;html&gt;&lt;img src=x onerror="},
      {"a NUL in a separator line is read as a question mark", "bytes", 0,
       "\nFrom?forged Tue Jan 14 10:00:00 1997<br>\n"},
      {"CR LF: fields without CR", "crlf", 1, "<!-- subject=\"Re: crlf\" -->\n"},
      {"CR LF: the reply is found", "crlf", 1, "<li> <b>In reply to:</b> <a href=\"0000.html\">"},
      {"CR LF: passage and signature", "crlf", 1, "\n<b>canaryC1</b>\n\n<pre>\n-- \nsig\n</pre>\n"},
      {"LF first: stray CRs stay", "lf_with_cr", 2, "bare\rcarriage return<br>\n"},
      {"a bare LF separator after CR LF ones keeps its CRs", "mixed", 1,
       "\ncanaryM1 ends the message\r<br>\n"},
      {"LF first: a passage line ending in CR LF", "lf_with_cr", 3, "\n<b>canaryR3</b>\n"},
      {"lines before the first separator are a message", "no_separator", 0,
       "<!-- name=\"Orphan\" -->\n"},
      {"a message in a ring links the one it answers", "cycles", 3,
       "<li> <b>In reply to:</b> <a href=\"0005.html\">"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::string dir = home.file(c.fixture);
    if (!file_exists(dir)) {
      ASSERT_EQ(convert_mailbox(fixture_mailbox({c.fixture, {}}), dir, html, home.path()).status, 0);
    }
    EXPECT_NE(read_file(dir + "/" + page_file(static_cast<std::size_t>(c.page))).find(c.expected),
              std::string::npos);
  }
}

// The last pages of the modern-mail fixture, read as meant and escaped: a
// bare content type is text in the charset it names (an "html" one too,
// never HTML) and is not saved; the name comes from nested comments, cut at
// its bound; a forwarded quoted name keeps its parentheses; an encoded word
// with blanks is decoded, a broken one left as written.
TEST(HostileArchive, ModernMailDetailsAreReadAsMeant) {
  scoped_temp_dir home;
  std::string dir = home.file("mime");
  hostile_fixture mime = {"mime", {}, {}, 1};
  ASSERT_EQ(convert_mailbox(fixture_mailbox(mime), dir, body_renderings().front(), home.path(), 1).status, 0);
  struct {
    const char* label;
    int page;
    std::string expected;  // a text the page holds
  } cases[] = {
      {"a bare type in its charset", 9, "\ncanaryX9 &lt;script&gt;document.title='PWNED'&lt;/script&gt;<br>\n"},
      {"a bare html type is text", 9, "\n&lt;p&gt;canaryX9b&lt;/p&gt;&lt;script&gt;document.title='PWNED'"},
      {"the name in nested comments", 10,
       "<!-- name=\"&lt;script&gt;document.title='PWNED'&lt;/script&gt; (--&gt; &lt;img src=x "
       "onerror=\"document.title\" -->\n"},
      {"a forwarded quoted name", 10,
       "<i>&gt; From: \"Eve --&gt; &lt;script&gt;document.title='PWNED'&lt;/script&gt; (x)\" &lt;"},
      {"encoded words with blanks", 11,
       "<!-- subject=\"&lt;script&gt; document.title='PWNED' &lt;/script&gt; "
       "=?utf-8?Q?&lt;i&gt;caf=E9 x&lt;/i&gt;?=\" -->\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_NE(read_file(dir + "/" + page_file(static_cast<std::size_t>(c.page))).find(c.expected),
              std::string::npos);
  }
  for (const std::string& name : file_names(dir)) EXPECT_FALSE(name.starts_with("0009-")) << name;
}

// A thread as long as the mailbox: nothing recurses as deep as the chain.
TEST(HostileArchive, ReplyChainOfTwoThousandMessages) {
  constexpr int count = 2000;
  scoped_temp_dir work;
  std::string dir = convert_generated(work, reply_chain_mailbox(count), count);
  ASSERT_FALSE(testing::Test::HasFailure());
  for (std::size_t n = 0; n < count; ++n) {
    std::string page = read_file(dir + "/" + page_file(n));
    SCOPED_TRACE(page_file(n));
    EXPECT_NE(page.find("word" + std::to_string(n) + "<br>\n"), std::string::npos);
    if (n > 0) {
      EXPECT_NE(page.find("<b>In reply to:</b> <a href=\"" + page_file(n - 1) + "\">"),
                std::string::npos);
    }
    if (n + 1 < count) {
      EXPECT_NE(page.find("<b>Next in thread:</b> <a href=\"" + page_file(n + 1) + "\">"),
                std::string::npos);
      EXPECT_NE(page.find("<b>Reply:</b> <a href=\"" + page_file(n + 1) + "\">"),
                std::string::npos);
    }
    if (testing::Test::HasFailure()) break;
  }
  std::string thread_index = read_file(dir + "/thread.html");
  for (std::size_t n = 0; n < count; ++n)
    ASSERT_NE(thread_index.find("<a href=\"" + page_file(n) + "\">"), std::string::npos) << n;
  expect_thread_anchors(dir, count);
}

// A large mailbox in date order (whose date order is a chain too): every
// page, the date index in order, and the thread index.
TEST(HostileArchive, TwentyThousandMessagesInDateOrder) {
  constexpr int count = 20000;
  scoped_temp_dir work;
  std::string dir = convert_generated(work, date_ordered_mailbox(count), count);
  ASSERT_FALSE(testing::Test::HasFailure());
  std::string date_index = read_file(dir + "/index.html");
  std::size_t at = 0;
  for (std::size_t n = 0; n < count; ++n) {
    std::string entry = "<li> <a href=\"" + page_file(n) + "\"><b>topic " + std::to_string(n) +
                        "</b></a> <a name=\"" + std::to_string(n) + "\">";
    at = date_index.find(entry, at);
    ASSERT_NE(at, std::string::npos) << "entry " << n << " missing or out of order";
  }
  EXPECT_NE(read_file(dir + "/" + page_file(count - 1)).find("body 19999<br>\n"),
            std::string::npos);
  expect_thread_anchors(dir, count);
}

// An update run adds the whole fixture as one new message (its separator
// lines dropped) to the archive of the fixture: the new page and every page
// patched for it stay as clean as before.
TEST(HostileArchive, UpdateRunKeepsPatchedPagesClean) {
  scoped_temp_dir home;
  for (const hostile_fixture& fixture : hostile_fixtures()) {
    SCOPED_TRACE(fixture.name);
    std::string dir = home.file(fixture.name);
    std::string mailbox = fixture_mailbox(fixture);
    run_result first =
        convert_mailbox(mailbox, dir, body_renderings().front(), home.path(), fixture.mime);
    ASSERT_EQ(first.status, 0) << first.err;
    std::map<std::string, std::string> env = quiet_environment(home.path());
    env["CV_MIME"] = std::to_string(fixture.mime);
    run_result update = run_corvane(
        {{"-c", "NONE", "-u", "-i", "-d", dir, "-l", "hostile"}, env, read_file(mailbox), ""});
    ASSERT_EQ(update.status, 0) << update.err;
    std::size_t added = fixture.words.size();
    EXPECT_EQ(article_pages(dir), page_files(added + 1));
    expect_visible_words(read_file(dir + "/" + page_file(added)), fixture.words.front());
    expect_clean_markup(dir, added + 1);
  }
}

// Modern mail too large to check in: ten thousand nested multiparts and a
// 50 MB base64 part. Both are listed on their pages and neither is
// followed or saved; the run stays within its time and memory.
TEST(HostileArchive, MimeGiantsAreListedNotFollowed) {
  constexpr int nesting = 10000;
  constexpr std::size_t big_part = 50 * 1000 * 1000;
  std::string nested = "From a@x.org Mon Jan  6 10:00:00 1997\nMIME-Version: 1.0\n"
                       "Content-Type: multipart/mixed; boundary=b0\n\n--b0\n\ncanaryG0\n";
  for (int i = 1; i < nesting; ++i)
    nested += "--b" + std::to_string(i - 1) + "\nContent-Type: multipart/mixed; boundary=b" +
              std::to_string(i) + "\n\n";
  std::string line(76, 'A');
  std::string big = "From a@x.org Mon Jan  6 10:01:00 1997\nMIME-Version: 1.0\n"
                    "Content-Type: multipart/mixed; boundary=big\n\n--big\n\ncanaryG1\n--big\n"
                    "Content-Type: application/octet-stream; name=big.bin\n"
                    "Content-Transfer-Encoding: base64\n\n";
  big.reserve(big_part * 4 / 3 + big_part / 50);
  for (std::size_t bytes = 0; bytes < big_part; bytes += 57) big += line + "\n";
  big += "--big--\n";

  scoped_temp_dir work;
  write_file(work.file("mbox"), nested + big);
  std::string dir = work.file("out");
  run_result result =
      convert_mailbox(work.file("mbox"), dir, body_renderings().front(), work.path(), 1);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(article_pages(dir), page_files(2));
  std::string deep = read_file(dir + "/" + page_file(0));
  expect_visible_words(deep, {"canaryG0", "nested too deeply"});
  std::string large = read_file(dir + "/" + page_file(1));
  expect_visible_words(large, {"canaryG1", "big.bin", "not saved: larger than the limit"});
  EXPECT_FALSE(file_exists(dir + "/0001-1.bin"));
  expect_clean_markup(dir, 2);
}
