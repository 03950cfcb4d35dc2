// The message lists of the thread, subject and author indexes, dumped to one
// line each: "(" and ")" for "<ul>" and "</ul>", a message line as its
// number ("r" before a reply line), a group header as "[key]".
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "indexes/index_fixture.h"
#include "indexes/indexes.h"
#include "settings/settings.h"

namespace {

// Expects one tag, header or message per line; a line that is neither a list tag nor a group
// header is taken for a message line with a named anchor.
std::string dump_list(const std::string& list) {
  std::istringstream lines(list);
  std::string line, dump;
  while (std::getline(lines, line)) {
    std::string token;
    if (line == "<ul>") {
      token = "(";
    } else if (line == "</ul>") {
      token = ")";
    } else if (line.starts_with("<li> <b>")) {
      // Cuts the 8 characters of the opening tags and the 4 of "</b>": "<li> <b>Al</b>" has 14,
      // which leaves the 2 of "Al".
      token = "[" + line.substr(8, line.size() - 8 - 4) + "]";
    } else {
      std::size_t anchor = line.find("<a name=\"") + 9;
      token = line.substr(anchor, line.find('"', anchor) - anchor);
      if (line.find(" </b></a> ") != std::string::npos) token = "r" + token;
    }
    dump += (dump.empty() ? "" : " ") + token;
  }
  return dump;
}

// Adding 10 keeps the minute at two digits without padding; m may run from 0 to 49, giving 08:10
// to 08:59.
std::string minute(int m) { return "Mon Jun 15 08:" + std::to_string(10 + m) + ":00 1998 UTC"; }

class thread_list : public index_test {
 protected:
  // Messages 0 to 4 one minute apart: 1 and 2 answer 0, 3 answers 1, 4
  // answers nothing.
  void add_example() {
    add_message(message("m0", "", minute(0)));
    add_message(message("m1", "m0", minute(1)));
    add_message(message("m2", "m0", minute(2)));
    add_message(message("m3", "m1", minute(3)));
    add_message(message("m4", "", minute(4)));
  }
  // Threads are built here, so the settings and all messages must be in place before the call.
  std::string list() {
    finish();
    std::string out;
    list_thread_starts(out);
    return dump_list(out);
  }
};

// Message 3 is the one that shows the depth limit: at 2 levels it stays in the list of message 1,
// at 3 it gets a list of its own, and at 1 or below no list is opened at all. Reversing moves
// thread start 4 ahead of 0 but leaves replies 1 and 2 in their order.
TEST_F(thread_list, NestingFollowsThrdlevels) {
  struct {
    int thrdlevels;
    int reverse;
    std::string expected;
  } cases[] = {
      {2, 0, "0 ( r1 r3 ) ( r2 ) 4"},
      {2, 1, "4 0 ( r1 r3 ) ( r2 )"},
      {3, 0, "0 ( r1 ( r3 ) ) ( r2 ) 4"},
      {1, 0, "0 r1 r3 r2 4"},
      {0, 0, "0 r1 r3 r2 4"},
      {-1, 0, "0 r1 r3 r2 4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "thrdlevels " << c.thrdlevels << " reverse " << c.reverse);
    // Without this the five messages of the case before would remain and the next numbers would
    // start at 5.
    reset_store();
    settings.thrdlevels = c.thrdlevels;
    settings.reverse = c.reverse;
    add_example();
    EXPECT_EQ(list(), c.expected);
  }
}

// The expected list is that of the example alone. Message 8 is in no ring itself, but the messages
// above it lead to no thread start, so it is left out as well.
TEST_F(thread_list, SelfRepliesAndRingsAreWrittenNowhere) {
  add_example();
  add_message(message("m5", "m5", minute(5)));  // answers itself
  add_message(message("m6", "m7", minute(6)));  // 6 and 7 answer each other
  add_message(message("m7", "m6", minute(7)));
  add_message(message("m8", "m6", minute(8)));  // hangs off the ring
  EXPECT_EQ(list(), "0 ( r1 r3 ) ( r2 ) 4");
}

TEST_F(thread_list, OlderReplyStandsUnderTheMessageItAnswers) {
  add_example();
  // Dated a day before the message it answers, so a date order alone would put it ahead of message
  // 0.
  add_message(message("m5", "m4", "Sun Jun 14 08:00:00 1998 UTC"));
  EXPECT_EQ(list(), "0 ( r1 r3 ) ( r2 ) 4 ( r5 )");
}

// With one nested list per reply, a writer that called itself for each level would go about 100000
// calls deep.
TEST_F(thread_list, LongReplyChainNeedsNoDeepStack) {
  constexpr int chain = 100000;
  for (int n = 0; n < chain; ++n)
    add_message(message("m" + std::to_string(n), n == 0 ? "" : "m" + std::to_string(n - 1),
                        "Mon Jun 15 08:10:00 1998 UTC"));
  settings.thrdlevels = chain + 1;  // every reply opens a list of its own
  finish();
  std::string out;
  list_thread_starts(out);
  std::size_t opened = 0, closed = 0, lines = 0;
  for (std::size_t at = 0; (at = out.find('\n', at)) != std::string::npos; ++at) ++lines;
  // The two searches cannot count each other's tags, since the slash in "</ul>" keeps "<ul>" from
  // matching inside it.
  for (std::size_t at = 0; (at = out.find("<ul>\n", at)) != std::string::npos; ++at) ++opened;
  for (std::size_t at = 0; (at = out.find("</ul>\n", at)) != std::string::npos; ++at) ++closed;
  EXPECT_EQ(opened, std::size_t{chain - 1});
  EXPECT_EQ(closed, std::size_t{chain - 1});
  // One line per message plus an opening and a closing line for each of the 99999 replies: 100000
  // + 199998 = 299998.
  EXPECT_EQ(lines, std::size_t{chain + 2 * (chain - 1)});
  std::string closing;
  for (int n = 1; n < chain; ++n) closing += "</ul>\n";
  // No list may close before the last message, so all 99999 closing tags follow it in one run.
  EXPECT_EQ(out.substr(out.find("<a name=\"99999\">")),
            "<a name=\"99999\"><i>Someone</i></a>\n" + closing);
}

// Inside a group the later message comes first here, so message 2 gives the header its spelling
// "HELLO". "Re: " and "re: " are stripped from the key but "RE: " is not, which puts message 3 in
// a group of its own. An empty subject and a bare "Re: " share the empty key.
TEST_F(index_test, SubjectGroupsIgnoreCaseAndShowTheFirstKeyOfTheWalk) {
  struct {
    const char* label;
    std::vector<std::string> subjects;
    std::string expected;
  } cases[] = {
      {"reply prefixes", {"Hello", "Re: hello", "re: HELLO", "RE: hello"},
       "[HELLO] ( 2 ) ( 1 ) ( 0 ) [RE: hello] ( 3 )"},
      {"empty key first, no header", {"Zeta", "", "Re: "}, "( 2 ) ( 1 ) [Zeta] ( 0 )"},
      {"markup escaped", {"a < b"}, "[a &lt; b] ( 0 )"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    reset_store();
    for (std::size_t n = 0; n < c.subjects.size(); ++n)
      add_message(message("m" + std::to_string(n), "", minute(static_cast<int>(n)),
                          c.subjects[n]));
    finish();
    std::string out;
    list_by_subject(out);
    EXPECT_EQ(dump_list(out), c.expected);
  }
}

TEST_F(index_test, AuthorGroupsIgnoreCase) {
  // All four carry the same time, so the order 3, 1, 0 within the group does not come from the
  // dates; the header takes the spelling of message 3, the first one listed.
  for (std::string name : {"Bob", "bob", "Al", "BOB"})
    add_message(message("m" + name, "", minute(0), "Topic", name));
  finish();
  std::string out;
  list_by_author(out);
  EXPECT_EQ(dump_list(out), "[Al] ( 2 ) [BOB] ( 3 ) ( 1 ) ( 0 )");
}

}  // namespace
