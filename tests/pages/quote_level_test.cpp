/*
 * Checks that quote_level counts leading quote marks, passes over blanks and stops at other text:
 * " | ] > a" gives 3.
 */
#include <gtest/gtest.h>

#include "pages/body_writer.h"

TEST(quote_level, CountsQuoteCharactersAtTheStart) {
  struct {
    const char* line;
    std::size_t level;
  } cases[] = {{"> a\n", 1}, {">> a\n", 2}, {"> > a\n", 2}, {" | ] > a\n", 3}, {">>a > b\n", 2},
               {"a > b\n", 0}, {"\n", 0},   {"", 0},        {">\n", 1},         {">>>>>>>> deep\n", 8}};
  for (const auto& c : cases) EXPECT_EQ(quote_level(c.line), c.level) << c.line;
}
