#include "archive_dir/message_sums.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/settings.h"
#include "support/temp_dir.h"

// The record is sorted and free of repeats whatever order it is given in,
// and a lookup finds exactly the pairs it holds: the same id with another
// body, or the same body with another id, is not there.
TEST(MessageSums, LookupFindsExactlyTheRecordedPairs) {
  std::vector<message_sum> sums = {{7, 1}, {3, 9}, {7, 0}, {3, 9}, {~0ULL, ~0ULL}, {0, 0}};
  std::string text = message_sums_text(sums);
  ASSERT_EQ(text.size(), 8 + 5 * 16);
  std::optional<message_sums_view> view = message_sums_view::open(text);
  ASSERT_TRUE(view);
  ASSERT_EQ(view->size(), 5u);
  for (std::size_t k = 1; k < view->size(); ++k) EXPECT_LT(view->at(k - 1), view->at(k));
  for (const message_sum& sum : sums) EXPECT_TRUE(view->holds(sum)) << sum.id << " " << sum.body;
  for (message_sum absent : {message_sum{7, 2}, message_sum{3, 1}, message_sum{1, 9},
                             message_sum{8, 0}, message_sum{~0ULL, 0}})
    EXPECT_FALSE(view->holds(absent)) << absent.id << " " << absent.body;
  EXPECT_FALSE(message_sums_view::open(message_sums_text({}))->holds({0, 0}));
}

TEST(MessageSums, BytesThatAreNoRecordAreRefused) {
  std::string good = message_sums_text({{1, 2}});
  for (std::string bad : {std::string(), std::string("cvsums2\n"), good.substr(0, good.size() - 1),
                          good + "x", "CVSUMS1\n" + good.substr(8)})
    EXPECT_FALSE(message_sums_view::open(bad)) << bad.size();
}

// A run's record merges what the file held with what it adds; without
// keeping what was found, the added ones alone are written.
TEST(MessageSums, PublishMergesWhatWasFoundWithWhatWasAdded) {
  reset_settings();
  scoped_temp_dir dir;
  write_file(dir.file("sums.state"), message_sums_text({{5, 5}, {1, 1}}));
  message_sums record(dir.path());
  EXPECT_TRUE(record.found());
  EXPECT_TRUE(record.holds({5, 5}));
  EXPECT_FALSE(record.holds({2, 2}));
  record.add({2, 2});
  EXPECT_TRUE(record.holds({2, 2}));
  record.publish(dir.path(), true);
  EXPECT_EQ(read_file(dir.file("sums.state")), message_sums_text({{1, 1}, {2, 2}, {5, 5}}));
  record.publish(dir.path(), false);
  EXPECT_EQ(read_file(dir.file("sums.state")), message_sums_text({{2, 2}}));
}
