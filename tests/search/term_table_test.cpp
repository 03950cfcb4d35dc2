// The table the search index's terms are gathered in: each term once, in
// the order first noted, with each message holding it once.
#include "search/term_table.h"

#include <gtest/gtest.h>

#include <string>

#include "search/part_names.h"

TEST(TermTable, EachTermOnceWithTheMessagesHoldingItAlsoPastManyTerms) {
  // Far more terms than the table starts with slots for, so it grows
  // several times with terms in it.
  constexpr int terms = 20000;
  term_table table;
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < terms; ++i) table.add("t" + std::to_string(i), 0);
  for (int i = 0; i < terms; i += 3) table.add("t" + std::to_string(i), 4);
  table.add("t0", 4);
  table.add("t1", 9);
  ASSERT_EQ(table.terms().size(), static_cast<std::size_t>(terms));
  for (int i = 0; i < terms; ++i) {
    const gathered_term& held = table.terms()[static_cast<std::size_t>(i)];
    SCOPED_TRACE(held.term);
    EXPECT_EQ(held.term, "t" + std::to_string(i));
    EXPECT_EQ(held.hash, term_hash(held.term));
    std::vector<std::int32_t> postings = {0};
    if (i % 3 == 0) postings.push_back(4);
    if (i == 1) postings.push_back(9);
    EXPECT_EQ(held.postings, postings);
  }
}

TEST(TermTable, TermsOfOneHashStayApart) {
  // "" and a term that differs only past its end, and terms that are each
  // other's prefixes, share home slots now and then; none takes another's
  // postings.
  term_table table;
  const char* const words[] = {"", "a", "ab", "abc", "b", "ba"};
  std::int32_t n = 0;
  for (const char* word : words) table.add(word, n++);
  for (const char* word : words) table.add(word, n);
  ASSERT_EQ(table.terms().size(), std::size(words));
  for (std::size_t i = 0; i < std::size(words); ++i) {
    EXPECT_EQ(table.terms()[i].term, words[i]);
    EXPECT_EQ(table.terms()[i].postings, (std::vector<std::int32_t>{static_cast<std::int32_t>(i), n}));
  }
}
