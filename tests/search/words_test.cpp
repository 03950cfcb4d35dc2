/*
 * Pins how text becomes index words and which part of the index a term belongs to. Sample texts go
 * through for_each_word and come back joined by blanks, so one string comparison covers spelling,
 * order and number of the words.
 */
#include "search/words.h"

#include <gtest/gtest.h>

#include <string>

#include "search/search_index.h"

namespace {

std::string words_of(std::string_view text) {
  std::string out;
  for_each_word(text, [&out](const std::string& word) { out += (out.empty() ? "" : " ") + word; });
  return out;
}

}  // namespace

TEST(Words, SplitAndFoldAsTheSearchPageDoes) {
  struct {
    const char* label;
    // A hex escape swallows every hex digit after it, so a literal is cut where the text goes on
    // with one, as between "\xc3\x89" and "COLE".
    std::string text, words;
  } cases[] = {
      {"ascii", "Hello, World! x-ray 2.0", "hello world x ray 2 0"},
      {"apostrophes join", "Don't \xe2\x80\x99quoted\xe2\x80\x99 it's", "dont quoted its"},
      {"latin-1 folds", "\xc3\x89" "COLE na\xc3\xafve \xc3\x97 \xc3\xb7", "\xc3\xa9" "cole na\xc3\xafve"},
      {"letters that end their ranges", "\xc3\x96l \xc3\xb6l \xc2\xb5m \xc2\xaa\xc2\xba",
       "\xc3\xb6l \xc3\xb6l \xc2\xb5m \xc2\xaa\xc2\xba"},
      {"sharp s stays", "Stra\xc3\x9f" "e", "stra\xc3\x9f" "e"},
      {"latin extended-a", "\xc5\x81\xc3\xb3" "d\xc5\xba \xc5\xb8", "\xc5\x82\xc3\xb3" "d\xc5\xba \xc3\xbf"},
      {"greek with final sigma", "\xce\xa3\xce\x9f\xce\xa6\xce\x99\xce\x91\xcf\x82", "\xcf\x83\xce\xbf\xcf\x86\xce\xb9\xce\xb1\xcf\x83"},
      {"cyrillic", "\xd0\x81\xd0\xbb\xd0\x9a\xd0\x90", "\xd1\x91\xd0\xbb\xd0\xba\xd0\xb0"},
      {"markup and entities", "<b>bold</b>&amp;", "b bold b amp"},
      {"invalid bytes and controls break", "ab\xff" "cd\x07" "ef", "ab cd ef"},
      {"punctuation and emoji break", "a\xe2\x80\x94" "b\xf0\x9f\x98\x80" "c", "a b c"},
      {"40 characters is a word", std::string(40, 'a'), std::string(40, 'a')},
      {"41 characters is not", std::string(41, 'a') + " b", "b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(words_of(c.text), c.words);
  }
}

TEST(Words, PartNames) {
  // The last bucket is named p-fff, three hex digits, so there are 4096 of them and the empty term
  // lands in 0xdc5.
  EXPECT_EQ(term_bucket(""), 0x811c9dc5u % term_buckets);
  EXPECT_EQ(bucket_part(0x5c), "p-05c");
  EXPECT_EQ(bucket_part(term_buckets - 1), "p-fff");
  EXPECT_EQ(prefix_part("hello"), "w-6865");
  EXPECT_EQ(prefix_part("h"), "w-68");
  // Two characters count, not two bytes: the accented letter gives c3a9 and the t gives 74.
  EXPECT_EQ(prefix_part("\xc3\xa9t\xc3\xa9"), "w-c3a974");
  // Field terms are listed by two characters after their field; ids fall
  // into buckets of their own and into no list.
  EXPECT_EQ(prefix_part("f:ann"), "w-663a616e");
  EXPECT_EQ(prefix_part("s:a"), "w-733a61");
  EXPECT_EQ(term_bucket("i:"), term_buckets + 0xeda);
  EXPECT_EQ(bucket_part(term_buckets + 0x5c), "i-05c");
  // Ids have as many buckets as the other terms, numbered after them; the name shows the number
  // less term_buckets.
  EXPECT_EQ(bucket_part(all_buckets - 1), "i-fff");
  EXPECT_FALSE(is_listed_term("i:a@b"));
  EXPECT_FALSE(is_listed_term(every_message_term));
  EXPECT_TRUE(is_listed_term("f:ann"));
}
