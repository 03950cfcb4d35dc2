#include "store/date_key_lengths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The stretches for_each_place gives, each as "begin-end", space-separated.
std::string places(const std::vector<std::string>& keys, std::string_view reference) {
  date_key_lengths lengths;
  for (const std::string& key : keys) lengths.note(key);
  std::string out;
  lengths.for_each_place(reference, [&out](std::size_t begin, std::size_t end) {
    if (!out.empty()) out += ' ';
    out += std::to_string(begin) + "-" + std::to_string(end);
  });
  return out;
}

std::string list(const std::vector<std::size_t>& lengths) {
  std::string out;
  for (std::size_t length : lengths) out += std::to_string(length) + ",";
  return out;
}

TEST(date_key_lengths, notes_distinct_lengths_ascending_by_distance_behind_the_last_colon) {
  date_key_lengths lengths;
  for (const char* key : {"abc", "a", "xyz", "12:3", "1:2", "10:23:45", "1:", "ab:", "", "x:45"})
    lengths.note(key);
  EXPECT_TRUE(lengths.has_empty);
  EXPECT_EQ(list(lengths.without_colon), "1,3,");
  EXPECT_EQ(list(lengths.with_colon[0]), "2,3,");  // "1:", "ab:"
  EXPECT_EQ(list(lengths.with_colon[1]), "3,4,");  // "1:2", "12:3"
  EXPECT_EQ(list(lengths.with_colon[2]), "4,8,");  // "x:45", "10:23:45"

  date_key_lengths none;
  none.note("abc");
  EXPECT_FALSE(none.has_empty);
}

TEST(date_key_lengths, probes_only_stretches_that_may_hold_a_noted_key) {
  struct {
    std::vector<std::string> keys;
    std::string reference;
    std::string places;
  } cases[] = {
      {{}, "10:23:45", ""},
      {{""}, "abc", "0-0"},
      {{""}, "", "0-0"},
      {{"ab"}, "", ""},
      // Colon-free keys in colon-free stretches only, at every end.
      {{"ab"}, "xab:ab", "0-2 1-3 4-6"},
      {{"ab", "b"}, "ab", "0-1 1-2 0-2"},
      {{"abc"}, "ab", ""},  // longer than the reference
      {{"abc"}, "abc", "0-3"},
      // A key with a colon ends where the reference has its last colon as
      // far behind, and reaches back over earlier colons.
      {{"12:34"}, "x12:34:56", "1-6 4-9"},
      {{"10:23:45"}, "<10:23:45@x>", "1-9"},
      {{"a:"}, ":a:", "1-3"},
      {{"a:"}, "a:", "0-2"},
      {{"1:2"}, "1:2", "0-3"},
      {{"11:2"}, "1:2", ""},  // would begin before the reference
      {{"x:12"}, "1:2", ""},  // its colon would lie behind the reference's last
      // Both kinds at one end: with a colon first.
      {{"ab", "1:23"}, "x1:23", "0-2 1-5 3-5"},
      // A duplicate length is probed once.
      {{"ab", "cd"}, "abc", "0-2 1-3"},
  };
  for (const auto& c : cases) {
    std::string keys;
    for (const std::string& key : c.keys) keys += "[" + key + "]";
    EXPECT_EQ(places(c.keys, c.reference), c.places) << keys << " in " << c.reference;
  }
}

}  // namespace
