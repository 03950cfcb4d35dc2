/*
 * Checks the author, subject and date orders of the store by adding messages and comparing the
 * listed numbers. Messages are numbered from 0 as they are added, so an expected "1 0" means the
 * second one comes first. The fixture resets the store, settings and clock before each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dates/clock.h"
#include "settings/settings.h"
#include "store/store.h"

namespace {

class sort_orders : public testing::Test {
 protected:
  void SetUp() override {
    reset_store();
    reset_settings();
    reset_clock();
    // Unreadable dates take the current time, so the clock is fixed to keep their place and value
    // the same in every run.
    clock_state.now = 1700000000;  // Tue Nov 14 2023
  }

  // Adds the next message to the three orders.
  void add(std::string name, std::string subject_key, std::string fromdate = "") {
    // The subject gets a "Re: " that the key lacks, so a test can tell which of the two a node
    // carries.
    message_fields fields;
    fields.name = std::move(name);
    fields.subject = "Re: " + subject_key;
    fields.date = "date " + std::to_string(next_);
    fields.fromdate = std::move(fromdate);
    insert_message(next_, std::move(fields), message_body{});
    // The number moves on only here, after both inserts have used it.
    insert_sorted_all(next_++, subject_key);
  }

  // Lets one test run several cases: numbering starts at 0 again together with the emptied store,
  // while settings and clock stay as they are.
  void restart() {
    reset_store();
    next_ = 0;
  }

  // The numbers of an order, e.g. "2 0 1".
  static std::string numbers(const std::vector<const sort_node*>& order) {
    std::string out;
    for (const sort_node* node : order)
      out += (out.empty() ? "" : " ") + std::to_string(node->number);
    return out;
  }

 private:
  std::int32_t next_ = 0;
};

TEST_F(sort_orders, empty_and_single) {
  EXPECT_EQ(numbers(author_order()), "");
  EXPECT_EQ(numbers(date_order(false)), "");
  add("a", "s");
  EXPECT_EQ(numbers(author_order()), "0");
  EXPECT_EQ(numbers(subject_order()), "0");
  EXPECT_EQ(numbers(date_order(false)), "0");
}

// Names compare byte by byte after folding A-Z; equal names list the later
// message first.
TEST_F(sort_orders, authors_ignore_case_and_list_later_equals_first) {
  struct {
    std::vector<std::string> names;  // in insertion order
    std::string order;
  } cases[] = {
      {{"alice", "Alice"}, "1 0"},
      {{"Bob", "alice", "ALICE", "bob"}, "2 1 3 0"},
      {{"Ax", "_x"}, "1 0"},             // '_' < 'a', although 'A' < '_'
      {{"\xc3\xa9lise", "zed"}, "1 0"},  // high bytes after letters
      {{"ab", "a", ""}, "2 1 0"},        // a prefix first
      {{"x", "x", "x"}, "2 1 0"},
  };
  // Each case needs an empty store, or names from the case before would show up in its order.
  for (const auto& c : cases) {
    restart();
    for (const std::string& name : c.names) add(name, "s");
    EXPECT_EQ(numbers(author_order()), c.order) << c.order;
  }
}

// Folded, "Alpha" comes before both spellings of beta, and of those the later, 2, precedes 0. The
// nodes still hold the key as it was given, with its capitals.
TEST_F(sort_orders, subjects_sort_by_the_key_given) {
  add("n", "beta");
  add("n", "Alpha");
  add("n", "BETA");
  EXPECT_EQ(numbers(subject_order()), "1 2 0");
  EXPECT_EQ(subject_order()[0]->subject, "Alpha");
  EXPECT_EQ(author_order()[2]->subject, "Re: beta");  // the author order keeps the subject
}

TEST_F(sort_orders, dates_oldest_first_ties_in_number_order) {
  add("n", "s", "Mon Jun 15 08:05:09 1998 UTC");
  add("n", "s", "Mon Jun 15 08:05:08 1998 UTC");
  add("n", "s", "Mon Jun 15 08:05:09 1998 GMT");  // equal to 0
  add("n", "s", "Sun Jun 15 08:05:09 1960 UTC");  // before 1970
  // Message 3 is from 1960 and 1 is a second earlier than 0 and 2, which tie. The reversed order
  // is the exact mirror, so the tie turns round as well.
  EXPECT_EQ(numbers(date_order(false)), "3 1 0 2");
  EXPECT_EQ(numbers(date_order(true)), "2 0 1 3");
}

TEST_F(sort_orders, unreadable_dates_sort_as_now) {
  add("n", "s", "Mon Jun 15 08:05:09 1998 UTC");
  add("n", "s", "garbage");
  add("n", "s", "Mon Jun 15 08:05:09 2003 UTC");
  // The unreadable date counts as the fixed time in 2023 and so lands after 2003. Its node keeps
  // the original text and only the number is replaced.
  EXPECT_EQ(numbers(date_order(false)), "0 2 1");
  EXPECT_EQ(date_order(false)[2]->seconds, now_date_number());
  EXPECT_EQ(date_order(false)[2]->date, "garbage");
  EXPECT_EQ(store.newest_seconds, now_date_number());
  EXPECT_EQ(store.oldest_seconds, 897984309);
  EXPECT_EQ(numbers(date_order(true)), "1 2 0");
}

TEST_F(sort_orders, first_date_sets_oldest_whatever_its_value) {
  add("n", "s", "Sun Jun 15 08:05:09 1960 UTC");
  // A date before 1970 has a negative number, which must still replace the initial 0.
  EXPECT_LT(store.oldest_seconds, 0);
  EXPECT_EQ(store.newest_seconds, 0);  // starts at 0 and only grows
}

TEST_F(sort_orders, orders_follow_later_insertions) {
  add("b", "s");
  // The order is read between the two insertions on purpose: having been read once must not keep
  // it from showing the message added next.
  EXPECT_EQ(numbers(author_order()), "0");
  add("a", "s");
  EXPECT_EQ(numbers(author_order()), "1 0");
}

}  // namespace
