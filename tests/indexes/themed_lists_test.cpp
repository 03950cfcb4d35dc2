// The themed message lists, dumped to one line each: "(" and ")" for
// "<ul>" and "</ul>", a row as its id, a key header as "[key]", "|" where
// a group of rows ends and the next opens, and the counts of each group's
// start as "{rows/keys}". Rows and headers are checked whole where their
// text matters.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "indexes/index_fixture.h"
#include "indexes/indexes.h"
#include "indexes/row_groups.h"
#include "settings/settings.h"

namespace {

// The dump of a group's start: "{rows/keys} ".
std::string counts(const std::string& rows, const std::string& keys) {
  std::string out = "{";
  out += rows;
  out += '/';
  out += keys;
  out += "} ";
  return out;
}

std::string counts(int rows, int keys) {
  return counts(std::to_string(rows), std::to_string(keys));
}

std::string dump_themed(const std::string& list) {
  std::istringstream lines(list);
  std::string line;
  std::vector<std::string> tokens;
  while (std::getline(lines, line)) {
    if (line == "<ul>") {
      tokens.push_back("(");
    } else if (line == "</ul>") {
      tokens.push_back(")");
    } else if (line.starts_with("<ul class=\"messages by-")) {
      // The end of a group and the start of the next: one cut.
      if (!tokens.empty()) {
        if (tokens.back() != ")") return "group opened inside a list: " + line;
        tokens.back() = "|";
      }
      std::size_t rows = line.find("--rows:"), keys = line.find(";--keys:");
      if (rows == std::string::npos || keys == std::string::npos || !line.ends_with("\">"))
        return "group start without its counts: " + line;
      std::string token = counts(line.substr(rows + 7, keys - rows - 7),
                                 line.substr(keys + 8, line.size() - keys - 8 - 2));
      token.pop_back();
      tokens.push_back(token);
    } else if (line.starts_with("<li><b>") && line.ends_with("</b>")) {
      tokens.push_back("[" + line.substr(7, line.size() - 7 - 4) + "]");
    } else if (line.starts_with("<li id=\"")) {
      tokens.push_back(line.substr(8, line.find('"', 8) - 8));
    } else {
      return "unexpected line: " + line;
    }
  }
  std::string dump;
  for (const std::string& token : tokens) dump += (dump.empty() ? "" : " ") + token;
  return dump;
}

// Minutes after 08:00 on one day, so that the date order is the order added.
std::string at_minute(int m) {
  char text[64];
  std::snprintf(text, sizeof text, "Mon Jun 15 %02d:%02d:00 1998 UTC", 8 + m / 60, m % 60);
  return text;
}

// "from from+1 ... to-1".
std::string numbers(int from, int to) {
  std::string out;
  for (int n = from; n < to; ++n) {
    if (n != from) out += ' ';
    out += std::to_string(n);
  }
  return out;
}

class themed_list : public index_test {
 protected:
  void SetUp() override {
    index_test::SetUp();
    settings.theme = 1;
  }

  // Adds message `n` (id "m<n>"), answering message `parent` when it is 0
  // or more.
  void add(int n, int parent, const std::string& subject = "Topic",
           const std::string& name = "Someone") {
    add_message(
        message(id_of(n), parent < 0 ? std::string() : id_of(parent), at_minute(n), subject, name));
  }

  static std::string id_of(int n) {
    std::string id = "m";
    id += std::to_string(n);
    return id;
  }
};

TEST_F(themed_list, RowsAreOneLinkAndTheirTextEscaped) {
  add(0, -1, "a < b & \"c\"", "Ann <ann@example.org>");
  add(1, 0, "Re: a < b", "Bob & Co");
  finish();
  std::string by_date, threads, by_author;
  list_by_date(by_date);
  list_thread_starts(threads);
  list_by_author(by_author);
  EXPECT_EQ(by_date,
            "<ul class=\"messages by-date\" style=\"--rows:2;--keys:0\">\n"
            "<li id=\"0\"><a href=\"0000.html\">a &lt; b &amp; \"c\"</a> Ann "
            "&lt;ann@example.org&gt;\n"
            "<li id=\"1\"><a href=\"0001.html\">Re: a &lt; b</a> Bob &amp; Co\n");
  EXPECT_EQ(threads,
            "<ul class=\"messages by-thread\" style=\"--rows:2;--keys:0\">\n"
            "<li id=\"0\"><a href=\"0000.html\">a &lt; b &amp; \"c\"</a> Ann "
            "&lt;ann@example.org&gt;\n"
            "<ul>\n<li id=\"1\"><a href=\"0001.html\">Re: a &lt; b</a> Bob &amp; Co\n</ul>\n");
  EXPECT_EQ(by_author,
            "<ul class=\"messages by-author\" style=\"--rows:2;--keys:2\">\n"
            "<li><b>Ann &lt;ann@example.org&gt;</b>\n<ul>\n"
            "<li id=\"0\"><a href=\"0000.html\">a &lt; b &amp; \"c\"</a> (no date)\n"
            "</ul>\n"
            "<li><b>Bob &amp; Co</b>\n<ul>\n"
            "<li id=\"1\"><a href=\"0001.html\">Re: a &lt; b</a> (no date)\n</ul>\n");
}

// The replies of one message share a list; levels past thrdlevels stay in
// their parent's.
TEST_F(themed_list, RepliesOfAMessageShareTheirList) {
  struct {
    int thrdlevels;
    std::string expected;
  } cases[] = {
      {2, "{6/0} 0 ( 1 3 5 2 ) 4"},
      {3, "{6/0} 0 ( 1 ( 3 5 ) 2 ) 4"},
      {4, "{6/0} 0 ( 1 ( 3 ( 5 ) ) 2 ) 4"},
      {1, "{6/0} 0 1 3 5 2 4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "thrdlevels " << c.thrdlevels);
    reset_store();
    settings.thrdlevels = c.thrdlevels;
    // 1 and 2 answer 0, 3 answers 1, 4 answers nothing, 5 answers 3.
    for (int parent : {-1, 0, 0, 1, -1, 3}) add(store.last_message_number + 1, parent);
    finish();
    std::string out;
    list_thread_starts(out);
    EXPECT_EQ(dump_themed(out), c.expected);
  }
}

TEST_F(themed_list, DateListIsCutEveryGroupOfRows) {
  constexpr int count = 2 * static_cast<int>(group_rows) + 3;
  for (int n = 0; n < count; ++n) add(n, -1);
  finish();
  std::string out;
  list_by_date(out);
  int g = static_cast<int>(group_rows);
  EXPECT_EQ(dump_themed(out), counts(g, 0) + numbers(0, g) + " | " + counts(g, 0) +
                                  numbers(g, 2 * g) + " | " + counts(3, 0) + numbers(2 * g, count));
}

// A thread stays whole in its group: the cut comes before the next thread
// start once the group holds enough rows.
TEST_F(themed_list, ThreadListIsCutBetweenThreads) {
  int g = static_cast<int>(group_rows);
  int before = g - 3;  // single messages before a thread of 6 rows
  for (int n = 0; n < before; ++n) add(n, -1);
  add(before, -1);
  for (int n = before + 1; n < before + 6; ++n) add(n, before);
  int after = before + 6 + g;
  for (int n = before + 6; n < after + 1; ++n) add(n, -1);
  finish();
  std::string out;
  list_thread_starts(out);
  EXPECT_EQ(dump_themed(out), counts(before + 6, 0) + numbers(0, before + 1) + " ( " +
                                  numbers(before + 1, before + 6) + " ) | " + counts(g, 0) +
                                  numbers(before + 6, after) + " | " + counts(1, 0) +
                                  std::to_string(after));
}

// The messages under one key stay in one group and one list.
TEST_F(themed_list, SubjectListIsCutBetweenKeys) {
  int g = static_cast<int>(group_rows);
  // Subject "a" for the first g + 1 messages, then "b" and "c" once.
  for (int n = 0; n < g + 1; ++n) add(n, -1, "a");
  add(g + 1, -1, "Re: b");
  add(g + 2, -1, "");
  finish();
  std::string out;
  list_by_subject(out);
  std::string newest_first;
  for (int n = g; n >= 0; --n) {
    newest_first += ' ';
    newest_first += std::to_string(n);
  }
  EXPECT_EQ(dump_themed(out), counts(g + 2, 2) + "[(none)] ( " + std::to_string(g + 2) +
                                  " ) [a] (" + newest_first + " ) | " + counts(1, 1) + "[b] ( " +
                                  std::to_string(g + 1) + " )");
}

// An empty list is one empty group.
TEST_F(themed_list, EmptyStoreListsOneEmptyGroup) {
  finish();
  struct {
    void (*list)(std::string&, const flush_hook&, const index_source*);
    const char* word;
  } lists[] = {{list_by_date, "date"},
               {list_thread_starts, "thread"},
               {list_by_subject, "subject"},
               {list_by_author, "author"}};
  for (const auto& l : lists) {
    std::string out;
    l.list(out, {}, nullptr);
    EXPECT_EQ(out, std::string("<ul class=\"messages by-") + l.word +
                       "\" style=\"--rows:0;--keys:0\">\n");
  }
}

}  // namespace
