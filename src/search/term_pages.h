// A term's row in its bucket and the pages its postings are cut into: the
// row and pages of a fresh index, and the rows and pages an update rewrites
// when it adds postings (see search_index.h for the files' form).
#ifndef CORVANE_SEARCH_TERM_PAGES_H
#define CORVANE_SEARCH_TERM_PAGES_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "search/part_files.h"

struct page_file;

// A term's bucket row: its newest postings and the heads of its pages.
struct term_row {
  std::vector<std::int32_t> newest;
  std::vector<std::int32_t> page_heads;
};

// The fields of a bucket row for `row`: its newest postings, then the heads
// of its pages when it has pages, each as postings text.
std::vector<std::string> row_fields(const term_row& row, const std::vector<std::int64_t>& seconds);

// The row as a bucket holds it, without numbers of missing messages (the
// page of such a head is left out with it, until a normal run): numbers
// above store.last_message_number, or with `dates`, those not below its
// size; the date numbers of the others are then noted in `dates`
// (decode_postings).
term_row read_row(const std::vector<std::string>& fields, std::vector<std::int64_t>* dates = nullptr);

// The page files a bucket's terms are given, gathered so that terms of one
// hash (nearly never more than one) share their files. A fresh index
// starts each file empty; an update starts it from the file as it stands.
struct page_writes {
  const std::string& dir;
  bool fresh;
  std::map<std::string, term_rows> parts;
  // When given, the date numbers of the postings of pages read are noted
  // here (decode_postings), and numbers not below its size are missing.
  std::vector<std::int64_t>* dates = nullptr;

  // Sets the row of `term` in its page that message `head` starts.
  void set(const std::string& term, std::int32_t head, std::vector<std::string> fields);
  // Writes every page file given.
  void publish() const;
  // The files as publish() would write them, named as in the search folder.
  void add_files(std::vector<page_file>& files) const;
};

// The postings of `term` in its page that message `head` starts, in
// `dir`'s search folder; none when the page is missing. With `dates`,
// their date numbers are noted there (decode_postings).
std::vector<std::int32_t> page_postings(const std::string& dir, const std::string& term,
                                        std::int32_t head, std::vector<std::int64_t>* dates = nullptr);

// The row of `term` for its whole newest-first `list`, its pages given to
// `pages`.
term_row cut_term(const std::string& term, const std::vector<std::int32_t>& list,
                  std::size_t per_page, const std::vector<std::int64_t>& seconds,
                  page_writes& pages);

// Adds `added` to the row of `term`: reads the pages the postings fall
// into, and cuts each of them (or the row) again with its new postings.
// `seconds` may be the vector pages.dates points to, filled as pages are
// read.
// REQUIRES: the pages were cut with `per_page`; `seconds` holds the date
// numbers of `added` and of the postings of `row`.
term_row add_postings(const std::string& term, term_row row, const std::vector<std::int32_t>& added,
                      std::size_t per_page, const std::vector<std::int64_t>& seconds,
                      page_writes& pages);

#endif
