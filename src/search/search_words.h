// Gathering the terms of the store's messages for a fresh search index,
// on threads of their own, so that it may run beside the threads that
// render pages.
#ifndef CORVANE_SEARCH_SEARCH_WORDS_H
#define CORVANE_SEARCH_SEARCH_WORDS_H

#include <cstdint>
#include <vector>

#include "search/term_table.h"

// The terms of the store's messages: the tables of runs of consecutive
// messages, in order, so a term's postings over the whole archive are its
// postings in each table one after the other. How the messages are cut
// into runs changes nothing else.
struct search_words {
  std::vector<term_table> runs;
};

// The terms of the store's messages 0 to `last`, or up to the first number
// without a message, gathered by up to `workers` threads (the calling one
// among them). Reads nothing else of the store (not its
// last_message_number, which writing the pages may set meanwhile).
// REQUIRES: the store is read, with the bodies of all its messages;
// workers >= 1.
search_words gather_search_words(std::int32_t last, unsigned workers);

// The same cut into `runs` runs (fewer when there are fewer messages), one
// thread each.
// REQUIRES: runs >= 1.
search_words gather_search_words_in_runs(std::int32_t last, std::int32_t runs);

#endif
