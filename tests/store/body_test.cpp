#include "store/body.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The lines of a body, each in brackets, a "+" before continuation pieces:
// "[a\n][][]".
std::string lines_of(const message_body& body) {
  std::string out;
  for (body_line line : body) out += (line.starts_line ? "[" : "+[") + std::string(line.text) + "]";
  return out;
}

TEST(body, blank_trailing_line_empties_trailing_blank_lines_one_per_call) {
  struct {
    std::vector<std::string> lines;
    std::string results;  // of each call until the first false
    std::string after;
  } cases[] = {
      {{"a\n", "\n", "\n"}, "110", "[a\n][][]"},
      {{"\n"}, "10", "[]"},
      {{"\n", "\n"}, "110", "[][]"},  // the first line is emptied as well
      {{"a\n"}, "0", "[a\n]"},
      {{"a"}, "0", "[a]"},
      {{"a\n", " \n"}, "0", "[a\n][ \n]"},    // blanks are not blank
      {{"a\n", "\r\n"}, "0", "[a\n][\r\n]"},  // nor is a carriage return
      {{"a\n", "\n", "b\n"}, "0", "[a\n][\n][b\n]"},
      // The search starts at the first empty line after the first line, so
      // an empty line appended amid others stops it.
      {{"a\n", "", "\n"}, "0", "[a\n][][\n]"},
      {{"\n", "", "b\n"}, "10", "[][][b\n]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.after);
    body_builder builder;
    for (const std::string& line : c.lines) builder.append_body_line(line);
    std::string results;
    while (true) {
      bool emptied = builder.blank_trailing_line();
      results += emptied ? '1' : '0';
      if (!emptied || results.size() > 10) break;
    }
    EXPECT_EQ(results, c.results);
    body_arena arena;
    EXPECT_EQ(lines_of(keep_body(arena, builder)), c.after);
  }
}

// A piece that holds only the newline of a long line is blank too.
TEST(body, continuation_pieces_keep_their_flag) {
  body_builder builder;
  builder.append_body_line(std::string(max_line_piece, 'x'));
  builder.append_body_line("\n", false);
  EXPECT_TRUE(builder.blank_trailing_line());
  EXPECT_FALSE(builder.blank_trailing_line());
  body_arena arena;
  EXPECT_EQ(lines_of(keep_body(arena, builder)), "[" + std::string(max_line_piece, 'x') + "]+[]");
}

TEST(body, builder_is_reused_after_clear) {
  body_builder builder;
  builder.append_body_line("a\n");
  builder.append_body_line("");
  builder.clear();
  builder.append_body_line("b\n");
  builder.append_body_line("\n");
  EXPECT_TRUE(builder.blank_trailing_line());
  body_arena arena;
  EXPECT_EQ(lines_of(keep_body(arena, builder)), "[b\n][]");
}

// Bodies stay intact whatever block of the arena holds them: small ones,
// ones of almost a megabyte that fill shared blocks quickly, and ones too
// big to share a block.
TEST(body, arena_keeps_every_body) {
  auto line_count = [](int i) { return i % 50 == 7 ? 2100 : i % 10 == 3 ? 900 : 1 + i % 5; };
  body_arena arena;
  std::vector<message_body> bodies;
  std::vector<std::string> expected;
  for (int i = 0; i < 300; ++i) {
    body_builder builder;
    std::string want;
    for (int j = 0; j < line_count(i); ++j) {
      std::string line = std::to_string(i) + "-" + std::to_string(j);
      line += std::string(j % 7 != 0 ? max_line_piece - line.size() - 1 : 3, 'y') + "\n";
      builder.append_body_line(line);
      want += "[" + line + "]";
    }
    bodies.push_back(keep_body(arena, builder));
    expected.push_back(want);
  }
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    EXPECT_EQ(bodies[i].size(), static_cast<std::size_t>(line_count(static_cast<int>(i))));
    EXPECT_EQ(lines_of(bodies[i]), expected[i]) << i;
  }
  EXPECT_GT(arena.blocks.size(), 1u);
  EXPECT_GT(arena.large_blocks.size(), 1u);
  body_builder empty;
  EXPECT_EQ(lines_of(keep_body(arena, empty)), "");
}

}  // namespace
