/*
 * Converts a term's postings between their text in the index files and lists of numbers, and cuts
 * those lists into a row and pages. A new list is cut whole, while added postings load and cut
 * again just the row part or pages they fall into. Changed page rows gather in page_writes, one
 * entry per file, and reach the disk only through publish or as file texts handed to the caller.
 * The term's own row is returned, and storing it is left to the caller.
 */
#include "search/term_pages.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "pages/mime_page_body.h"
#include "search/part_names.h"
#include "search/posting_pages.h"
#include "store/store.h"

namespace {

std::string postings_text(const std::vector<std::int32_t>& list,
                          const std::vector<std::int64_t>& seconds) {
  std::string text;
  append_postings(text, list, seconds);
  return text;
}

// A number without a message (pages removed by hand) has no date to sort
// by and no page to show.
// Numbers from `end` on are missing: the newest message is end - 1.
void drop_missing(std::vector<std::int32_t>& list, std::size_t end) {
  // Numbers serve as indexes into the date table, so these must go before a list is sorted or
  // written. With `end` 6, numbers 0 to 5 stay.
  std::erase_if(list, [end](std::int32_t n) { return n < 0 || static_cast<std::size_t>(n) >= end; });
}

// With a date table given, its size sets the limit and the store is not consulted.
std::size_t numbers_end(const std::vector<std::int64_t>* dates) {
  return dates != nullptr ? dates->size() : static_cast<std::size_t>(store.last_message_number + 1);
}

// Gives the parts of a cut list (cut_at_boundaries) to the term's row and
// pages: the first part to the row's newest postings when `is_row`, and
// each part after it to the page of its first posting, which joins
// `heads`.
void place_parts(const std::string& term, std::vector<std::vector<std::int32_t>> parts, bool is_row,
                 term_row& row, std::vector<std::int32_t>& heads,
                 const std::vector<std::int64_t>& seconds, page_writes& pages) {
  // For a page, part 0 is not used: the page starts with its head, itself a boundary, so nothing
  // stands before the first cut.
  if (is_row) row.newest = std::move(parts[0]);
  for (std::size_t i = 1; i < parts.size(); ++i) {
    pages.set(term, parts[i].front(), {postings_text(parts[i], seconds)});
    heads.push_back(parts[i].front());
  }
}

}  // namespace

std::vector<std::int32_t> page_postings(const std::string& dir, const std::string& term,
                                        std::int32_t head, std::vector<std::int64_t>* dates) {
  // Terms with the same hash can share the file, so the row is picked by term; a term without one
  // gives an empty list.
  std::vector<std::string> fields = read_term_rows(dir, page_part(term, head))[term];
  if (fields.empty()) return {};
  return dates != nullptr ? decode_postings(fields[0], *dates) : decode_postings(fields[0]);
}

std::vector<std::string> row_fields(const term_row& row, const std::vector<std::int64_t>& seconds) {
  std::vector<std::string> fields = {postings_text(row.newest, seconds)};
  // The number of fields tells the two forms apart: a second one is there only for a term that has
  // pages.
  if (!row.page_heads.empty()) fields.push_back(postings_text(row.page_heads, seconds));
  return fields;
}

// Takes the fields after the term itself, the reverse of row_fields. Without `dates`, the dates
// read along the way go into a throwaway table.
term_row read_row(const std::vector<std::string>& fields, std::vector<std::int64_t>* dates) {
  std::vector<std::int64_t> none;
  std::vector<std::int64_t>& noted = dates != nullptr ? *dates : none;
  term_row row;
  if (!fields.empty()) row.newest = decode_postings(fields[0], noted);
  if (fields.size() > 1) row.page_heads = decode_postings(fields[1], noted);
  drop_missing(row.newest, numbers_end(dates));
  drop_missing(row.page_heads, numbers_end(dates));
  return row;
}

void page_writes::set(const std::string& term, std::int32_t head, std::vector<std::string> fields) {
  std::string part = page_part(term, head);
  auto found = parts.find(part);
  // The file is read once, at its first change; later calls for the same part build on the copy in
  // memory. A fresh build starts from no rows and reads nothing.
  if (found == parts.end())
    found = parts.emplace(part, fresh ? term_rows{} : read_term_rows(dir, part)).first;
  found->second[term] = std::move(fields);
}

void page_writes::publish() const {
  for (const auto& [part, rows] : parts) write_term_rows(dir, part, rows);
}

void page_writes::add_files(std::vector<page_file>& files) const {
  for (const auto& [part, rows] : parts) files.push_back({part + ".js", term_rows_text(part, rows)});
}

// The list must be newest first, as posting_order sorts it, since both the cuts and the written
// differences follow its order.
term_row cut_term(const std::string& term, const std::vector<std::int32_t>& list,
                  std::size_t per_page, const std::vector<std::int64_t>& seconds,
                  page_writes& pages) {
  term_row row;
  // With per_page 2, a list of two stays whole and one of three goes on to be cut.
  if (list.size() <= per_page) {
    row.newest = list;
    return row;
  }
  place_parts(term, cut_at_boundaries(list, per_page), true, row, row.page_heads, seconds, pages);
  return row;
}

// Pages are read from disk, not from what waits in `pages`, so all new postings of a term belong
// in one call, or publish must come between calls.
term_row add_postings(const std::string& term, term_row row, const std::vector<std::int32_t>& added,
                      std::size_t per_page, const std::vector<std::int64_t>& seconds,
                      page_writes& pages) {
  posting_order order{seconds};
  // Once a term is cut, a short part must still be cut. With per_page 2, heads 5, 1, 0 and an
  // empty row, adding a newer 6 gives a list of one, yet 6 has to start a page if it is a
  // boundary.
  bool was_cut = !row.page_heads.empty() || row.newest.size() > per_page;
  // By where they fall (0 the row, i the page of head i - 1): the postings
  // there with the added ones.
  std::map<std::size_t, std::vector<std::int32_t>> reached;
  for (std::int32_t n : added) {
    // Places refer to the heads as they were at the start, so row.page_heads stays unchanged until
    // the end and new heads go into a copy.
    std::size_t place = page_reached(row.page_heads, n, order);
    auto found = reached.find(place);
    if (found == reached.end())
      found = reached.emplace(place, place == 0 ? row.newest
                                                : page_postings(pages.dir, term, row.page_heads[place - 1],
                                                                pages.dates))
                  .first;
    found->second.push_back(n);
  }
  std::vector<std::int32_t> heads = row.page_heads;
  for (auto& [place, list] : reached) {
    drop_missing(list, numbers_end(pages.dates));
    std::sort(list.begin(), list.end(), order);
    // Sorting has put equal numbers side by side, so adding a posting that is already there
    // changes nothing.
    list.erase(std::unique(list.begin(), list.end()), list.end());
    std::vector<std::vector<std::int32_t>> parts = {list};
    if (was_cut || list.size() > per_page) parts = cut_at_boundaries(list, per_page);
    place_parts(term, std::move(parts), place == 0, row, heads, seconds, pages);
  }
  // A page that is cut again reports its old head a second time. If 1 is a boundary and joins page
  // 5 of heads 5, 0, the heads become 5, 0, 5, 1; sorting and removing repeats gives 5, 1, 0.
  std::sort(heads.begin(), heads.end(), order);
  heads.erase(std::unique(heads.begin(), heads.end()), heads.end());
  row.page_heads = std::move(heads);
  return row;
}
