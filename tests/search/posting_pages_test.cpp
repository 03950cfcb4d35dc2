/*
 * Checks how a word's posting list, newest message first, is cut into pages and stored as text.
 * is_boundary picks messages by number, cut_at_boundaries starts a new part at each of them, and
 * page_reached finds the part an added message belongs to. append_postings and decode_postings
 * turn a list into text and back.
 */
#include "search/posting_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Parts as one line, "|" between them. Example: "6|5 4 3 2|1".
std::string dump(const std::vector<std::vector<std::int32_t>>& parts) {
  // An empty first part shows as a leading "|", but no parts and one empty part both give "".
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += "|";
    for (std::size_t k = 0; k < parts[i].size(); ++k)
      out += (k > 0 ? " " : "") + std::to_string(parts[i][k]);
  }
  return out;
}

}  // namespace

// The exact numbers are pinned because the lists below are cut by them: with size 2, messages 5
// and 1 are boundaries, so 6 5 4 3 2 1 becomes "6|5 4 3 2|1".
TEST(posting_pages, BoundariesAreMessagesAndCutListsBeforeThem) {
  std::string picked;
  for (std::int32_t n = 0; n < 40; ++n)
    if (is_boundary(n, 2)) picked += std::to_string(n) + " ";
  EXPECT_EQ(picked, "0 1 5 7 8 12 14 18 20 21 27 32 34 35 38 ");
  for (std::int32_t n = 0; n < 40; ++n) EXPECT_TRUE(is_boundary(n, 1)) << n;

  struct {
    std::vector<std::int32_t> list;
    const char* parts;
  } cases[] = {
      {{6, 5, 4, 3, 2, 1}, "6|5 4 3 2|1"},
      {{5, 4}, "|5 4"},           // starts with a boundary: no postings before it
      {{4, 3, 2}, "4 3 2"},       // no boundary
      {{9, 8, 7, 6}, "9|8|7 6"},  // boundaries side by side
      {{}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parts);
    EXPECT_EQ(dump(cut_at_boundaries(c.list, 2)), c.parts);
  }
}

TEST(posting_pages, AddedPostingsFallIntoTheRowOrThePageOfTheHeadBeforeThem) {
  // Dates rising with the numbers but for message 4, as old as message 3.
  std::vector<std::int64_t> seconds = {0, 10, 20, 30, 30, 50, 60, 70};
  posting_order order{seconds};
  std::vector<std::int32_t> heads = {5, 3, 1};
  struct {
    std::int32_t added;
    std::size_t place;
  } cases[] = {{7, 0}, {6, 0}, {4, 1}, {2, 2}, {0, 3}};
  // The place is the number of heads that sort before the added message. Message 4 shares its date
  // with head 3 but has the higher number, so only head 5 precedes it and the place is 1.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.added);
    EXPECT_EQ(page_reached(heads, c.added, order), c.place);
  }
  EXPECT_EQ(page_reached({}, 0, order), 0u);
  EXPECT_TRUE(order(4, 3));  // one date: the higher number first
  EXPECT_FALSE(order(3, 4));
}

TEST(posting_pages, PostingsReadBackAsWritten) {
  std::vector<std::int64_t> seconds = {900, 0, 800, 800, 0, 950};
  std::string text;
  append_postings(text, {5, 0, 3, 2}, seconds);
  // The first pair is date and number, later pairs are how far each falls: from 5 to 0 is 50,5,
  // from 0 to 3 is 100,-3. Numbers can rise, so that difference may be negative.
  EXPECT_EQ(text, "950,5,50,5,100,-3,0,1");
  EXPECT_EQ(decode_postings(text), (std::vector<std::int32_t>{5, 0, 3, 2}));
  EXPECT_EQ(decode_postings(""), std::vector<std::int32_t>{});
}
