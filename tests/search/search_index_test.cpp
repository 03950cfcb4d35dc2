// The search index files of whole runs, read as text: their exact layout,
// and what a later normal run leaves of an earlier index; and, written in
// this process with pages of two postings, how long lists are cut into
// pages, the same whether written at once or one message at a time.
#include "search/search_index.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <vector>
#include <string>

#include "e2e/archive_tree.h"
#include "e2e/link_check.h"
#include "mailbox/reader.h"
#include "page_format/code_points.h"
#include "store/store.h"
#include "support/fixed_run_state.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace {

std::map<std::string, std::string> search_environment(const std::string& home) {
  std::map<std::string, std::string> env = quiet_environment(home);
  env["CV_SEARCH"] = "1";
  return env;
}

// The row of `term` in its bucket file without the comma between rows, or
// "" when it has none.
std::string term_row(const std::string& dir, const std::string& term) {
  std::string part = read_file(dir + "/search/" + bucket_part(term_bucket(term)) + ".js");
  std::string start = "[";
  append_script_string(start, term);
  start += ",";
  std::size_t at = part.find("\n" + start);
  if (at == std::string::npos) return "";
  std::string row = part.substr(at + 1, part.find('\n', at + 1) - at - 1);
  if (row.ends_with(',')) row.pop_back();
  return row;
}

// A message from `day` days after Mon Jun 15 08:05:09 1998 (date number
// 897984309) with `words` as its body and an id naming its day.
std::string dated_message(int day, const std::string& words) {
  static const char* const days[] = {"15", "16", "17", "18", "19", "20", "21", "22", "23"};
  return std::string("From a@example.org Mon Jun ") + days[day] + " 08:05:09 1998\n" +
         "From: a@example.org\nSubject: s\nMessage-Id: <day" + days[day] + "@example.org>\n\n" +
         words + "\n\n";
}

class search_index_test : public testing::Test {
 protected:
  std::string convert(const std::string& mailbox, const char* mime = "0",
                      const char* showheaders = "1") {
    write_file(work_.file("mbox"), mailbox);
    std::map<std::string, std::string> env = search_environment(home_.path());
    env["CV_MIME"] = mime;
    env["CV_SHOWHEADERS"] = showheaders;
    run_result run = run_corvane(
        {{"-m", work_.file("mbox"), "-d", dir(), "-l", "devel", "-x"}, env, "", ""});
    EXPECT_EQ(run.status, 0) << run.err;
    return dir();
  }
  std::string dir() { return work_.file("out"); }

  scoped_temp_dir home_, work_;
};

}  // namespace

TEST_F(search_index_test, PartsHoldPostingsNewestFirstWordListsAndRows) {
  // Date numbers: Jun 15 08:05:09 1998 is 897984309; the second message is
  // a day older, so the newer page 0 comes first. The third holds neither
  // word; the quotes and backslash of its Date comment stay data in its row.
  convert(
      "From a@example.org Mon Jun 15 08:05:09 1998\n"
      "From: Ann <a@example.org>\nSubject: Hello \"you\" <b>\nDate: Mon, 15 Jun 1998\n\nhello\n\n"
      "From b@example.org Sun Jun 14 08:05:09 1998\n"
      "From: Bo\xcc <b@example.org>\nSubject: Other\n\nHELLO hell\n> quoted\n"
      "From c@example.org Tue Jun 16 08:05:09 1998\n"
      "From: Cy <c@example.org>\nSubject: Third\nDate: Tue, 16 Jun 1998 (a \"b\" \\c)\n\nthird\n");
  EXPECT_EQ(term_row(dir(), "hello"), "[\"hello\",\"897984309,0,86400,-1\"]");
  EXPECT_EQ(term_row(dir(), "hell"), "[\"hell\",\"897897909,1\"]");
  EXPECT_EQ(term_row(dir(), "quoted"), "");
  std::string words = read_file(dir() + "/search/" + prefix_part("hello") + ".js");
  EXPECT_EQ(words, "cv_part(\"w-6865\",[\n\"hell\",\n\"hello\"\n]);\n");
  EXPECT_EQ(read_file(dir() + "/search/m-0.js"),
            "cv_part(\"m-0\",[\n"
            "[0,\"Hello \\u0022you\\u0022 \\u003cb\\u003e\",\"Ann\",\"Mon, 15 Jun 1998\"],\n"
            "[1,\"Other\",\"Bo\\ufffd\",\"(no date)\"],\n"
            "[2,\"Third\",\"Cy\",\"Tue, 16 Jun 1998 (a \\u0022b\\u0022 \\u005cc)\"]\n"
            "]);\n");
}

TEST_F(search_index_test, FieldWordsIdsAndTheListOfAllMessagesAreTermsOfTheirOwn) {
  // The sender's and the subject's words stand as words and again as field
  // terms; a body word does not. The id row lies in an id bucket; the
  // term every message holds lists both messages, newest first.
  convert(
      "From a@example.org Mon Jun 15 08:05:09 1998\n"
      "From: Ann Lee <ann@example.org>\nSubject: Kiln\nMessage-Id: <k1@example.org>\n\nbody\n\n"
      "From b@example.org Sun Jun 14 08:05:09 1998\n"
      "From: b@example.org\nSubject: Other\n\nann\n");
  EXPECT_EQ(term_row(dir(), "ann"), "[\"ann\",\"897984309,0,86400,-1\"]");
  EXPECT_EQ(term_row(dir(), "f:ann"), "[\"f:ann\",\"897984309,0\"]");
  EXPECT_EQ(term_row(dir(), "f:lee"), "[\"f:lee\",\"897984309,0\"]");
  EXPECT_EQ(term_row(dir(), "f:org"), "[\"f:org\",\"897984309,0,86400,-1\"]");
  EXPECT_EQ(term_row(dir(), "s:kiln"), "[\"s:kiln\",\"897984309,0\"]");
  EXPECT_EQ(term_row(dir(), "s:body"), "");
  EXPECT_EQ(term_row(dir(), "f:kiln"), "");
  EXPECT_EQ(term_row(dir(), "d:"), "[\"d:\",\"897984309,0,86400,-1\"]");
  std::string ids = bucket_part(term_bucket("i:k1@example.org"));
  ASSERT_TRUE(ids.starts_with("i-"));
  EXPECT_EQ(read_file(dir() + "/search/" + ids + ".js"),
            "cv_part(\"" + ids + "\",[\n[\"i:k1@example.org\",\"897984309,0\"]\n]);\n");
  EXPECT_EQ(read_file(dir() + "/search/" + prefix_part("f:ann") + ".js"),
            "cv_part(\"w-663a616e\",[\n\"f:ann\"\n]);\n");
  for (const auto& entry : std::filesystem::directory_iterator(dir() + "/search")) {
    if (!entry.path().filename().string().starts_with("w-")) continue;
    std::string list = read_file(entry.path().string());
    EXPECT_EQ(list.find("\"i:"), std::string::npos) << entry.path();
    EXPECT_EQ(list.find("\"d:"), std::string::npos) << entry.path();
  }
}

TEST_F(search_index_test, ANormalRunRemovesThePartsOfAnEarlierIndex) {
  convert("From a@example.org Mon Jun 15 08:05:09 1998\nFrom: a@example.org\nSubject: zyxwv\n\n");
  std::string old_part = dir() + "/search/" + bucket_part(term_bucket("zyxwv")) + ".js";
  ASSERT_TRUE(file_exists(old_part));
  convert("From a@example.org Mon Jun 15 08:05:09 1998\nFrom: a@example.org\nSubject: other\n\n");
  EXPECT_FALSE(file_exists(old_part));
  EXPECT_FALSE(file_exists(dir() + "/search/" + prefix_part("zyxwv") + ".js"));
  EXPECT_NE(term_row(dir(), "other"), "");
}

TEST_F(search_index_test, IndexesLinkTheSearchPageWhichLinksBack) {
  convert("From a@example.org Mon Jun 15 08:05:09 1998\nFrom: a@example.org\nSubject: s\n\n");
  for (const char* index : {"index.html", "thread.html", "subject.html", "author.html"}) {
    SCOPED_TRACE(index);
    std::string page = read_file(dir() + "/" + index);
    std::size_t first = page.find("<a href=\"search.html\">[ search ]</a>\n");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(page.find("<a href=\"search.html\">[ search ]</a>\n", first + 1), std::string::npos);
  }
  EXPECT_NE(read_file(dir() + "/0000.html").find("<a href=\"search.html\">[ search ]</a>\n"),
            std::string::npos);
  EXPECT_EQ(broken_links(dir()), std::vector<std::string>{});
}

TEST_F(search_index_test, ModernMailIsIndexedByItsDecodedText) {
  convert(
      "From a@example.org Mon Jun 15 08:05:09 1998\n"
      "From: a@example.org\nSubject: s\nMIME-Version: 1.0\n"
      "Content-Type: multipart/alternative; boundary=b\n\n"
      "--b\nContent-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: quoted-printable\n\n"
      "caf=C3=A9 au=\nlait\n> quotedword\n"
      "--b--\n\n"
      "From b@example.org Mon Jun 15 09:05:09 1998\n"
      "From: b@example.org\nSubject: t\nMIME-Version: 1.0\n"
      "Content-Type: text/html; charset=utf-8\nContent-Transfer-Encoding: base64\n\n"
      "PHA+aGVsbG8gPGI+d29ybGQ8L2I+PC9wPg==\n",
      "1");
  EXPECT_EQ(term_row(dir(), "caf\xc3\xa9"), "[\"caf\\u00e9\",\"897984309,0\"]");
  EXPECT_EQ(term_row(dir(), "aulait"), "[\"aulait\",\"897984309,0\"]");
  EXPECT_EQ(term_row(dir(), "quotedword"), "");
  EXPECT_EQ(term_row(dir(), "world"), "[\"world\",\"897987909,1\"]");
  EXPECT_EQ(term_row(dir(), "p"), "");  // markup is not text
}

TEST_F(search_index_test, ModernMailHeaderLinesCountAsTheirPagesShowThem) {
  // The To header's name in an encoded word: the page shows it decoded
  // while showheaders is on, and so the index holds it.
  const std::string mailbox =
      "From a@example.org Mon Jun 15 08:05:09 1998\n"
      "From: a@example.org\nSubject: s\nTo: =?utf-8?q?J=C3=BCrgen?= <j@example.org>\n"
      "MIME-Version: 1.0\nContent-Type: text/plain\n\nbody\n";
  for (const char* showheaders : {"1", "0"}) {
    SCOPED_TRACE(showheaders);
    convert(mailbox, "1", showheaders);
    bool shown = std::string(showheaders) == "1";
    EXPECT_EQ(term_row(dir(), "j\xc3\xbcrgen"), shown ? "[\"j\\u00fcrgen\",\"897984309,0\"]" : "");
    EXPECT_EQ(term_row(dir(), "body"), "[\"body\",\"897984309,0\"]");
  }
}

class paged_index_test : public testing::Test {
 protected:
  void SetUp() override { reset_run_state_at_fixed_time(); }

  // Reads the messages into a fresh store, as a normal run does.
  void read(const std::vector<std::string>& messages) {
    reset_run_state_at_fixed_time();
    std::string mbox;
    for (const std::string& message : messages) mbox += message;
    write_file(work_.file("mbox"), mbox);
    read_mailbox(work_.file("mbox"), false, false);
  }

  // An empty archive directory in the work directory.
  std::string archive(const char* name) {
    std::string dir = work_.file(name);
    ::mkdir(dir.c_str(), 0755);
    return dir;
  }

  std::string part(const std::string& dir, const std::string& name) {
    return read_file(dir + "/search/" + name + ".js");
  }

  scoped_temp_dir work_;
};

TEST_F(paged_index_test, LongListsAreCutIntoPagesAtTheirBoundaries) {
  // Pages of two: messages 0, 1 and 5 are boundaries. "kiln" in messages
  // 0 to 5 a day (86400) apart, 5 the newest; "once" in two, which is not
  // more than a page holds.
  std::vector<std::string> messages;
  for (int day = 0; day < 6; ++day)
    messages.push_back(dated_message(day, day == 5 || day == 1 ? "kiln once" : "kiln"));
  read(messages);
  std::string dir = archive("out");
  write_search_index(dir, 2);
  EXPECT_NE(part(dir, bucket_part(term_bucket("kiln")))
                .find("\n[\"kiln\",\"\",\"898416309,5,345600,4,86400,1\"]"),
            std::string::npos);
  struct {
    std::int32_t head;
    const char* row;
  } pages[] = {
      {5, "[\"kiln\",\"898416309,5,86400,1,86400,1,86400,1\"]"},
      {1, "[\"kiln\",\"898070709,1\"]"},
      {0, "[\"kiln\",\"897984309,0\"]"},
  };
  for (const auto& page : pages) {
    SCOPED_TRACE(page.head);
    std::string name = page_part("kiln", page.head);
    EXPECT_EQ(part(dir, name), "cv_part(\"" + name + "\",[\n" + page.row + "\n]);\n");
  }
  EXPECT_FALSE(file_exists(dir + "/search/" + page_part("kiln", 2) + ".js"));
  EXPECT_NE(part(dir, bucket_part(term_bucket("once"))).find("\n[\"once\",\"898416309,5,345600,4\"]"),
            std::string::npos);
  EXPECT_FALSE(file_exists(dir + "/search/" + page_part("once", 5) + ".js"));
}

TEST_F(paged_index_test, AddingOneMessageAtATimeGivesTheIndexOfOneRun) {
  // Pages of two: messages 0, 1, 5, 7 and 8 are boundaries. Mail that
  // arrives out of date order falls into older pages: message 5 is the
  // oldest of all, 6 falls between pages, 7 shares a date with 3.
  const int days[] = {1, 2, 3, 4, 6, 0, 5, 4, 7};
  std::vector<std::string> messages;
  for (std::size_t n = 0; n < std::size(days); ++n)
    messages.push_back(dated_message(days[n], n % 3 == 0 ? "kiln ware" : "kiln"));
  read(messages);
  std::string whole = archive("whole");
  write_search_index(whole, 2);
  std::string pieces = archive("pieces");
  for (std::size_t count = 1; count <= messages.size(); ++count) {
    read(std::vector<std::string>(messages.begin(), messages.begin() + static_cast<std::ptrdiff_t>(count)));
    add_to_search_index(pieces, static_cast<std::int32_t>(count - 1), 2);
  }
  EXPECT_EQ(compare_trees(whole + "/search", pieces + "/search", {}), "");
  EXPECT_TRUE(file_exists(whole + "/search/" + page_part("kiln", 8) + ".js"));
  // Two messages of one day share an id; every message holds "d:".
  EXPECT_NE(part(whole, bucket_part(term_bucket("i:day19@example.org")))
                .find("[\"i:day19@example.org\",\"898329909,7,0,4\"]"),
            std::string::npos);
  EXPECT_TRUE(file_exists(whole + "/search/" + page_part(every_message_term, 8) + ".js"));
}

TEST_F(paged_index_test, AnyCutIntoRunsAndAnyNumberOfThreadsGiveTheSameIndex) {
  // Mail out of date order, words shared by messages of different runs
  // (and repeated in one), words of one message only, long lists cut into
  // pages of two.
  const int days[] = {3, 1, 2, 0, 6, 4, 5, 4, 7, 8};
  const char* const bodies[] = {"kiln ware kiln", "ware", "kiln glaze", "raku", "kiln ware",
                                "glaze glaze", "kiln", "ware raku", "kiln", "slip"};
  std::vector<std::string> messages;
  for (std::size_t n = 0; n < std::size(days); ++n) messages.push_back(dated_message(days[n], bodies[n]));
  read(messages);
  std::string whole = archive("whole");
  write_search_index(whole, 2);
  auto last = static_cast<std::int32_t>(messages.size()) - 1;
  struct {
    std::int32_t runs;
    unsigned workers;
  } cases[] = {{1, 3}, {2, 1}, {3, 2}, {3, 5}, {10, 1}, {40, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.runs << " runs, " << c.workers << " workers");
    std::string dir = archive(("runs" + std::to_string(c.runs) + "-" + std::to_string(c.workers)).c_str());
    write_search_index(dir, 2, gather_search_words_in_runs(last, c.runs), c.workers);
    EXPECT_EQ(compare_trees(whole + "/search", dir + "/search", {}), "");
  }
  EXPECT_TRUE(file_exists(whole + "/search/" + page_part("kiln", 8) + ".js"));
}

TEST_F(paged_index_test, AMessageIsAddedFromTheIndexAloneWithNoOtherMessageInTheStore) {
  // As above, but each message is added from a store that holds it alone
  // (numbered 0 there): the older postings' dates come from the index.
  // Message 6 falls between two pages, 7 shares a date with 3, and the
  // rows of a chunk grow one message at a time.
  const int days[] = {1, 2, 3, 4, 6, 0, 5, 4, 7};
  std::vector<std::string> messages;
  for (std::size_t n = 0; n < std::size(days); ++n)
    messages.push_back(dated_message(days[n], n % 3 == 0 ? "kiln ware" : "kiln"));
  read(messages);
  std::string whole = archive("whole");
  write_search_index(whole, 2);
  std::string alone = archive("alone");
  for (std::size_t n = 0; n < messages.size(); ++n) {
    read({messages[n]});
    message_entry message = *fetch_message(0);
    message.number = static_cast<std::int32_t>(n);
    add_message_to_search_index(alone, message, 2);
  }
  EXPECT_EQ(compare_trees(whole + "/search", alone + "/search", {}), "");
  EXPECT_TRUE(file_exists(whole + "/search/" + page_part("kiln", 8) + ".js"));
}
