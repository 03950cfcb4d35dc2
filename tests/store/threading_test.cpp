/*
 * Checks reply links, thread order and the per-message queries on hand-made stores. The fixture's
 * add puts one message at a time into the global store, build_threads then works out the links and
 * the order, and the queries read that result. Its helpers turn each answer into a short text, so
 * an expected value shows a whole thread layout at once. build_threads has to run after the last
 * add and before any query.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dates/clock.h"
#include "settings/settings.h"
#include "store/store.h"

namespace {

class threading : public testing::Test {
 protected:
  void SetUp() override {
    reset_store();
    reset_settings();
    reset_clock();
  }

  // Adds the next message, id "<n@x>" and subject "sn", separator date in
  // `year`, answering `inreplyto`; gives its number.
  std::int32_t add(int year, std::string inreplyto = "") {
    message_fields fields;
    fields.date = "(no date)";
    fields.name = "name";
    fields.msgid = "<" + std::to_string(next_) + "@x>";
    fields.subject = "s" + std::to_string(next_);
    fields.inreplyto = std::move(inreplyto);
    // Month, day and time are the same for every message, so only the year sets separator dates
    // apart; equal years give equal dates.
    fields.fromdate = "Mon Jun 15 08:05:09 " + std::to_string(year) + " UTC";
    // Copied first, because the fields are moved away before insert_sorted_all needs the subject.
    std::string subject = fields.subject;
    insert_message(next_, std::move(fields), message_body{});
    insert_sorted_all(next_, subject);
    return next_++;
  }

  // Must spell an id exactly as add does, or the replies built with it find no message.
  static std::string id(std::int32_t n) { return "<" + std::to_string(n) + "@x>"; }

  // "0 1 3 2 | 4 |"
  static std::string threads() {
    std::string out;
    // A -1 closes each thread, the last one included, so the order is longer than the number of
    // messages in it.
    for (std::int32_t n : thread_order()) {
      if (!out.empty()) out += ' ';
      out += n == -1 ? "|" : std::to_string(n);
    }
    return out;
  }

  // "1<0 2<0? 3<1", "?" marking a reply found by subject only.
  static std::string links(std::span<const reply_link> list) {
    std::string out;
    for (const reply_link& r : list) {
      if (!out.empty()) out += ' ';
      out +=
          std::to_string(r.frommsgnum) + "<" + std::to_string(r.msgnum) + (r.maybereply ? "?" : "");
    }
    return out;
  }

  // "1 3 2 - -": next in thread of every message.
  std::string nexts() const {
    std::string out;
    for (std::int32_t n = 0; n < next_; ++n) {
      std::int32_t next = next_in_thread(n);
      out += (n == 0 ? "" : " ") + (next == -1 ? std::string("-") : std::to_string(next));
    }
    return out;
  }

  std::string befores() const {
    std::string out;
    for (std::int32_t n = 0; n < next_; ++n) {
      std::int32_t before = before_in_thread(n);
      out += (n == 0 ? "" : " ") + (before == -1 ? std::string("-") : std::to_string(before));
    }
    return out;
  }

  // Messages 1 and 2 answer 0, 3 answers 1, and 4 stands alone; the years rise with the numbers.
  void add_example() {
    add(1990);
    add(1991, id(0));
    add(1992, id(0));
    add(1993, id(1));
    add(1994);
  }

 private:
  // Number of the next message and also the count so far, which bounds the loops in nexts and
  // befores.
  std::int32_t next_ = 0;
};

// After 3 the walk goes back up to 2, the other reply to 0. Message 2 ends its thread, so its next
// is none and not 4.
TEST_F(threading, example_in_date_order) {
  add_example();
  build_threads(false);
  EXPECT_EQ(links(reply_list()), "1<0 2<0 3<1");
  EXPECT_EQ(threads(), "0 1 3 2 | 4 |");
  EXPECT_EQ(nexts(), "1 3 - 2 -");
  EXPECT_EQ(befores(), "- 0 3 1 -");
  EXPECT_EQ(links(replies_of(0)), "1<0 2<0");
  EXPECT_EQ(links(replies_of(1)), "3<1");
  EXPECT_EQ(links(replies_of(4)), "");
  EXPECT_FALSE(is_reply(0));
  EXPECT_TRUE(is_reply(3));
}

// Thread 4 moves to the front, but replies inside a thread keep their order, so the next and
// before answers equal those in date order.
TEST_F(threading, reverse_changes_only_the_order_of_threads) {
  add_example();
  build_threads(true);
  EXPECT_EQ(threads(), "4 | 0 1 3 2 |");
  EXPECT_EQ(nexts(), "1 3 - 2 -");
  EXPECT_EQ(befores(), "- 0 3 1 -");
}

// The dates fall as the numbers rise, yet the first message still leads and its replies stay in
// number order.
TEST_F(threading, older_reply_stands_under_its_message_by_number) {
  add(1999);
  add(1998, id(0));
  add(1997, id(0));
  build_threads(false);
  EXPECT_EQ(threads(), "0 1 2 |");
}

// The text "s0" is no message's id but is the subject of message 0, so the link is a maybe; a text
// that matches nothing gives no link.
TEST_F(threading, reply_by_subject_is_a_maybe_reply_placed_the_same) {
  add(1990);
  add(1991, "s0");
  add(1992, "nothing known");
  build_threads(false);
  EXPECT_EQ(links(reply_list()), "1<0?");
  EXPECT_EQ(threads(), "0 1 | 2 |");
}

// Self replies, rings and the replies to them have reply-list entries but
// no place in any thread.
TEST_F(threading, self_replies_and_rings_are_in_no_thread) {
  // Message 0 answers itself, 1 and 2 answer each other, and 3 hangs on that ring, so none of them
  // leads up to a message without a parent.
  add(1990, id(0));
  add(1991, id(2));
  add(1992, id(1));
  add(1993, id(1));
  add(1994);
  build_threads(false);
  EXPECT_EQ(links(reply_list()), "0<0 1<2 2<1 3<1");
  EXPECT_EQ(threads(), "4 |");
  EXPECT_EQ(nexts(), "- - - - -");
  EXPECT_EQ(befores(), "- - - - -");
  EXPECT_EQ(links(replies_of(1)), "2<1 3<1");
  EXPECT_EQ(links(replies_of(0)), "0<0");
}

// Message 1 is not in the store yet when 0 is added, so the link can only be found once both are
// there.
TEST_F(threading, answers_can_point_forward) {
  add(1990, id(1));
  add(1991);
  build_threads(false);
  EXPECT_EQ(links(reply_list()), "0<1");
  EXPECT_EQ(threads(), "1 0 |");
}

TEST_F(threading, queries_outside_the_store_find_nothing) {
  add(1990);
  build_threads(false);
  EXPECT_EQ(next_in_thread(-1), -1);
  EXPECT_EQ(before_in_thread(5), -1);
  EXPECT_EQ(links(replies_of(-1)), "");
  EXPECT_EQ(links(replies_of(7)), "");
  EXPECT_FALSE(is_reply(7));
}

// A reply chain as long as a big archive costs no call depth.
TEST_F(threading, long_reply_chain) {
  constexpr int length = 100000;
  add(1990);
  // Each message answers the one before, making a single thread: 100000 numbers and one end mark.
  for (int i = 1; i < length; ++i) add(1990, id(i - 1));
  build_threads(false);
  ASSERT_EQ(thread_order().size(), static_cast<std::size_t>(length + 1));
  EXPECT_EQ(next_in_thread(0), 1);
  EXPECT_EQ(next_in_thread(length - 2), length - 1);
  EXPECT_EQ(next_in_thread(length - 1), -1);
  EXPECT_EQ(before_in_thread(length - 1), length - 2);
}

}  // namespace
