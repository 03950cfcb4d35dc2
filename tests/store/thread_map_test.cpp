/*
 * Builds small stores of linked messages and checks the thread map made from them against one line
 * of text. make_store refills the global store and threads it, and threads_of_store then takes the
 * map from that state. dump reads the map but takes its upper bound from the store, so the store
 * must still hold the same messages when it runs.
 */
#include "store/thread_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/settings.h"
#include "store/store.h"

namespace {

// A store of messages with the given ids and references (a reference may
// be empty), dated in number order, threaded.
void make_store(const std::vector<std::pair<std::string, std::string>>& messages) {
  reset_store();
  std::int32_t n = 0;
  for (const auto& [id, reference] : messages) {
    message_fields fields;
    fields.msgid = id;
    fields.inreplyto = reference;
    fields.subject = "s" + std::to_string(n);
    // The number supplies the last digit of the minute, so it must stay below 10: message 3 gets
    // 10:23:00, while number 10 would give 10:210:00.
    fields.fromdate = "Sun Jan 12 10:2" + std::to_string(n) + ":00 1997";
    insert_message(n, fields, message_body{});
    insert_sorted_all(n, fields.subject);
    // Stores the number just inserted and then steps on, so after three messages the store's last
    // number is 2.
    store.last_message_number = n++;
  }
  build_threads(false);
}

// The map as one line: each thread's members, " | " between threads, then
// the first message of each number ("-" for none) after " / ".
std::string dump(const thread_map& map) {
  std::string out;
  for (std::int32_t first : map.firsts()) {
    std::string members;
    for (std::int32_t n : map.members(first)) members += (members.empty() ? "" : " ") + std::to_string(n);
    out += (out.empty() ? "" : " | ") + members;
  }
  out += " /";
  for (std::int32_t n = 0; n <= store.last_message_number; ++n)
    out += " " + (map.first_of(n) == -1 ? std::string("-") : std::to_string(map.first_of(n)));
  return out;
}

}  // namespace

class ThreadMap : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_settings();
    reset_store();
  }
};

// In the third case message 0 answers 2 and 2 answers 1, so the walk starts at 1 and gives 1 2 0,
// with 1 as the first message of all three.
TEST_F(ThreadMap, FollowsTheThreadIndexOrder) {
  struct {
    const char* label;
    std::vector<std::pair<std::string, std::string>> messages;
    std::string expected;
  } cases[] = {
      {"no messages", {}, " /"},
      {"two threads, replies depth first",
       {{"a", ""}, {"b", "a"}, {"c", ""}, {"d", "a"}, {"e", "b"}},
       "0 1 4 3 | 2 / 0 0 2 0 0"},
      {"a reply to an older reply's answer", {{"a", "c"}, {"b", ""}, {"c", "b"}}, "1 2 0 / 1 1 1"},
      {"self-reply and ring in no thread", {{"a", "a"}, {"b", "c"}, {"c", "b"}, {"d", ""}}, "3 / - - - 3"},
      {"the reply to a ring member too", {{"a", "b"}, {"b", "a"}, {"c", "a"}}, " / - - -"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    make_store(c.messages);
    EXPECT_EQ(dump(threads_of_store()), c.expected);
  }
}

// The store holds only messages 0 and 1, so 2 is the first number past the end.
TEST_F(ThreadMap, AnswersNothingOutsideIt) {
  make_store({{"a", ""}, {"b", "a"}});
  thread_map map = threads_of_store();
  EXPECT_EQ(map.first_of(-1), -1);
  EXPECT_EQ(map.first_of(2), -1);
  EXPECT_TRUE(map.members(1).empty());  // a member, not a first message
  EXPECT_TRUE(map.members(-1).empty());
  EXPECT_TRUE(map.members(7).empty());
  EXPECT_TRUE(thread_map{}.firsts().empty());
}
