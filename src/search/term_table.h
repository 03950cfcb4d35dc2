// The terms of a run of messages and the messages holding each: what the
// search index is built from. One table is filled by one thread; a whole
// archive's terms are the tables of its runs of messages taken in order.
#ifndef CORVANE_SEARCH_TERM_TABLE_H
#define CORVANE_SEARCH_TERM_TABLE_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A term and the numbers of the messages holding it, ascending.
struct gathered_term {
  std::string term;
  std::uint32_t hash = 0;  // term_hash(term)
  std::vector<std::int32_t> postings;
  std::int32_t last = -1;  // postings.back(), kept beside the term
};

// The distinct terms noted, in the order first noted, each with its
// postings. Open addressing over the terms' hashes, so that noting a
// term already held costs one probe and no allocation.
class term_table {
 public:
  term_table();

  // Notes that message `number` holds `term`.
  // REQUIRES: numbers are noted in ascending order.
  void add(std::string_view term, std::int32_t number);

  std::vector<gathered_term>& terms() { return terms_; }
  const std::vector<gathered_term>& terms() const { return terms_; }

 private:
  void grow();

  // Each slot holds the hash of a term and its index plus one, or index 0
  // when free: a probe that misses does not touch the term.
  struct slot {
    std::uint32_t hash;
    std::uint32_t index;
  };
  std::vector<slot> slots_;
  std::vector<gathered_term> terms_;
};

#endif
