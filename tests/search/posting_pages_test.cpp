#include "search/posting_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A cut as one line: the newest postings, then "|" and each page.
// Example: "9|8 7|6 5".
std::string dump(const cut_postings& cut) {
  auto list = [](const std::vector<std::int32_t>& postings) {
    std::string out;
    for (std::int32_t n : postings) out += (out.empty() ? "" : " ") + std::to_string(n);
    return out;
  };
  std::string out = list(cut.newest);
  for (const auto& page : cut.pages) out += "|" + list(page);
  return out;
}

// Messages 0..count-1, the newest first (numbers as dates).
std::vector<std::int32_t> newest_first(std::int32_t count) {
  std::vector<std::int32_t> list;
  for (std::int32_t n = count - 1; n >= 0; --n) list.push_back(n);
  return list;
}

}  // namespace

TEST(posting_pages, ListsAreCutFromTheOldestEnd) {
  struct {
    std::int32_t count;
    std::size_t pages_below;
    const char* cut;
  } cases[] = {
      {1, 0, "0"},
      {2, 0, "1 0"},  // a full row stays a row
      {3, 0, "2|1 0"},
      {4, 0, "3 2|1 0"},
      {5, 0, "4|3 2|1 0"},
      {1, 1, "0"},  // on one page: the row is the postings given
      {2, 1, "1 0"},
      {3, 1, "2|1 0"},
      {3, 2, "2|1 0"},  // the new page is page 2
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " on " + std::to_string(c.pages_below));
    EXPECT_EQ(dump(cut_into_pages(newest_first(c.count), c.pages_below, 2)), c.cut);
  }
}

TEST(posting_pages, PostingsReachThePagesWhoseFirstPostingIsNewer) {
  // Dates rising with the numbers but for message 4, as old as message 3.
  std::vector<std::int64_t> seconds = {0, 10, 20, 30, 30, 50, 60, 70};
  posting_order order{seconds};
  std::vector<std::int32_t> heads = {5, 3, 1};  // pages 2, 1, 0
  struct {
    std::int32_t added;
    std::size_t reached;
  } cases[] = {{7, 0}, {6, 0}, {4, 1}, {2, 2}, {0, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.added);
    EXPECT_EQ(pages_reached(heads, c.added, order), c.reached);
  }
  EXPECT_EQ(pages_reached({}, 0, order), 0u);
  EXPECT_TRUE(order(4, 3));  // one date: the higher number first
  EXPECT_FALSE(order(3, 4));
}

TEST(posting_pages, PostingsReadBackAsWritten) {
  std::vector<std::int64_t> seconds = {900, 0, 800, 800, 0, 950};
  std::string text;
  append_postings(text, {5, 0, 3, 2}, seconds);
  EXPECT_EQ(text, "950,5,50,5,100,-3,0,1");
  EXPECT_EQ(decode_postings(text), (std::vector<std::int32_t>{5, 0, 3, 2}));
  EXPECT_EQ(decode_postings(""), std::vector<std::int32_t>{});
}
