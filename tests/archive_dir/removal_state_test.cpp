// The record of removed messages: its text, read back, and damage told.
#include <gtest/gtest.h>

#include "archive_dir/removal_state.h"

namespace {

// The ids and checksums go in out of order, and the expected text lists both in ascending order,
// with the backslash doubled and each checksum padded to sixteen hex digits.
TEST(RemovalState, TextReadsBackAndDamageIsTold) {
  removal_record record;
  record.ids = {"b@x", "a b\\c@y"};
  record.checksums = {0x0123456789abcdefULL, 1};
  std::string text = removal_state_text(record);
  // The last line is cut off before the comparison, so its content need not be spelled out here.
  EXPECT_EQ(text.substr(0, text.rfind("end ")),
            "corvane removed 1\nid a b\\\\c@y\nid b@x\nsum 0000000000000001\nsum 0123456789abcdef\n");
  std::optional<removal_record> back = parse_removal_state(text);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->ids, record.ids);
  EXPECT_EQ(back->checksums, record.checksums);
  EXPECT_TRUE(parse_removal_state(removal_state_text({})).has_value());

  std::string changed = text;
  // This turns b@x into c@x, which is still a well-formed id in sorted place, so the syntax of the
  // line cannot give the change away.
  changed[changed.find("b@x")] = 'c';
  const std::string damaged[] = {
      changed,
      text.substr(0, text.size() - 1),
      "corvane settings 1\n" + text.substr(text.find('\n') + 1),
  };
  for (const std::string& bad : damaged) EXPECT_FALSE(parse_removal_state(bad).has_value()) << bad;
}

}  // namespace
