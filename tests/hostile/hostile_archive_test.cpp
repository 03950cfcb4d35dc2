// Whole runs of the corvane binary over mailboxes written by an attacker
// (tests/hostile/fixtures) and over mailboxes built to be deep or large:
// every run completes, every message reaches a page of its own under its own
// number, no page carries markup that runs, loads or restyles anything, the
// header comments end where the writer ended them, and every link holds.
//
// Every payload in the fixtures that would run script sets document.title to
// "CORVANE-PWNED"; every message ends with a line "end of message <name>-<n>"
// outside any HTML passage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "hostile/parsed_page.h"
#include "pages/markup_audit.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace {

std::string fixture(const std::string& name) {
  return std::string(CORVANE_SOURCE_DIR) + "/tests/hostile/fixtures/" + name + ".mbox";
}

std::string page_file(std::int32_t n) {
  char name[32];
  std::snprintf(name, sizeof name, "%.4d.html", n);
  return name;
}

// A normal run over `mbox` into a fresh directory, with a fixed clock and
// zone and no configuration file.
class converted_archive {
 public:
  // `settings`: environment variables such as CV_SHOWHTML for the run.
  explicit converted_archive(const std::string& mbox,
                             const std::map<std::string, std::string>& settings = {}) {
    std::map<std::string, std::string> env = quiet_environment(home_.path());
    env.insert(settings.begin(), settings.end());
    result_ =
        run_corvane({{"-c", "NONE", "-m", mbox, "-d", out_dir(), "-l", "hostile"}, env, "", ""});
  }

  std::string out_dir() const { return work_.file("out"); }
  std::string page(std::int32_t n) const { return read_file(out_dir() + "/" + page_file(n)); }
  bool has_page(std::int32_t n) const { return file_exists(out_dir() + "/" + page_file(n)); }
  const run_result& result() const { return result_; }

 private:
  scoped_temp_dir home_;
  scoped_temp_dir work_;
  run_result result_;
};

struct fixture_case {
  const char* name;
  std::int32_t messages;
  // Messages that answer themselves, sit in a ring of replies or answer a
  // message of a ring: they are in no thread, so the thread index has no
  // anchor for them, yet their pages link to it.
  std::vector<std::int32_t> unthreaded;
};

// The fixtures and the number of messages each must give: nothing forged
// from a long line, a NUL or a stray carriage return, nothing lost.
const fixture_case fixtures[] = {
    {"headers", 4, {1}},   {"html", 9, {}},         {"long_lines", 2, {}},
    {"bytes", 2, {}},      {"crlf", 3, {}},         {"mixed", 2, {}},
    {"lf_with_cr", 2, {}}, {"no_separator", 2, {}}, {"cycles", 4, {0, 1, 2, 3}},
};

constexpr const char* index_files[] = {"index.html", "thread.html", "subject.html", "author.html"};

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

// The pages and indexes of one converted fixture carry no active markup,
// and each page only its own comments.
void check_markup(const fixture_case& c, const converted_archive& archive) {
  ASSERT_EQ(archive.result().status, 0) << archive.result().err;
  for (std::int32_t n = 0; n < c.messages; ++n) {
    SCOPED_TRACE(page_file(n));
    markup_audit audit = audit_markup(archive.page(n));
    EXPECT_EQ(audit.findings, std::vector<std::string>{});
    EXPECT_EQ(unexpected_comments(audit.comments), std::vector<std::string>{});
  }
  for (const char* index : index_files) {
    SCOPED_TRACE(index);
    EXPECT_EQ(audit_markup(read_file(archive.out_dir() + "/" + index)).findings,
              std::vector<std::string>{});
  }
}

}  // namespace

TEST(HostileArchive, EveryMessageReachesItsOwnPage) {
  for (const fixture_case& c : fixtures) {
    SCOPED_TRACE(c.name);
    converted_archive archive(fixture(c.name));
    ASSERT_EQ(archive.result().status, 0) << archive.result().err;
    EXPECT_EQ(archive.result().err, "");
    for (std::int32_t n = 0; n < c.messages; ++n) {
      SCOPED_TRACE(page_file(n));
      // In the text a reader sees, not in an attribute or a comment.
      EXPECT_NE(parse_page(archive.page(n))
                    .text.find("end of message " + std::string(c.name) + "-" + std::to_string(n)),
                std::string::npos);
    }
    EXPECT_FALSE(archive.has_page(c.messages));
    for (const char* index : index_files)
      EXPECT_TRUE(file_exists(archive.out_dir() + "/" + index)) << index;
    std::vector<std::string> unthreaded_links;
    for (std::int32_t n : c.unthreaded)
      unthreaded_links.push_back(page_file(n) + ": thread.html#" + std::to_string(n));
    EXPECT_EQ(broken_parsed_links(archive.out_dir()), unthreaded_links);
  }
}

TEST(HostileArchive, PagesCarryNoActiveMarkupAndOnlyTheirOwnComments) {
  for (const char* showhtml : {"0", "1"}) {
    for (const char* showheaders : {"0", "1"}) {
      for (const fixture_case& c : fixtures) {
        SCOPED_TRACE(std::string(c.name) + " showhtml " + showhtml + " showheaders " + showheaders);
        check_markup(c, converted_archive(fixture(c.name), {{"CV_SHOWHTML", showhtml},
                                                            {"CV_SHOWHEADERS", showheaders}}));
      }
    }
  }
}

// A reply chain as deep as the mailbox is long, and a large mailbox in date
// order (whose date order is a chain too): the run must not go as deep as
// the data.
TEST(HostileArchive, DeepReplyChainAndLargeDateOrderedMailbox) {
  struct {
    const char* label;
    std::int32_t messages;
    bool chain;
  } cases[] = {
      {"reply chain of 2000", 2000, true},
      {"20000 messages in date order", 20000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    scoped_temp_dir input;
    std::string mailbox;
    mailbox.reserve(static_cast<std::size_t>(c.messages) * 200);
    for (std::int32_t n = 0; n < c.messages; ++n) {
      // One message a minute from 1 January 2001 on: the separator dates
      // ascend with the numbers.
      int minutes = n % 60, hours = n / 60 % 24, day = 1 + n / 1440;
      char separator[80];
      std::snprintf(separator, sizeof separator, "From m%d@x.org Mon Jan %2d %02d:%02d:00 2001\n",
                    n, day, hours, minutes);
      mailbox += separator;
      mailbox += "Message-Id: <m" + std::to_string(n) + "@x.org>\n";
      if (c.chain && n > 0) mailbox += "In-Reply-To: <m" + std::to_string(n - 1) + "@x.org>\n";
      mailbox += std::string("Subject: ") + (c.chain && n > 0 ? "Re: " : "") + "topic " +
                 std::to_string(c.chain ? 0 : n) + "\n\n";
      mailbox += "end of message deep-" + std::to_string(n) + "\n";
    }
    write_file(input.file("mbox"), mailbox);
    converted_archive archive(input.file("mbox"));
    ASSERT_EQ(archive.result().status, 0) << archive.result().err;
    EXPECT_TRUE(archive.has_page(c.messages - 1));
    EXPECT_FALSE(archive.has_page(c.messages));
    std::int32_t last = c.messages - 1;
    EXPECT_NE(archive.page(last).find("end of message deep-" + std::to_string(last)),
              std::string::npos);
    std::string threads = read_file(archive.out_dir() + "/thread.html");
    for (std::int32_t n : {0, c.messages / 2, last})
      EXPECT_NE(threads.find("<a name=\"" + std::to_string(n) + "\">"), std::string::npos) << n;
    if (c.chain) {
      EXPECT_NE(archive.page(last).find("<b>In reply to:</b> <a href=\"" + page_file(last - 1)),
                std::string::npos);
    }
  }
}

// An update run adds the whole fixture as one new message (its separator
// lines dropped) to the archive of the fixture: the new page and every page
// patched for it stay as clean as before.
TEST(HostileArchive, UpdateRunKeepsPatchedPagesClean) {
  for (const fixture_case& c : fixtures) {
    SCOPED_TRACE(c.name);
    converted_archive archive(fixture(c.name));
    ASSERT_EQ(archive.result().status, 0) << archive.result().err;
    scoped_temp_dir home;
    run_result update =
        run_corvane({{"-c", "NONE", "-u", "-i", "-d", archive.out_dir(), "-l", "hostile"},
                     quiet_environment(home.path()),
                     read_file(fixture(c.name)),
                     ""});
    ASSERT_EQ(update.status, 0) << update.err;
    EXPECT_TRUE(archive.has_page(c.messages));
    EXPECT_NE(parse_page(archive.page(c.messages))
                  .text.find("end of message " + std::string(c.name) + "-0"),
              std::string::npos);
    check_markup({c.name, c.messages + 1, {}}, archive);
  }
}
