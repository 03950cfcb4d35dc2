#include "search/search_index.h"

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

#include "archive_dir/files.h"
#include "archive_dir/output_file.h"
#include "page_format/code_points.h"
#include "pages/page_renderer.h"
#include "pages/shown_text.h"
#include "search/posting_pages.h"
#include "search/words.h"
#include "settings/settings.h"
#include "store/store.h"

namespace {

constexpr std::uint32_t fnv_offset = 0x811c9dc5;
constexpr std::uint32_t fnv_prime = 0x01000193;
constexpr std::size_t prefix_characters = 2;

// The messages holding a term, by number. The date numbers that order them
// come from the store (see seconds_by_number), so a posting costs four
// bytes while the index is built.
using term_postings = std::map<std::string, std::vector<std::int32_t>>;

std::string folder_path(const std::string& dir) { return path_in_dir(dir, search_folder); }

// The date number of every message by number, as the date index sorts it.
std::vector<std::int64_t> seconds_by_number() {
  std::vector<std::int64_t> seconds(static_cast<std::size_t>(store.last_message_number + 1), 0);
  for (const sort_node* node : date_order(false))
    seconds[static_cast<std::size_t>(node->number)] = node->seconds;
  return seconds;
}

// Calls `add` for every word of a message, repeats included.
void for_each_message_word(const message_entry& message,
                           const std::function<void(const std::string&)>& add) {
  for_each_word(message.fields.subject, add);
  for_each_word(message.fields.name, add);
  for_each_word(message.fields.email, add);
  for_each_shown_line(message, settings.showheaders != 0,
                      [&](std::string_view text, bool quoted) {
                        if (!quoted) for_each_word(text, add);
                      });
}

// The distinct words of a message, ascending.
std::vector<std::string> message_terms(const message_entry& message) {
  std::vector<std::string> terms;
  for_each_message_word(message, [&terms](const std::string& word) { terms.push_back(word); });
  std::sort(terms.begin(), terms.end());
  terms.erase(std::unique(terms.begin(), terms.end()), terms.end());
  return terms;
}

std::string postings_text(const std::vector<std::int32_t>& list,
                          const std::vector<std::int64_t>& seconds) {
  std::string text;
  append_postings(text, list, seconds);
  return text;
}

// A term's bucket row: its newest postings and the heads of its pages.
struct term_row {
  std::vector<std::int32_t> newest;
  std::vector<std::int32_t> page_heads;
};

std::vector<std::string> row_fields(const term_row& row, const std::vector<std::int64_t>& seconds) {
  std::vector<std::string> fields = {postings_text(row.newest, seconds)};
  if (!row.page_heads.empty()) fields.push_back(postings_text(row.page_heads, seconds));
  return fields;
}

// A number without a message (pages removed by hand) has no date to sort
// by and no page to show.
void drop_missing(std::vector<std::int32_t>& list) {
  std::erase_if(list, [](std::int32_t n) { return n < 0 || n > store.last_message_number; });
}

// The row as a bucket holds it, without numbers of missing messages (the
// page of such a head is left out with it, until a normal run).
term_row read_row(const std::vector<std::string>& fields) {
  term_row row;
  if (!fields.empty()) row.newest = decode_postings(fields[0]);
  if (fields.size() > 1) row.page_heads = decode_postings(fields[1]);
  drop_missing(row.newest);
  drop_missing(row.page_heads);
  return row;
}

// The page files a bucket's terms are given, gathered so that terms of one
// hash (nearly never more than one) share their files. A fresh index
// starts each file empty; an update starts it from the file as it stands.
struct page_writes {
  const std::string& dir;
  bool fresh;
  std::map<std::string, term_rows> parts;

  void set(const std::string& term, std::int32_t head, std::vector<std::string> fields) {
    std::string part = page_part(term, head);
    auto found = parts.find(part);
    if (found == parts.end())
      found = parts.emplace(part, fresh ? term_rows{} : read_term_rows(dir, part)).first;
    found->second[term] = std::move(fields);
  }

  void publish() const {
    for (const auto& [part, rows] : parts) write_term_rows(dir, part, rows);
  }

  // The files as publish() would write them, named as in the search folder.
  void add_files(std::vector<page_file>& files) const {
    for (const auto& [part, rows] : parts) files.push_back({part + ".js", term_rows_text(part, rows)});
  }
};

// Gives the parts of a cut list (cut_at_boundaries) to the term's row and
// pages: the first part to the row's newest postings when `is_row`, and
// each part after it to the page of its first posting, which joins
// `heads`.
void place_parts(const std::string& term, std::vector<std::vector<std::int32_t>> parts, bool is_row,
                 term_row& row, std::vector<std::int32_t>& heads,
                 const std::vector<std::int64_t>& seconds, page_writes& pages) {
  if (is_row) row.newest = std::move(parts[0]);
  for (std::size_t i = 1; i < parts.size(); ++i) {
    pages.set(term, parts[i].front(), {postings_text(parts[i], seconds)});
    heads.push_back(parts[i].front());
  }
}

// The row of `term` for its whole newest-first `list`, its pages given to
// `pages`.
term_row cut_term(const std::string& term, const std::vector<std::int32_t>& list,
                  std::size_t per_page, const std::vector<std::int64_t>& seconds,
                  page_writes& pages) {
  term_row row;
  if (list.size() <= per_page) {
    row.newest = list;
    return row;
  }
  place_parts(term, cut_at_boundaries(list, per_page), true, row, row.page_heads, seconds, pages);
  return row;
}

std::vector<std::int32_t> page_postings(const std::string& dir, const std::string& term,
                                        std::int32_t head) {
  std::vector<std::string> fields = read_term_rows(dir, page_part(term, head))[term];
  return fields.empty() ? std::vector<std::int32_t>{} : decode_postings(fields[0]);
}

// Adds `added` to the row of `term`: reads the pages the postings fall
// into, and cuts each of them (or the row) again with its new postings.
// REQUIRES: the pages were cut with `per_page`.
term_row add_postings(const std::string& term, term_row row, const std::vector<std::int32_t>& added,
                      std::size_t per_page, const std::vector<std::int64_t>& seconds,
                      page_writes& pages) {
  posting_order order{seconds};
  bool was_cut = !row.page_heads.empty() || row.newest.size() > per_page;
  // By where they fall (0 the row, i the page of head i - 1): the postings
  // there with the added ones.
  std::map<std::size_t, std::vector<std::int32_t>> reached;
  for (std::int32_t n : added) {
    std::size_t place = page_reached(row.page_heads, n, order);
    auto found = reached.find(place);
    if (found == reached.end())
      found = reached.emplace(place, place == 0 ? row.newest
                                                : page_postings(pages.dir, term, row.page_heads[place - 1]))
                  .first;
    found->second.push_back(n);
  }
  std::vector<std::int32_t> heads = row.page_heads;
  for (auto& [place, list] : reached) {
    drop_missing(list);
    std::sort(list.begin(), list.end(), order);
    list.erase(std::unique(list.begin(), list.end()), list.end());
    std::vector<std::vector<std::int32_t>> parts = {list};
    if (was_cut || list.size() > per_page) parts = cut_at_boundaries(list, per_page);
    place_parts(term, std::move(parts), place == 0, row, heads, seconds, pages);
  }
  std::sort(heads.begin(), heads.end(), order);
  heads.erase(std::unique(heads.begin(), heads.end()), heads.end());
  row.page_heads = std::move(heads);
  return row;
}

// The row of a word list for `term`: its literal.
std::string word_row(const std::string& term) {
  std::string row;
  append_script_string(row, term);
  return row;
}

// The rows of a bucket with the postings of `added` added, terms still
// ascending. The rows of other terms stay as they are, unread.
std::vector<std::string> add_to_bucket(const std::vector<std::string>& rows, term_postings& added,
                                       std::size_t per_page, const std::vector<std::int64_t>& seconds,
                                       page_writes& pages) {
  std::vector<std::string> out;
  auto next = added.begin();
  auto add = [&](const std::string& term, std::vector<std::string> fields) {
    std::vector<std::int32_t>& list = next->second;
    std::sort(list.begin(), list.end(), posting_order{seconds});
    term_row row = add_postings(term, read_row(fields), list, per_page, seconds, pages);
    out.push_back(string_row(term, row_fields(row, seconds)));
    ++next;
  };
  for (const std::string& row : rows) {
    std::vector<std::string> fields = read_string_row(row, false);
    if (fields.empty()) continue;
    while (next != added.end() && next->first < fields[0]) add(next->first, {});
    if (next != added.end() && next->first == fields[0]) {
      std::vector<std::string> all = read_string_row(row, true);
      add(fields[0], std::vector<std::string>(all.begin() + 1, all.end()));
    } else {
      out.push_back(row);
    }
  }
  while (next != added.end()) add(next->first, {});
  return out;
}

void write_word_list(const std::string& dir, const std::string& part,
                     const std::set<std::string>& terms) {
  std::vector<std::string> rows;
  for (const std::string& term : terms) rows.push_back(word_row(term));
  write_part(dir, part, rows);
}

std::set<std::string> read_word_list(const std::string& dir, const std::string& part) {
  std::set<std::string> terms;
  for (const std::string& row : read_rows(dir, part)) terms.insert(decode_literal(row));
  return terms;
}

std::string chunk_part(std::int32_t chunk) { return "m-" + std::to_string(chunk); }

void write_chunk(const std::string& dir, std::int32_t chunk) {
  std::vector<std::string> rows;
  for (std::int32_t n = chunk * messages_per_chunk; n < (chunk + 1) * messages_per_chunk; ++n) {
    const message_entry* message = fetch_message(n);
    if (message == nullptr) break;
    std::string row = "[";
    row += std::to_string(n);
    row += ',';
    append_script_string(row, message->fields.subject);
    row += ',';
    append_script_string(row, message->fields.name);
    row += ',';
    append_script_string(row, message->fields.date);
    row += ']';
    rows.push_back(row);
  }
  write_part(dir, chunk_part(chunk), rows);
}

// The files of a bucket of a fresh index: its terms' pages, then the
// bucket's rows, named as in the search folder. Sorts the terms' lists.
std::vector<page_file> bucket_files(const std::string& dir, std::uint32_t bucket,
                                    term_postings& terms, std::size_t per_page,
                                    const std::vector<std::int64_t>& seconds) {
  term_rows rows;
  page_writes pages{dir, true, {}};
  for (auto& [term, list] : terms) {
    std::sort(list.begin(), list.end(), posting_order{seconds});
    rows[term] = row_fields(cut_term(term, list, per_page, seconds, pages), seconds);
  }
  std::vector<page_file> files;
  pages.add_files(files);
  files.push_back({bucket_part(bucket) + ".js", term_rows_text(bucket_part(bucket), rows)});
  return files;
}

// Publishes the files of every bucket that has terms, made by `workers`
// threads side by side (one bucket each at a time) and published in
// bucket order by the caller; notes the names of the files written.
void write_buckets(const std::string& dir, std::vector<term_postings>& buckets,
                   std::size_t per_page, const std::vector<std::int64_t>& seconds,
                   unsigned workers, std::set<std::string>& written) {
  auto render = [&](std::int32_t bucket) -> std::optional<rendered_page> {
    term_postings& terms = buckets[static_cast<std::size_t>(bucket)];
    if (terms.empty()) return std::nullopt;
    rendered_page made;
    made.files = bucket_files(dir, static_cast<std::uint32_t>(bucket), terms, per_page, seconds);
    terms.clear();
    return made;
  };
  auto end = static_cast<std::int32_t>(buckets.size());
  std::optional<page_renderer> ahead;
  if (workers > 1) ahead.emplace(0, end, workers, render);
  std::string folder = folder_path(dir);
  for (std::int32_t bucket = 0; bucket < end; ++bucket) {
    std::optional<rendered_page> made = ahead ? ahead->take(bucket) : render(bucket);
    if (!made) continue;
    for (const page_file& file : made->files) {
      publish_file(path_in_dir(folder, file.name), file.data);
      written.insert(file.name);
    }
  }
}

}  // namespace

std::uint32_t term_hash(std::string_view term) {
  std::uint32_t hash = fnv_offset;
  for (char c : term) {
    hash ^= static_cast<unsigned char>(c);
    hash *= fnv_prime;
  }
  return hash;
}

std::uint32_t term_bucket(std::string_view term) { return term_hash(term) % term_buckets; }

std::string bucket_part(std::uint32_t bucket) {
  char name[16];
  std::snprintf(name, sizeof name, "p-%03x", bucket);
  return name;
}

std::string page_part(std::string_view term, std::int32_t head) {
  char name[40];
  std::snprintf(name, sizeof name, "t-%08x-%d", term_hash(term), static_cast<int>(head));
  return name;
}

std::string prefix_part(std::string_view term) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string name = "w-";
  std::size_t at = 0;
  for (std::size_t count = 0; count < prefix_characters && at < term.size(); ++count) {
    std::size_t start = at;
    read_code_point(term, at);
    for (std::size_t i = start; i < at; ++i) {
      auto byte = static_cast<unsigned char>(term[i]);
      name += hex[byte >> 4];
      name += hex[byte & 0xF];
    }
  }
  return name;
}

void make_search_folder(const std::string& dir) { make_archive_dir(folder_path(dir)); }

search_words gather_search_words(std::int32_t last) {
  // Messages come in ascending numbers, so a word already posted for this
  // one is the last posting of its list: repeats cost one hash lookup.
  search_words postings;
  for (std::int32_t n = 0; n <= last; ++n) {
    const message_entry* message = fetch_message(n);
    if (message == nullptr) break;
    for_each_message_word(*message, [&postings, n](const std::string& word) {
      std::vector<std::int32_t>& list = postings[word];
      if (list.empty() || list.back() != n) list.push_back(n);
    });
  }
  return postings;
}

void write_search_index(const std::string& dir, std::size_t per_page) {
  write_search_index(dir, per_page, gather_search_words(store.last_message_number), 1);
}

void write_search_index(const std::string& dir, std::size_t per_page, search_words words,
                        unsigned workers) {
  make_search_folder(dir);
  std::vector<std::int64_t> seconds = seconds_by_number();
  std::vector<term_postings> buckets(term_buckets);
  for (auto& [term, list] : words) buckets[term_bucket(term)].emplace(term, std::move(list));
  words.clear();
  std::map<std::string, std::set<std::string>> word_lists;
  for (const term_postings& terms : buckets)
    for (const auto& entry : terms) word_lists[prefix_part(entry.first)].insert(entry.first);
  std::set<std::string> written;
  write_buckets(dir, buckets, per_page, seconds, workers, written);
  for (const auto& [part, terms] : word_lists) {
    write_word_list(dir, part, terms);
    written.insert(part + ".js");
  }
  for (std::int32_t chunk = 0; chunk * messages_per_chunk <= store.last_message_number; ++chunk) {
    write_chunk(dir, chunk);
    written.insert(chunk_part(chunk) + ".js");
  }
  // Parts of an earlier index that this one does not have would give hits
  // for words no message holds any more.
  std::string folder = folder_path(dir);
  for (const std::string& name : directory_names(folder)) {
    if (is_part_file(name) && written.count(name) == 0)
      ::unlink(path_in_dir(folder, name).c_str());
  }
}

void add_to_search_index(const std::string& dir, std::int32_t first, std::size_t per_page) {
  if (fetch_message(first) == nullptr) return;
  make_search_folder(dir);
  std::vector<std::int64_t> seconds = seconds_by_number();
  std::map<std::uint32_t, term_postings> additions;
  std::map<std::string, std::set<std::string>> new_words;
  for (std::int32_t n = first; n <= store.last_message_number; ++n) {
    const message_entry* message = fetch_message(n);
    if (message == nullptr) break;
    for (const std::string& term : message_terms(*message)) {
      additions[term_bucket(term)][term].push_back(n);
      new_words[prefix_part(term)].insert(term);
    }
  }
  for (auto& [bucket, added] : additions) {
    page_writes pages{dir, false, {}};
    write_part(dir, bucket_part(bucket),
               add_to_bucket(read_rows(dir, bucket_part(bucket)), added, per_page, seconds, pages));
    pages.publish();
  }
  for (const auto& [part, words] : new_words) {
    // Most words are listed already; a list is read row by row only to
    // add one.
    std::string text = read_part_text(dir, part);
    if (std::all_of(words.begin(), words.end(),
                    [&text](const std::string& word) { return has_row(text, word_row(word)); }))
      continue;
    std::set<std::string> terms = read_word_list(dir, part);
    terms.insert(words.begin(), words.end());
    write_word_list(dir, part, terms);
  }
  for (std::int32_t chunk = first / messages_per_chunk;
       chunk * messages_per_chunk <= store.last_message_number; ++chunk)
    write_chunk(dir, chunk);
}
