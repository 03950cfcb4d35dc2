#include "search/search_index.h"

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

#include "archive_dir/files.h"
#include "archive_dir/fresh_build.h"
#include "archive_dir/output_file.h"
#include "dates/clock.h"
#include "page_format/code_points.h"
#include "pages/page_renderer.h"
#include "pages/shown_text.h"
#include "search/fresh_buckets.h"
#include "search/message_terms.h"
#include "search/posting_pages.h"
#include "search/term_pages.h"
#include "search/words.h"
#include "settings/settings.h"
#include "store/message_date.h"
#include "store/store.h"

namespace {

// The messages holding a term, by number. The date numbers that order them
// come from the store (see seconds_by_number), so a posting costs four
// bytes while the index is built.
using term_postings = std::map<std::string, std::vector<std::int32_t>>;

std::string folder_path(const std::string& dir) { return path_in_dir(dir, search_folder); }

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
    term_row row = add_postings(term, read_row(fields, pages.dates), list, per_page, seconds, pages);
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

// The result row of message `n`.
std::string chunk_row(std::int32_t n, const message_fields& fields) {
  std::string row = "[";
  row += std::to_string(n);
  row += ',';
  append_script_string(row, fields.subject);
  row += ',';
  append_script_string(row, fields.name);
  row += ',';
  append_script_string(row, fields.date);
  row += ']';
  return row;
}

// The result rows of chunk `chunk`.
std::vector<std::string> chunk_rows(std::int32_t chunk) {
  std::vector<std::string> rows;
  for (std::int32_t n = chunk * messages_per_chunk; n < (chunk + 1) * messages_per_chunk; ++n) {
    const message_entry* message = fetch_message(n);
    if (message == nullptr) break;
    rows.push_back(chunk_row(n, message->fields));
  }
  return rows;
}

// The date number a message is sorted by in the date index, as the store
// gives it to its date order.
std::int64_t date_number_of(const message_fields& fields) {
  std::int64_t seconds = message_date(fields);
  return seconds != 0 ? seconds : now_date_number();
}

// Publishes the files of every bucket that has terms and of every chunk's
// rows, made by `workers` threads side by side (one bucket or chunk each
// at a time) and published in order by the caller, or in a fresh build
// written by the workers themselves; notes the names of the files
// published, and gives each bucket's terms that word lists hold.
std::vector<std::vector<std::string>> write_buckets(const std::string& dir, bucketed_terms& terms,
                                                    std::size_t per_page, const posting_ranks& ranks,
                                                    unsigned workers, std::set<std::string>& written) {
  std::vector<std::vector<std::string>> listed(all_buckets);
  std::int32_t chunks = (store.last_message_number + messages_per_chunk) / messages_per_chunk;
  std::string folder = folder_path(dir);
  // Nobody reads a folder built fresh, and it holds no earlier index: the
  // workers write files there at once, noting a failure for the caller.
  bool fresh = workers > 1 && building_fresh();
  auto render = [&](std::int32_t item) -> std::optional<rendered_page> {
    auto b = static_cast<std::uint32_t>(item);
    rendered_page made;
    if (b >= all_buckets) {
      std::int32_t chunk = item - static_cast<std::int32_t>(all_buckets);
      made.files.push_back({chunk_part(chunk) + ".js", part_text(chunk_part(chunk), chunk_rows(chunk))});
    } else if (!terms.buckets[b].empty()) {
      made.files = fresh_bucket_files(b, terms, per_page, ranks, listed[b]);
    } else {
      return std::nullopt;
    }
    if (!fresh) return made;
    for (const page_file& file : made.files) {
      new_file_outcome outcome = write_new_file(path_in_dir(folder, file.name), file.data);
      if (!outcome.failure.empty()) {
        made.written = std::move(outcome);
        break;
      }
    }
    made.files.clear();
    return made;
  };
  auto end = static_cast<std::int32_t>(all_buckets) + chunks;
  std::optional<page_renderer> ahead;
  if (workers > 1) ahead.emplace(0, end, workers, render);
  for (std::int32_t item = 0; item < end; ++item) {
    std::optional<rendered_page> made = ahead ? ahead->take(item) : render(item);
    if (!made) continue;
    if (made->written) {
      // The workers stop before the run ends, which removes the folder.
      ahead.reset();
      fatal_error(made->written->failure);
    }
    for (const page_file& file : made->files) {
      publish_file(path_in_dir(folder, file.name), file.data);
      written.insert(file.name);
    }
  }
  return listed;
}

}  // namespace

std::vector<std::int64_t> seconds_by_number() {
  std::vector<std::int64_t> seconds(static_cast<std::size_t>(store.last_message_number + 1), 0);
  for (const sort_node* node : date_order(false))
    seconds[static_cast<std::size_t>(node->number)] = node->seconds;
  return seconds;
}

void write_chunk(const std::string& dir, std::int32_t chunk) {
  write_part(dir, chunk_part(chunk), chunk_rows(chunk));
}

void make_search_folder(const std::string& dir) { make_archive_dir(folder_path(dir)); }

void write_search_index(const std::string& dir, std::size_t per_page) {
  write_search_index(dir, per_page, gather_search_words(store.last_message_number, 1), 1);
}

void write_search_index(const std::string& dir, std::size_t per_page, search_words words,
                        unsigned workers) {
  make_search_folder(dir);
  posting_ranks ranks = ranks_of_store();
  bucketed_terms terms = sort_into_buckets(std::move(words));
  std::set<std::string> written;
  std::map<std::string, std::vector<std::string>> word_lists;
  for (const std::vector<std::string>& listed :
       write_buckets(dir, terms, per_page, ranks, workers, written))
    for (const std::string& term : listed) word_lists[prefix_part(term)].push_back(term);
  for (auto& [part, list] : word_lists) {
    std::sort(list.begin(), list.end());
    std::vector<std::string> rows;
    for (const std::string& term : list) rows.push_back(word_row(term));
    write_part(dir, part, rows);
    written.insert(part + ".js");
  }
  // Parts of an earlier index that this one does not have would give hits
  // for words no message holds any more.
  if (building_fresh()) return;
  std::string folder = folder_path(dir);
  for (const std::string& name : directory_names(folder)) {
    if (is_part_file(name) && written.count(name) == 0)
      ::unlink(path_in_dir(folder, name).c_str());
  }
}

void add_to_search_index(const std::string& dir, std::int32_t first, std::size_t per_page) {
  for (std::int32_t n = first; n <= store.last_message_number; ++n) {
    const message_entry* message = fetch_message(n);
    if (message == nullptr) break;
    add_message_to_search_index(dir, *message, per_page);
  }
}

void add_message_to_search_index(const std::string& dir, const message_entry& message,
                                 std::size_t per_page) {
  make_search_folder(dir);
  std::int32_t n = message.number;
  // Only the dates of the postings read are known, from the postings.
  std::vector<std::int64_t> seconds(static_cast<std::size_t>(n) + 1, 0);
  seconds[static_cast<std::size_t>(n)] = date_number_of(message.fields);
  std::map<std::uint32_t, term_postings> additions;
  std::map<std::string, std::set<std::string>> new_words;
  for (const std::string& term : message_terms(message)) {
    additions[term_bucket(term)][term].push_back(n);
    if (is_listed_term(term)) new_words[prefix_part(term)].insert(term);
  }
  for (auto& [bucket, added] : additions) {
    page_writes pages{dir, false, {}, &seconds};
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
  // The rows of the older messages of its chunk stay as they are.
  std::string chunk = chunk_part(n / messages_per_chunk);
  std::vector<std::string> rows;
  for (std::string& row : read_rows(dir, chunk))
    if (std::atoll(row.c_str() + 1) < n) rows.push_back(std::move(row));
  rows.push_back(chunk_row(n, message.fields));
  write_part(dir, chunk, rows);
}
