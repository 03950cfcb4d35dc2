// Feeds the same random and adversarial messages to the real store and to
// the literal model of 101 chains, unbalanced trees and scanned lists, and
// compares every answer.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "dates/clock.h"
#include "settings/settings.h"
#include "store/literal_store_model.h"
#include "support/random_messages.h"
#include "store/store.h"

namespace {

// A scenario: how many messages and how small the pools of texts are, so
// that equal texts, long lists of one text and rare buckets all occur.
struct scenario {
  unsigned seed;
  int messages;
  int pool;  // texts per pool; fewer means more duplicates
};

std::string printable(std::string_view text) {
  std::string out;
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7f) {
      out += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", u);
      out += hex;
    }
  }
  return out;
}

std::vector<std::int32_t> numbers_of(const std::vector<const sort_node*>& order) {
  std::vector<std::int32_t> out;
  for (const sort_node* node : order) out.push_back(node->number);
  return out;
}

std::vector<std::int32_t> numbers_of(const std::vector<const literal_model::tree_node*>& walk) {
  std::vector<std::int32_t> out;
  for (const literal_model::tree_node* node : walk) out.push_back(node->number);
  return out;
}

// "m<f" per link, "?" marking a reply found by subject only.
std::string dump(std::span<const reply_link> links) {
  std::string out;
  for (const reply_link& r : links) {
    out +=
        std::to_string(r.frommsgnum) + "<" + std::to_string(r.msgnum) + (r.maybereply ? "? " : " ");
  }
  return out;
}

std::string dump(const std::vector<literal_model::link>& links) {
  std::string out;
  for (const literal_model::link& r : links) {
    out +=
        std::to_string(r.frommsgnum) + "<" + std::to_string(r.msgnum) + (r.maybereply ? "? " : " ");
  }
  return out;
}

class store_differential : public testing::TestWithParam<scenario> {
 protected:
  void SetUp() override {
    reset_store();
    reset_settings();
    reset_clock();
    read_now();
  }

  // Every search the readers could make, answered by both; mismatches are
  // listed, at most a few.
  void compare_searches(const literal_model::store_model& model,
                        const std::vector<std::string>& references) {
    int shown = 0;
    for (const std::string& reference : references) {
      bool real_maybe = true, model_maybe = true;
      std::int32_t real = find_message(reference, real_maybe);
      std::int32_t expected = model.find_message(reference, model_maybe);
      if (real == expected && real_maybe == model_maybe) continue;
      if (++shown > 10) break;
      ADD_FAILURE() << "find \"" << printable(reference) << "\": " << real
                    << (real_maybe ? " maybe" : "") << ", model " << expected
                    << (model_maybe ? " maybe" : "");
    }
  }
};

TEST_P(store_differential, matches_literal_model) {
  const scenario& s = GetParam();
  for (int reverse = 0; reverse <= 1; ++reverse) {
    SCOPED_TRACE("reverse " + std::to_string(reverse));
    reset_store();
    message_maker maker(s.seed, s.pool);
    std::vector<message_fields> messages = maker.make(s.messages);
    literal_model::store_model model;

    std::set<std::string> distinct;
    for (const message_fields& m : messages) {
      for (const std::string& r :
           {m.inreplyto, m.msgid, m.date, m.subject, literal_model::date_key(m.date)}) {
        if (!r.empty()) distinct.insert(r);
      }
    }
    for (int i = 0; i < 200; ++i) distinct.insert(maker.reference_into(messages));
    for (int i = 0; i < 50; ++i) distinct.insert(std::to_string(i));
    std::vector<std::string> references(distinct.begin(), distinct.end());

    // Searches halfway as well, so indexes built on the way must stay exact
    // when more messages arrive.
    for (std::size_t n = 0; n < messages.size(); ++n) {
      auto number = static_cast<std::int32_t>(n);
      std::string key = maker.subject_key(messages[n].subject);
      model.insert_message(number, messages[n]);
      model.insert_sorted_all(number, messages[n], key, reverse != 0);
      insert_message(number, messages[n], message_body{});
      insert_sorted_all(number, key);
      if (n == messages.size() / 2 && reverse == 0) compare_searches(model, references);
    }
    compare_searches(model, references);

    for (std::int32_t n = -1; n <= s.messages; ++n) {
      const message_fields* expected = model.fetch_message(n);
      const message_entry* real = fetch_message(n);
      ASSERT_EQ(real == nullptr, expected == nullptr) << n;
      if (real != nullptr) {
        EXPECT_EQ(real->number, n);
        EXPECT_EQ(real->fields.inreplyto, expected->inreplyto) << n;
      }
    }

    EXPECT_EQ(numbers_of(author_order()), numbers_of(model.walk(model.author_tree.get())));
    EXPECT_EQ(numbers_of(subject_order()), numbers_of(model.walk(model.subject_tree.get())));
    auto model_dates = model.walk(model.date_tree.get());
    const std::vector<const sort_node*>& dates = date_order(reverse != 0);
    EXPECT_EQ(numbers_of(dates), numbers_of(model_dates));
    for (std::size_t i = 0; i < dates.size() && i < model_dates.size(); ++i) {
      EXPECT_EQ(dates[i]->seconds, model_dates[i]->seconds);
      EXPECT_EQ(dates[i]->date, model_dates[i]->date);
    }
    EXPECT_EQ(store.oldest_seconds, model.oldest_seconds);
    EXPECT_EQ(store.newest_seconds, model.newest_seconds);

    model.build_reply_list();
    model.build_thread_order();
    // Looked up by one thread, and by three that share the messages.
    for (unsigned workers : {1u, 3u}) {
      SCOPED_TRACE("threads " + std::to_string(workers));
      build_threads(reverse != 0, workers);
      EXPECT_EQ(dump(reply_list()), dump(model.reply_list));
      EXPECT_EQ(thread_order(), model.thread_order);
      for (std::int32_t n = 0; n < s.messages; ++n) {
        SCOPED_TRACE("message " + std::to_string(n));
        EXPECT_EQ(next_in_thread(n), model.next_in_thread(n));
        EXPECT_EQ(before_in_thread(n), model.before_in_thread(n));
        EXPECT_EQ(dump(replies_of(n)), dump(model.replies_of(n)));
        EXPECT_EQ(is_reply(n), model.is_reply(n));
        if (HasFailure()) return;
      }
    }
  }
}

// Small pools over many messages give long lists of one text searched in
// other buckets (the empty date key, duplicate ids with two colons); large
// pools give mostly distinct texts.
INSTANTIATE_TEST_SUITE_P(random_mailboxes, store_differential,
                         testing::Values(scenario{1, 20, 3}, scenario{2, 60, 5},
                                         scenario{3, 300, 8}, scenario{4, 300, 40},
                                         scenario{5, 1000, 6}, scenario{6, 1000, 200},
                                         scenario{7, 2000, 4}, scenario{8, 2000, 60},
                                         scenario{9, 2500, 12}),
                         [](const testing::TestParamInfo<scenario>& info) {
                           const scenario& s = info.param;
                           return "seed" + std::to_string(s.seed) + "_" +
                                  std::to_string(s.messages) + "_messages_pool" +
                                  std::to_string(s.pool);
                         });

}  // namespace
