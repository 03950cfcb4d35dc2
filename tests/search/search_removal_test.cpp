// Taking removed messages out of a search index whose long lists are cut
// into pages of two: the index left equals the one written at once for
// the same messages, removed ones marked, whichever postings they were.
#include "search/search_removal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>
#include <string>
#include <vector>

#include "e2e/archive_tree.h"
#include "mailbox/reader.h"
#include "search/search_index.h"
#include "store/removed_messages.h"
#include "store/store.h"
#include "support/fixed_run_state.h"
#include "support/temp_dir.h"

namespace {

// A message from `day` days after Mon Jun 15 08:05:09 1998 with `words` as
// its body.
std::string dated_message(int day, const std::string& words) {
  static const char* const days[] = {"15", "16", "17", "18", "19", "20", "21", "22", "23"};
  return std::string("From a@example.org Mon Jun ") + days[day] + " 08:05:09 1998\n" +
         "From: a@example.org\nSubject: s\nMessage-Id: <day" + days[day] + "@example.org>\n\n" +
         words + "\n\n";
}

class search_removal_test : public testing::Test {
 protected:
  void SetUp() override { removals = {}; }
  void TearDown() override { removals = {}; }

  // Reads the messages into a fresh store, those `removals` names marked.
  void read(const std::vector<std::string>& messages) {
    reset_run_state_at_fixed_time();
    std::string mbox;
    for (const std::string& message : messages) mbox += message;
    write_file(work_.file("mbox"), mbox);
    read_mailbox(work_.file("mbox"), false, false);
  }

  std::string archive(const std::string& name) {
    std::string dir = work_.file(name);
    ::mkdir(dir.c_str(), 0755);
    return dir;
  }

  scoped_temp_dir work_;
};

TEST_F(search_removal_test, LeavesTheIndexOfTheMessagesWithTheRemovedOnesMarked) {
  // Pages of two: messages 0, 1, 5, 7 and 8 are boundaries, so "kiln"
  // (in every message) and "d:" are cut into pages; "ware" is in 0, 3 and 6,
  // "glaze" in 4 alone.
  const int days[] = {1, 2, 3, 4, 6, 0, 5, 4, 7};
  std::vector<std::string> messages;
  for (std::size_t n = 0; n < std::size(days); ++n)
    messages.push_back(dated_message(days[n], n == 4 ? "kiln glaze" : n % 3 == 0 ? "kiln ware" : "kiln"));
  const std::set<std::int32_t> cases[] = {{8}, {5}, {4}, {0, 1}, {3, 6, 7}, {0, 1, 2, 3, 4, 5, 6, 7, 8}};
  int k = 0;
  for (const std::set<std::int32_t>& gone : cases) {
    SCOPED_TRACE(testing::PrintToString(gone));
    removals = {};
    read(messages);
    std::string removed = archive("removed-" + std::to_string(k));
    write_search_index(removed, 2);
    removals.numbers = gone;
    read(messages);
    remove_from_search_index(removed, gone, 2);
    std::string whole = archive("whole-" + std::to_string(k++));
    write_search_index(whole, 2);
    EXPECT_EQ(compare_trees(whole + "/search", removed + "/search", {}), "");
  }
}

}  // namespace
