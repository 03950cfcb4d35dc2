// The search page's query terms in a real browser, from file://: sender
// and subject terms, date ranges, Message-ID lookups in a query and in the
// address, on a small fixture built whole and message by message, and on
// the sample.
//
// Needs Debian's chromium (see chromium_test.h).
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "browser/chromium.h"
#include "browser/chromium_test.h"
#include "browser/search_frames.h"
#include "e2e/archive_tree.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace {

// One browser run loads every query of a check, so these limits cover the whole table together and
// not each query. A much longer table may need more of both.
constexpr int page_time_ms = 5000;
constexpr int browser_timeout_seconds = 120;

// An id of 90 bytes, of which the index keeps the first 79.
const std::string long_id =
    "0123456789.0123456789.0123456789.0123456789.0123456789.0123456789.0123456789@long.example";

// Four messages two days apart, the newest last, at midnight sharp. "barplot" stands in
// Ann's subject, in Bob's body beside her name, and in Ann's reply's body;
// "lattice" in Bob's subject and Ann's first body; "lat" begins "lattice"
// and "latest".
const std::vector<std::string> messages = {
    "From ann@example.org Fri Jun 10 08:00:00 2005\n"
    "From: Ann Archer <ann@example.org>\n"
    "Subject: Barplot colours\n"
    "Message-Id: <a1@example.org>\n\n"
    "A lattice question.\n\n",
    "From bob@stats.example Sun Jun 12 08:00:00 2005\n"
    "From: Bob Baker <bob@stats.example>\n"
    "Subject: lattice panels\n"
    "Message-Id: <b2+x@example.org>\n\n"
    "Ann asked about barplot.\n\n",
    "From ann@example.org Tue Jun 14 08:00:00 2005\n"
    "From: Ann Archer <ann@example.org>\n"
    "Subject: Re: lattice panels\n"
    "Message-Id: <" + long_id + ">\n\n"
    "Use barplot, the latest one.\n\n",
    "From carl@example.net Thu Jun 16 00:00:00 2005\n"
    "From: Carl <carl@example.net>\n"
    "Subject: Percent signs\n"
    "Message-Id: <c%3@example.net>\n\n"
    "Nothing here.\n\n",
};

// Both ways of building an archive take their settings from here. The comparison of their search
// folders depends on that, since a setting given to one build alone could make the trees differ.
// `volume` is the text of CV_VOLUME, and "0" is what the tests use when they want no monthly
// volumes.
std::map<std::string, std::string> search_environment(const std::string& home,
                                                      const char* volume = "0") {
  std::map<std::string, std::string> env = quiet_environment(home);
  env["CV_SEARCH"] = "1";
  env["CV_VOLUME"] = volume;
  return env;
}

std::string source_file(const std::string& relative) {
  return std::string(CORVANE_SOURCE_DIR) + "/" + relative;
}

struct query_case {
  const char* label;
  // An entry beginning with "?" carries its own parameter name, as in "?id=...". The others are
  // query text alone, with "+" for a blank and %40 for "@".
  std::string query;  // as it stands in the address
  // The message the page shows, then " |" and the result pages, newest first. With no results the
  // text ends at the bar. "at 0000.html" stands for an address that leads straight to an article.
  // The text is compared as HTML, so "<" in a query appears here as "&lt;".
  std::string outcome;
};

class search_terms_test : public chromium_test {
 protected:
  // The fixture messages can be joined as they are because each ends in a blank line, so the next
  // "From " line begins a new message. The volume setting is part of the folder name, which lets
  // one test build "whole-0" and "whole-month" side by side.
  std::string whole_archive(const char* volume = "0") {
    std::string mbox;
    for (const std::string& message : messages) mbox += message;
    write_file(work_.file("mbox"), mbox);
    std::string dir = work_.file(std::string("whole-") + volume);
    run_result run = run_corvane({{"-m", work_.file("mbox"), "-d", dir, "-l", "devel"},
                                  search_environment(home_.path(), volume), "", ""});
    // An ASSERT macro returns without a value and so cannot stand in a function that returns a
    // string. A failed run is therefore recorded here, and the folder is returned all the same.
    EXPECT_EQ(run.status, 0) << run.err;
    return dir;
  }

  // Every message gets a run of its own on the same folder, so each run after the first has to
  // extend the index left by the one before. The text goes in through the request, where
  // whole_archive names an mbox file with -m. The order of delivery must be that of `messages`, as
  // the expected page numbers follow it.
  std::string delivered_archive(const char* volume = "0") {
    std::string dir = work_.file(std::string("pieces-") + volume);
    for (const std::string& message : messages) {
      run_result run = run_corvane({{"-u", "-i", "-d", dir, "-l", "devel"},
                                    search_environment(home_.path(), volume), message, ""});
      EXPECT_EQ(run.status, 0) << run.err;
    }
    return dir;
  }

  // Runs every case on the archive `dir`.
  void check(const std::string& dir, const std::vector<query_case>& cases) {
    std::vector<std::string> queries;
    for (const query_case& c : cases) queries.push_back(c.query);
    std::string page = work_.file("harness.html");
    // The harness lies in the work folder and gets the archive's path relative to it: with a work
    // folder /tmp/w, "/tmp/w/whole-0" becomes "whole-0". The 1 skips the slash. `dir` must
    // therefore come from work_.file, or the cut falls in the wrong place.
    write_file(page, search_harness(dir.substr(work_.path().size() + 1), queries));
    dom_dump dump =
        dump_dom(chromium_, page, work_.file(".profile"), page_time_ms, browser_timeout_seconds);
    EXPECT_TRUE(dump.finished);
    std::vector<frame_outcome> outcomes = read_search_outcomes(dump.dom);
    // A wrong count does not end the check. The start of the dumped page is printed to show what
    // the browser made of it, and the outcomes that did arrive are still compared below.
    EXPECT_EQ(outcomes.size(), cases.size()) << dump.dom.substr(0, 4000);
    // Outcomes and cases are paired by position, so the loop stops at the shorter list and reads
    // past the end of neither.
    for (std::size_t i = 0; i < outcomes.size() && i < cases.size(); ++i) {
      SCOPED_TRACE(cases[i].label);
      EXPECT_EQ(outcomes[i].outcome, cases[i].outcome);
    }
  }

  scoped_temp_dir home_;
  scoped_temp_dir work_;
};

const std::vector<query_case> fixture_queries = {
    {"sender", "from:ann", "2 messages match \"from:ann\". | 0002.html 0000.html"},
    {"sender by address, field name in capitals", "FROM:bob%40stats.example",
     "1 message matches \"FROM:bob@stats.example\". | 0001.html"},
    {"subject", "subject:lattice", "2 messages match \"subject:lattice\". | 0002.html 0001.html"},
    {"subject as a prefix", "subject:lat",
     "2 messages match \"subject:lat\". | 0002.html 0001.html"},
    {"a field word as a prefix only as the last word", "subject:lat+ann",
     "No messages match \"subject:lat ann\". |"},
    {"field, bare word and prefix", "from:ann+barplot+lat",
     "2 messages match \"from:ann barplot lat\". | 0002.html 0000.html"},
    {"field and bare word narrow each other", "from:bob+barplot",
     "1 message matches \"from:bob barplot\". | 0001.html"},
    {"bare words still match every field", "ann+barplot",
     "3 messages match \"ann barplot\". | 0002.html 0001.html 0000.html"},
    {"after a day, the day included", "after:2005-06-12",
     "3 messages match \"after:2005-06-12\". | 0003.html 0002.html 0001.html"},
    {"before a day, the day left out", "before:2005-06-12",
     "1 message matches \"before:2005-06-12\". | 0000.html"},
    {"a range alone", "after:2005-06-11+before:2005-06-15",
     "2 messages match \"after:2005-06-11 before:2005-06-15\". | 0002.html 0001.html"},
    {"a range and a word", "barplot+before:2005-06-13",
     "2 messages match \"barplot before:2005-06-13\". | 0001.html 0000.html"},
    {"after the day of a message at midnight", "after:2005-06-16",
     "1 message matches \"after:2005-06-16\". | 0003.html"},
    {"before the day of a message at midnight", "before:2005-06-16+after:2005-06-14",
     "1 message matches \"before:2005-06-16 after:2005-06-14\". | 0002.html"},
    {"a range with nothing in it", "after:2005-06-17", "No messages match \"after:2005-06-17\". |"},
    {"a date that is none", "barplot+after:2005-02-30",
     "No messages match \"barplot after:2005-02-30\". |"},
    {"an id", "id:a1%40example.org", "1 message matches \"id:a1@example.org\". | 0000.html"},
    {"an id in brackets, percent-encoded", "id%3A%3Cb2%2Bx%40example.org%3E",
     "1 message matches \"id:&lt;b2+x@example.org&gt;\". | 0001.html"},
    {"an unknown id", "id:nobody%40example.org",
     "No message in this archive has the Message-ID \"&lt;nobody@example.org&gt;\". |"},
    {"the id link", "?id=a1@example.org", "at 0000.html"},
    {"the id link in brackets with a plus", "?id=<b2+x@example.org>", "at 0001.html"},
    {"the id link percent-encoded", "?id=%3Cc%253%40example.net%3E", "at 0003.html"},
    {"the id link of an id longer than kept", "?id=" + long_id, "at 0002.html"},
    {"the id link of an unknown id", "?id=%3Cnobody%40example.org%3E",
     "No message in this archive has the Message-ID \"&lt;nobody@example.org&gt;\". |"},
};

}  // namespace

TEST_F(search_terms_test, FieldTermsRangesAndIdsFindExactlyTheirMessages) {
  check(whole_archive(), fixture_queries);
}

// Message by message, the index holds the same field terms, ids and date
// list as a normal run's, with monthly volumes too.
TEST_F(search_terms_test, AnArchiveBuiltMessageByMessageHasTheSameTermsAndIds) {
  // Declared outside the loop so that the last archive, the one with monthly volumes, is still at
  // hand for the queries.
  std::string pieces;
  for (const char* volume : {"0", "month"}) {
    SCOPED_TRACE(volume);
    std::string whole = whole_archive(volume);
    pieces = delivered_archive(volume);
    // An empty text means that no difference was found. The empty list passes no exceptions to the
    // comparison.
    EXPECT_EQ(compare_trees(whole + "/search", pieces + "/search", {}), "");
  }
  // The queries run on the monthly archive only, as the one without volumes was just found equal
  // to the kind the first test queries. The table fits both because its links name the article
  // pages without a month folder.
  check(pieces, fixture_queries);
}

TEST_F(search_terms_test, TheSampleAnswersFieldTermsRangesAndIds) {
  std::string dir = work_.file("sample");
  // The mailbox is read from the source tree, while the archive goes into the work folder, as
  // check() requires.
  run_result run = run_corvane({{"-m", source_file("examples/sample.mbox"), "-d", dir, "-l", "devel"},
                                search_environment(home_.path()), "", ""});
  // The test body returns nothing, so it can stop here and spare the browser run when there is no
  // archive to search.
  ASSERT_EQ(run.status, 0) << run.err;
  check(dir, {
                 {"sender", "from:hannah", "4 messages match \"from:hannah\". | 0012.html 0007.html 0002.html 0000.html"},
                 {"subject and prefix", "subject:aav", "3 messages match \"subject:aav\". | 0005.html 0004.html 0003.html"},
                 {"a range alone", "after:1999-01-01+before:2001-01-01",
                  "2 messages match \"after:1999-01-01 before:2001-01-01\". | 0007.html 0006.html"},
                 {"id", "id:%3C37C12B6F.9A0D2E41%40example.co.uk%3E",
                  "1 message matches \"id:&lt;37C12B6F.9A0D2E41@example.co.uk&gt;\". | 0006.html"},
                 {"id link", "?id=3AFA52E7.4D1B9C02%40example.com", "at 0009.html"},
             });
}
