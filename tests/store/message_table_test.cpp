#include <gtest/gtest.h>

#include <string>

#include "store/store.h"

namespace {

class message_table : public testing::Test {
 protected:
  void SetUp() override { reset_store(); }

  // Adds the next message with these keys; gives its number.
  std::int32_t add(std::string date, std::string msgid, std::string subject) {
    std::int32_t number = next_++;
    message_fields fields;
    fields.date = std::move(date);
    fields.name = "Name " + std::to_string(number);
    fields.msgid = std::move(msgid);
    fields.subject = std::move(subject);
    insert_message(number, std::move(fields), message_body{});
    return number;
  }

  // "3", "3 maybe" or "-1".
  static std::string find(std::string_view reference) {
    bool maybe = true;
    std::int32_t found = find_message(reference, maybe);
    return std::to_string(found) + (maybe ? " maybe" : "");
  }

  // The buckets of message n's four keys.
  static std::vector<int> buckets_of(std::int32_t n) {
    const message_fields& f = fetch_message(n)->fields;
    return {hash_key(date_key(f.date)), hash_key(f.msgid), hash_key(f.subject),
            hash_key(std::to_string(n))};
  }

  static bool visible_in(std::int32_t n, int bucket) {
    std::vector<int> buckets = buckets_of(n);
    return std::find(buckets.begin(), buckets.end(), bucket) != buckets.end();
  }

 private:
  std::int32_t next_ = 0;
};

TEST_F(message_table, fetch_gives_each_number_and_nothing_outside) {
  EXPECT_EQ(fetch_message(0), nullptr);
  add("d0", "<0@x>", "s0");
  add("d1", "<1@x>", "s1");
  ASSERT_NE(fetch_message(1), nullptr);
  EXPECT_EQ(fetch_message(1)->number, 1);
  EXPECT_EQ(fetch_message(1)->fields.msgid, "<1@x>");
  EXPECT_EQ(fetch_message(-1), nullptr);
  EXPECT_EQ(fetch_message(2), nullptr);
}

TEST_F(message_table, search_takes_id_then_date_then_subject) {
  add("Sun, 12 Jan 1997 10:23:45 -0500", "<a@x>", "Hello");
  add("Mon, 13 Jan 1997 11:00:00 +0000", "<a@x>", "Other");
  add("(no date)", "<b@x>", "Hello");
  add("(no date)", "<c@x>", "<b@x>");
  add("Tue, 14 Jan 1997 09:00:00 +0000", "<d@x>", "Only by subject");
  struct {
    const char* reference;
    const char* found;
  } cases[] = {
      {"<a@x>", "1"},                              // equal ids: the higher number
      {"Sun, 12 Jan 1997 10:23:45 -0500\"", "0"},  // searched by its date key
      {"Sun, 12 Jan 1997 10:23:45 -0800", "0"},    // the zone does not matter
      {"(no date)", "3"},                          // the highest without a date
      {"<b@x>", "2"},  // id of 2 and subject of 3: the id pass comes first
      {"Only by subject", "4 maybe"},
      {"Hello", "2 maybe"},
      {"<A@X>", "-1"},  // case counts
      {"nothing of the kind", "-1"},
  };
  for (const auto& c : cases) EXPECT_EQ(find(c.reference), c.found) << c.reference;
}

// A reference with exactly two colons is searched in the bucket of its date
// key, so an id or subject like that is found only where its records stand.
TEST_F(message_table, two_colon_keys_search_the_bucket_of_their_date_key) {
  std::int32_t whole_id = add("(no date)", "a:b:cd", "s");
  std::int32_t cut_id = add("(no date)", "a:b:cde", "s");
  std::int32_t whole_subject = add("(no date)", "<1@x>", "Re: x: y");
  std::int32_t cut_subject = add("(no date)", "<2@x>", "Re: x: yz");
  ASSERT_FALSE(visible_in(cut_id, hash_key("a:b:cd")));
  ASSERT_FALSE(visible_in(cut_subject, hash_key("Re: x: y")));

  EXPECT_EQ(find("a:b:cd"), std::to_string(whole_id));
  EXPECT_EQ(find("a:b:cde"), "-1");
  EXPECT_EQ(find("Re: x: y"), std::to_string(whole_subject) + " maybe");
  EXPECT_EQ(find("Re: x: yz"), "-1");
  // An id with one colon is searched in its own bucket.
  std::int32_t one_colon = add("(no date)", "a:bcde", "s");
  EXPECT_EQ(find("a:bcde"), std::to_string(one_colon));
}

// The empty date key occurs in every reference, but only searches in its
// bucket (0) see it.
TEST_F(message_table, empty_date_is_found_only_from_its_bucket) {
  std::int32_t undated = add("", "<z@x>", "s");
  ASSERT_EQ(hash_key("abc"), 0);
  ASSERT_FALSE(visible_in(undated, hash_key("Hello")));
  EXPECT_EQ(find("abc"), std::to_string(undated));
  EXPECT_EQ(find("Hello"), "-1");
  // "0" is the number key of message 0, whose bucket holds it.
  EXPECT_EQ(find("0"), "0");
}

// Many messages of one id that a search must see in a bucket other than
// the id's: only those with another key there count (a subject, or their
// number), the highest first, also for messages added after earlier
// searches.
TEST_F(message_table, long_lists_of_one_id_answer_from_any_bucket) {
  const std::string id = "a:b:cde";
  const int bucket = hash_key("a:b:cd");
  auto highest_visible = [&] {
    std::int32_t highest = -1;
    for (std::int32_t n = 0; fetch_message(n) != nullptr; ++n) {
      if (visible_in(n, bucket)) highest = n;
    }
    return std::to_string(highest);
  };
  for (int i = 0; i < 300; ++i) add("(no date)", id, i == 250 ? "a:b:cd" : "s");
  EXPECT_EQ(find(id), highest_visible());
  EXPECT_EQ(find(id), "250");
  for (int i = 0; i < 50; ++i) add("(no date)", id, "s");
  EXPECT_EQ(find(id), highest_visible());
  add("(no date)", id, "a:b:cd");
  EXPECT_EQ(find(id), highest_visible());
  EXPECT_EQ(find(id), "350");
}

}  // namespace
