/*
 * Takes removed messages out of an index already on disk, rewriting just the files that change.
 * For each bucket to be read it drops the removed numbers from the terms' whole postings, cuts
 * what is left again and notes the page rows and listed words that have become stale. The bucket
 * goes out first, then its pages, then the stale page rows are taken away; word lists and message
 * rows follow once the buckets are done. A separate step works out from a message's page which
 * buckets can concern it.
 */
#include "search/search_removal.h"

#include <unistd.h>

#include <algorithm>
#include <map>
#include <vector>

#include "archive_dir/files.h"
#include "search/part_files.h"
#include "search/part_names.h"
#include "search/posting_pages.h"
#include "search/search_index.h"
#include "search/term_pages.h"
#include "search/words.h"
#include "page_format/escape.h"

namespace {

bool holds_any(const std::vector<std::int32_t>& list, const std::set<std::int32_t>& gone) {
  return std::any_of(list.begin(), list.end(), [&gone](std::int32_t n) { return gone.count(n) != 0; });
}

// Every posting of a term: its row's and those of each of its pages.
std::vector<std::int32_t> whole_list(const std::string& dir, const std::string& term,
                                     const term_row& row) {
  std::vector<std::int32_t> list = row.newest;
  // The row's postings are newer than those of the pages and the heads run newest first, so
  // appending in this order keeps the list newest first.
  for (std::int32_t head : row.page_heads) {
    std::vector<std::int32_t> page = page_postings(dir, term, head);
    list.insert(list.end(), page.begin(), page.end());
  }
  return list;
}

// What taking `gone` out of one bucket does: its rows as they are to be,
// and the terms that left it.
struct bucket_change {
  bool changed = false;
  std::vector<std::string> rows;
  std::vector<std::string> emptied;
  std::vector<std::pair<std::string, std::string>> dropped_pages;  // page part, term
};

// Writes nothing itself: new page rows wait in `pages`, so whole_list still reads the old pages
// from disk for the rows that follow.
bucket_change remove_from_bucket(const std::string& dir, const std::vector<std::string>& rows,
                                 const std::set<std::int32_t>& gone, std::size_t per_page,
                                 const std::vector<std::int64_t>& seconds, page_writes& pages) {
  bucket_change change;
  for (const std::string& row : rows) {
    std::vector<std::string> fields = read_string_row(row, true);
    // A row that yields no strings is carried over as it stands, not lost.
    if (fields.empty()) {
      change.rows.push_back(row);
      continue;
    }
    std::string term = fields[0];
    term_row held = read_row(std::vector<std::string>(fields.begin() + 1, fields.end()));
    std::vector<std::int32_t> list = held.page_heads.empty() ? held.newest : whole_list(dir, term, held);
    if (!holds_any(list, gone)) {
      change.rows.push_back(row);
      continue;
    }
    change.changed = true;
    std::erase_if(list, [&gone](std::int32_t n) { return gone.count(n) != 0; });
    std::sort(list.begin(), list.end(), posting_order{seconds});
    // Example with per_page 2: a term in messages 5 to 0 with heads 5, 1 and 0 loses 5, 4, 3 and
    // 2. The remaining 1, 0 fits in the row, so `cut` has no heads and the page rows of all three
    // old heads are dropped. An empty list gives no heads either.
    term_row cut = list.empty() ? term_row{} : cut_term(term, list, per_page, seconds, pages);
    // The pages the term is no longer cut into lose its row.
    for (std::int32_t head : held.page_heads)
      if (std::find(cut.page_heads.begin(), cut.page_heads.end(), head) == cut.page_heads.end())
        change.dropped_pages.emplace_back(page_part(term, head), term);
    if (list.empty()) {
      change.emptied.push_back(term);
      continue;
    }
    change.rows.push_back(string_row(term, row_fields(cut, seconds)));
  }
  return change;
}

// Writes a part with `rows`, or deletes it when none are left, as a fresh
// index would not have it.
void write_or_delete(const std::string& dir, const std::string& part, const std::vector<std::string>& rows) {
  if (rows.empty())
    ::unlink(part_path(dir, part).c_str());
  else
    write_part(dir, part, rows);
}

// Takes the row of `term` out of the page file `part`, which goes when no
// row is left.
void drop_page_row(const std::string& dir, const std::string& part, const std::string& term) {
  term_rows rows = read_term_rows(dir, part);
  if (rows.erase(term) == 0) return;
  if (rows.empty())
    ::unlink(part_path(dir, part).c_str());
  else
    write_term_rows(dir, part, rows);
}

}  // namespace

// A bucket too many costs one read, as remove_from_bucket checks the postings themselves; a bucket
// missed would leave the message in its terms' postings.
std::set<std::uint32_t> buckets_of_page(std::string_view page, const message_fields& fields) {
  std::set<std::uint32_t> buckets;
  auto add = [&buckets](const std::string& term) { buckets.insert(term_bucket(term)); };
  add(std::string(every_message_term));
  if (!fields.msgid.empty()) add(std::string(id_field) + fields.msgid);
  // Makes a callback that adds a word both plain and behind `prefix`: the two are separate terms
  // and can fall into different buckets.
  auto field = [&add](std::string_view prefix) {
    return [&add, prefix](const std::string& word) {
      add(word);
      add(std::string(prefix) + word);
    };
  };
  for_each_word(fields.subject, field(subject_field));
  for_each_word(fields.name, field(from_field));
  for_each_word(fields.email, field(from_field));
  // Example: "ki", a bold tag, then "ln" gives "kiln" in `joined` but "ki ln" in `apart`.
  std::string joined, apart;
  bool in_tag = false;
  for (char c : page) {
    if (c == '<') in_tag = true;
    if (!in_tag) {
      joined += c;
      apart += c;
    } else if (c == '>') {
      in_tag = false;
      apart += ' ';
    }
  }
  // Entities are decoded only after the tags are gone; decoded earlier, an escaped less-than sign
  // in the text would be taken for the start of a tag.
  for_each_word(unescape_html(joined), add);
  for_each_word(unescape_html(apart), add);
  return buckets;
}

void remove_from_search_index(const std::string& dir, const std::set<std::int32_t>& gone,
                              std::size_t per_page, const std::set<std::uint32_t>* buckets) {
  // A folder without the rows file of chunk 0 is taken to have no index, and nothing is written
  // there.
  if (gone.empty() || !is_regular_file(part_path(dir, chunk_part(0)))) return;
  std::vector<std::int64_t> seconds = seconds_by_number();
  std::map<std::string, std::vector<std::string>> unlisted;  // by word list: terms gone from it
  for (std::uint32_t bucket = 0; bucket < all_buckets; ++bucket) {
    if (buckets != nullptr && buckets->count(bucket) == 0) continue;
    std::string part = bucket_part(bucket);
    std::vector<std::string> rows = read_rows(dir, part);
    if (rows.empty()) continue;
    // Not fresh, so a page file is read before a row in it is replaced, which keeps the rows of
    // other terms with the same hash and head.
    page_writes pages{dir, false, {}};
    bucket_change change = remove_from_bucket(dir, rows, gone, per_page, seconds, pages);
    if (!change.changed) continue;
    write_or_delete(dir, part, change.rows);
    pages.publish();
    // This must follow publish: `pages` may hold a copy of the same file, read before the drop,
    // and publishing that later would bring the dropped row back.
    for (const auto& [page, term] : change.dropped_pages) drop_page_row(dir, page, term);
    for (const std::string& term : change.emptied)
      if (is_listed_term(term)) unlisted[prefix_part(term)].push_back(term);
  }
  // Words with the same first two characters are spread over many buckets, so the lists wait until
  // here and each is rewritten once.
  for (const auto& [part, terms] : unlisted) {
    std::vector<std::string> rows;
    for (const std::string& row : read_rows(dir, part))
      if (std::find(terms.begin(), terms.end(), decode_literal(row)) == terms.end()) rows.push_back(row);
    write_or_delete(dir, part, rows);
  }
  std::set<std::int32_t> chunks;
  // The set makes numbers of one chunk share a write: 3, 7 and 12 give chunks 0 and 1.
  for (std::int32_t n : gone) chunks.insert(n / messages_per_chunk);
  for (std::int32_t chunk : chunks) write_chunk(dir, chunk);
}
