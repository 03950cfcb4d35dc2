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
#include "search/term_pages.h"
#include "search/words.h"
#include "settings/settings.h"
#include "store/removed_messages.h"
#include "store/store.h"

namespace {

// The messages holding a term, by number. The date numbers that order them
// come from the store (see seconds_by_number), so a posting costs four
// bytes while the index is built.
using term_postings = std::map<std::string, std::vector<std::int32_t>>;

std::string folder_path(const std::string& dir) { return path_in_dir(dir, search_folder); }

// Calls `add` for every term of a message, repeats included: its words,
// each word of its subject and sender also as a field term, its id term
// and every_message_term.
void for_each_message_word(const message_entry& message,
                           const std::function<void(const std::string&)>& add) {
  // A message removed on request is found by nothing.
  if (is_removed(message.fields)) return;
  std::string term;
  auto field = [&add, &term](std::string_view prefix) {
    return [&add, &term, prefix](const std::string& word) {
      add(word);
      term.assign(prefix);
      term += word;
      add(term);
    };
  };
  add(std::string(every_message_term));
  if (!message.fields.msgid.empty()) add(std::string(id_field) + message.fields.msgid);
  for_each_word(message.fields.subject, field(subject_field));
  for_each_word(message.fields.name, field(from_field));
  for_each_word(message.fields.email, field(from_field));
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

}  // namespace

std::vector<std::int64_t> seconds_by_number() {
  std::vector<std::int64_t> seconds(static_cast<std::size_t>(store.last_message_number + 1), 0);
  for (const sort_node* node : date_order(false))
    seconds[static_cast<std::size_t>(node->number)] = node->seconds;
  return seconds;
}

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

namespace {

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
  std::vector<term_postings> buckets(all_buckets);
  for (auto& [term, list] : words) buckets[term_bucket(term)].emplace(term, std::move(list));
  words.clear();
  std::map<std::string, std::set<std::string>> word_lists;
  for (const term_postings& terms : buckets)
    for (const auto& entry : terms)
      if (is_listed_term(entry.first)) word_lists[prefix_part(entry.first)].insert(entry.first);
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
      if (is_listed_term(term)) new_words[prefix_part(term)].insert(term);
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
