/*
 * Checks the guard around HTML parsing from both sides. measure_passage counts bytes, tags and
 * attributes without building a tree, and parser_can_afford judges those numbers. parse_arena then
 * caps the memory of a parse that does run, and parse_body_fragment gives null when that cap is
 * reached.
 */
#include "pages/passage_cost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "pages/bounded_parse.h"

// The attribute count is that of the fullest tag, not a sum: "<b x=1 y='>'>a<i z>" has two tags
// with 2 and 1 attributes and gives 2. A tag inside a quoted value is counted too, so the outer
// tag there has more attributes than its single real one.
TEST(measure_passage, CountsTagsAndTheMostAttributesATagCanHave) {
  struct {
    const char* label;
    std::string passage;
    std::size_t tags;
    std::size_t most_attributes;
  } cases[] = {
      {"empty", "", 0, 0},
      {"a quoted > does not end the tag", "<b x=1 y='>'>a<i z>", 2, 2},
      {"a lone < is no tag", "a < b <1 <", 0, 0},
      {"end tags count", "</b></i x>", 2, 1},
      {"</ without a letter", "</ x y z> </>", 0, 0},
      {"a tag inside a quoted value counts on its own", "<a title='<b c d e f'>", 2, 4},
      {"a tag the passage never ends", "<p a b c", 1, 3},
      {"blanks in a quoted value", "<p a=\"x y z\" b>", 1, 2},
      {"no blank between attributes", "<p a='1'b=\"2\"c>", 1, 3},
      {"slashes separate attributes", "<p/a/b/>", 1, 2},
      {"an equals sign starts a name", "<p ===>", 1, 1},
      {"repeated names count each time", "<p a a a>", 1, 3},
      {"line ends and tabs", "<p\na\tb\rc\fd>", 1, 4},
      {"capitals", "<P A B>", 1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    passage_measure measure = measure_passage(c.passage);
    EXPECT_EQ(measure.bytes, c.passage.size());
    EXPECT_EQ(measure.tags, c.tags);
    EXPECT_EQ(measure.most_attributes, c.most_attributes);
  }
}

// Taken as bytes times tags times attributes, the bound is 100,000 * 4,000 * 3 = 1,200,000,000,
// itself still allowed. The last two cases stay far below it, about 512,000, so 257 attributes
// fail by a limit of their own.
TEST(parser_can_afford, BytesTimesTagsAndAttributes) {
  struct {
    const char* label;
    passage_measure measure;
    bool affordable;
  } cases[] = {
      {"no tags at all", {50'000'000, 0, 0}, true},
      {"work one below the bound", {99'999, 4'000, 3}, true},
      {"work at the bound", {100'000, 4'000, 3}, true},
      {"work one tag above the bound", {100'000, 4'001, 3}, false},
      {"work one byte above the bound", {100'001, 4'000, 3}, false},
      {"attributes at the bound", {1'000, 2, 256}, true},
      {"attributes above the bound", {1'000, 2, 257}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(parser_can_afford(c.measure), c.affordable);
  }
}

TEST(parse_arena, HandsOutAlignedMemoryUpToItsBudget) {
  parse_arena arena(4096);
  void* first = arena.allocate(1);
  void* second = arena.allocate(100);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // The one-byte request before it would leave this address unaligned if the arena did not round
  // up.
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(second) % alignof(std::max_align_t), 0u);
  // A refused request uses up nothing, so 1000 bytes still fit afterwards, and it does not set
  // out_of_memory().
  EXPECT_EQ(arena.allocate(4096), nullptr);
  EXPECT_NE(arena.allocate(1000), nullptr);
  EXPECT_FALSE(arena.out_of_memory());
}

TEST(parse_body_fragment, GivesTheTreeOrNothingWhenTheBudgetRunsOut) {
  parse_arena roomy(1 << 20);
  const GumboNode* root = parse_body_fragment("<b>x</b>", roomy);
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->v.element.children.length, 1u);
  // Gumbo keeps children as void pointers, so the length is asserted before the first is read and
  // cast.
  const auto* bold = static_cast<const GumboNode*>(root->v.element.children.data[0]);
  EXPECT_EQ(bold->v.element.tag, GUMBO_TAG_B);

  parse_arena tight(2000);
  EXPECT_EQ(parse_body_fragment(std::string(5000, 'x'), tight), nullptr);
}
