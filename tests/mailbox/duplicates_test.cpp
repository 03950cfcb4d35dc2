#include "mailbox/duplicates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The checksum of a body given as pieces; a piece that starts a line
// begins with "|" (taken off).
std::uint64_t sum_of(const std::vector<std::string>& pieces) {
  body_checksum sum;
  for (const std::string& piece : pieces) {
    bool starts = piece.starts_with("|");
    sum.add(starts ? std::string_view(piece).substr(1) : std::string_view(piece), starts);
  }
  return sum.value();
}

}  // namespace

// Bodies that differ only in blank lines at their end, or in where a long
// line was cut into pieces, agree; any other difference does not.
TEST(BodyChecksum, AgreesExactlyOnTheSameBytesBarTrailingBlankLines) {
  std::uint64_t base = sum_of({"|hello\n", "|\n", "|world\n"});
  struct {
    std::vector<std::string> pieces;
    bool same;
  } cases[] = {
      {{"|hello\n", "|\n", "|world\n", "|\n"}, true},
      {{"|hello\n", "|\n", "|world\n", "|\n", "|\n", "|\n"}, true},
      {{"|hel", "lo\n", "|\n", "|wor", "ld\n"}, true},
      {{"|hello\n", "|world\n"}, false},
      {{"|hello\n", "|\n", "|\n", "|world\n"}, false},
      {{"|hello\n", "|\n", "|world"}, false},
      {{"|hello\n", "|\n", "|world\n", "|x\n"}, false},
      {{"|\n", "|hello\n", "|\n", "|world\n"}, false},
      {{"|Hello\n", "|\n", "|world\n"}, false},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const std::string& piece : c.pieces) shown += piece;
    EXPECT_EQ(sum_of(c.pieces) == base, c.same) << shown;
  }
  // An empty body and one of blank lines alone agree too.
  EXPECT_EQ(sum_of({}), sum_of({"|\n", "|\n"}));
  body_checksum reused;
  reused.add("x\n", true);
  reused.reset();
  EXPECT_EQ(reused.value(), sum_of({}));
}

// Without a record to read (a normal run), a copy is a message seen
// before in the same input: an id without body match, or a message
// without id, is never one.
TEST(DuplicateCheck, LeavesOutOnlyTheSameIdWithTheSameBody) {
  begin_duplicate_check("", true, false);
  EXPECT_TRUE(duplicate_check_on());
  EXPECT_FALSE(leave_out_copy("a@x", 1));
  EXPECT_TRUE(leave_out_copy("a@x", 1));
  EXPECT_FALSE(leave_out_copy("a@x", 2));
  EXPECT_TRUE(leave_out_copy("a@x", 2));
  EXPECT_FALSE(leave_out_copy("b@x", 1));
  EXPECT_FALSE(leave_out_copy("", 1));
  EXPECT_FALSE(leave_out_copy("", 1));
  EXPECT_EQ(copies_left_out(), 2);
  end_duplicate_check();
  EXPECT_FALSE(duplicate_check_on());
  EXPECT_FALSE(leave_out_copy("a@x", 1));
  EXPECT_EQ(copies_left_out(), 0);
  // Only noting: nothing is left out.
  begin_duplicate_check("", false, false);
  EXPECT_FALSE(leave_out_copy("a@x", 1));
  EXPECT_FALSE(leave_out_copy("a@x", 1));
  end_duplicate_check();
}
