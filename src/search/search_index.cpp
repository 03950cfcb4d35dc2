#include "search/search_index.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <map>
#include <set>
#include <vector>

#include "archive_dir/files.h"
#include "archive_dir/output_file.h"
#include "page_format/code_points.h"
#include "pages/shown_text.h"
#include "search/words.h"
#include "settings/settings.h"
#include "store/store.h"

namespace {

constexpr std::uint32_t fnv_offset = 0x811c9dc5;
constexpr std::uint32_t fnv_prime = 0x01000193;
constexpr std::size_t prefix_characters = 2;
constexpr std::string_view part_end = "]);";

// The messages holding a term, by number. The date numbers that order them
// come from the store (see seconds_by_number), so a posting costs four
// bytes while the index is built.
using term_postings = std::map<std::string, std::vector<std::int32_t>>;

// Newest first in the date index's order: date number descending, then
// number descending.
void sort_newest_first(std::vector<std::int32_t>& list, const std::vector<std::int64_t>& seconds) {
  std::sort(list.begin(), list.end(), [&seconds](std::int32_t a, std::int32_t b) {
    std::int64_t sa = seconds[static_cast<std::size_t>(a)];
    std::int64_t sb = seconds[static_cast<std::size_t>(b)];
    return sa != sb ? sa > sb : a > b;
  });
}

std::string folder_path(const std::string& dir) { return path_in_dir(dir, search_folder); }

std::string part_path(const std::string& dir, const std::string& part) {
  return path_in_dir(folder_path(dir), part + ".js");
}

// The date number of every message by number, as the date index sorts it.
std::vector<std::int64_t> seconds_by_number() {
  std::vector<std::int64_t> seconds(static_cast<std::size_t>(store.last_message_number + 1), 0);
  for (const sort_node* node : date_order(false))
    seconds[static_cast<std::size_t>(node->number)] = node->seconds;
  return seconds;
}

// The distinct words of a message, ascending.
std::vector<std::string> message_terms(const message_entry& message) {
  std::vector<std::string> terms;
  auto add = [&terms](const std::string& word) { terms.push_back(word); };
  for_each_word(message.fields.subject, add);
  for_each_word(message.fields.name, add);
  for_each_word(message.fields.email, add);
  for_each_shown_line(message, settings.showheaders != 0,
                      [&](std::string_view text, bool quoted) {
                        if (!quoted) for_each_word(text, add);
                      });
  std::sort(terms.begin(), terms.end());
  terms.erase(std::unique(terms.begin(), terms.end()), terms.end());
  return terms;
}

void append_number(std::string& out, std::int64_t value) {
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

void append_postings(std::string& out, const std::vector<std::int32_t>& list,
                     const std::vector<std::int64_t>& seconds) {
  std::int64_t seconds_before = 0;
  std::int32_t number_before = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    std::int64_t s = seconds[static_cast<std::size_t>(list[i])];
    if (i > 0) out += ',';
    append_number(out, i == 0 ? s : seconds_before - s);
    out += ',';
    append_number(out, i == 0 ? list[i] : number_before - list[i]);
    seconds_before = s;
    number_before = list[i];
  }
}

// The message numbers of encoded postings (their date numbers are the
// store's and are not needed).
std::vector<std::int32_t> decode_postings(std::string_view text) {
  std::vector<std::int32_t> list;
  std::int32_t number = 0;
  const char* at = text.data();
  const char* end = text.data() + text.size();
  for (std::size_t index = 0; at < end; ++index) {
    std::int64_t value = 0;
    at = std::from_chars(at, end, value).ptr;
    if (at < end) ++at;  // the comma
    if (index % 2 == 0) continue;
    number = index == 1 ? static_cast<std::int32_t>(value) : static_cast<std::int32_t>(number - value);
    list.push_back(number);
  }
  return list;
}

// Reads back a string literal as append_script_string writes it.
std::string decode_literal(std::string_view literal) {
  std::string out;
  for (std::size_t i = 1; i + 1 < literal.size(); ++i) {
    if (literal[i] != '\\' || i + 5 >= literal.size()) {
      out += literal[i];
      continue;
    }
    char32_t unit = static_cast<char32_t>(std::stoul(std::string(literal.substr(i + 2, 4)), nullptr, 16));
    i += 5;
    if (unit >= 0xD800 && unit < 0xDC00 && i + 6 < literal.size()) {
      char32_t low =
          static_cast<char32_t>(std::stoul(std::string(literal.substr(i + 3, 4)), nullptr, 16));
      unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
      i += 6;
    }
    append_utf8(out, unit);
  }
  return out;
}

// The row lines of a part file in `dir`, without their separating commas;
// none when the file is missing.
std::vector<std::string> read_rows(const std::string& dir, const std::string& part) {
  std::vector<std::string> rows;
  std::ifstream in(part_path(dir, part));
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    if (first || line == part_end) {
      first = false;
      continue;
    }
    if (line.ends_with(',')) line.pop_back();
    rows.push_back(line);
  }
  return rows;
}

void write_part(const std::string& dir, const std::string& part,
                const std::vector<std::string>& rows) {
  std::string out = "cv_part(\"" + part + "\",[\n";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    out += rows[i];
    out += i + 1 < rows.size() ? ",\n" : "\n";
  }
  out += part_end;
  out += '\n';
  publish_file(part_path(dir, part), out);
}

// REQUIRES: every list is sorted newest first.
void write_bucket(const std::string& dir, std::uint32_t bucket, const term_postings& terms,
                  const std::vector<std::int64_t>& seconds) {
  std::vector<std::string> rows;
  for (const auto& [term, list] : terms) {
    std::string row = "[";
    append_script_string(row, term);
    row += ",\"";
    append_postings(row, list, seconds);
    row += "\"]";
    rows.push_back(std::move(row));
  }
  write_part(dir, bucket_part(bucket), rows);
}

term_postings read_bucket(const std::string& dir, std::uint32_t bucket) {
  term_postings terms;
  for (const std::string& row : read_rows(dir, bucket_part(bucket))) {
    std::size_t split = row.find("\",\"");
    if (!row.starts_with("[\"") || split == std::string::npos || !row.ends_with("\"]")) continue;
    std::string term = decode_literal(std::string_view(row).substr(1, split));
    std::vector<std::int32_t> list =
        decode_postings(std::string_view(row).substr(split + 3, row.size() - split - 5));
    // A number without a message (pages removed by hand) has no date to
    // sort by and no page to show.
    std::erase_if(list, [](std::int32_t n) { return n < 0 || n > store.last_message_number; });
    terms[term] = std::move(list);
  }
  return terms;
}

void write_word_list(const std::string& dir, const std::string& part,
                     const std::set<std::string>& terms) {
  std::vector<std::string> rows;
  for (const std::string& term : terms) {
    std::string row;
    append_script_string(row, term);
    rows.push_back(row);
  }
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
    std::string row = "[" + std::to_string(n) + ",";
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

bool is_part_file(const std::string& name) {
  return name.ends_with(".js") &&
         (name.starts_with("p-") || name.starts_with("w-") || name.starts_with("m-"));
}

}  // namespace

std::uint32_t term_bucket(std::string_view term) {
  std::uint32_t hash = fnv_offset;
  for (char c : term) {
    hash ^= static_cast<unsigned char>(c);
    hash *= fnv_prime;
  }
  return hash % term_buckets;
}

std::string bucket_part(std::uint32_t bucket) {
  char name[16];
  std::snprintf(name, sizeof name, "p-%03x", bucket);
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

void write_search_index(const std::string& dir) {
  make_search_folder(dir);
  std::vector<std::int64_t> seconds = seconds_by_number();
  std::vector<term_postings> buckets(term_buckets);
  for (std::int32_t n = 0; n <= store.last_message_number; ++n) {
    const message_entry* message = fetch_message(n);
    if (message == nullptr) break;
    for (const std::string& term : message_terms(*message))
      buckets[term_bucket(term)][term].push_back(n);
  }
  std::set<std::string> written;
  std::map<std::string, std::set<std::string>> word_lists;
  for (std::uint32_t bucket = 0; bucket < term_buckets; ++bucket) {
    if (buckets[bucket].empty()) continue;
    for (auto& entry : buckets[bucket]) sort_newest_first(entry.second, seconds);
    write_bucket(dir, bucket, buckets[bucket], seconds);
    written.insert(bucket_part(bucket) + ".js");
    for (const auto& entry : buckets[bucket]) word_lists[prefix_part(entry.first)].insert(entry.first);
    buckets[bucket].clear();
  }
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

void add_to_search_index(const std::string& dir, std::int32_t first) {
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
    term_postings terms = read_bucket(dir, bucket);
    for (auto& [term, list] : added) {
      std::vector<std::int32_t>& all = terms[term];
      all.insert(all.end(), list.begin(), list.end());
      // The rest of the bucket is in order already.
      sort_newest_first(all, seconds);
    }
    write_bucket(dir, bucket, terms, seconds);
  }
  for (const auto& [part, words] : new_words) {
    std::set<std::string> terms = read_word_list(dir, part);
    std::size_t before = terms.size();
    terms.insert(words.begin(), words.end());
    if (terms.size() != before) write_word_list(dir, part, terms);
  }
  for (std::int32_t chunk = first / messages_per_chunk;
       chunk * messages_per_chunk <= store.last_message_number; ++chunk)
    write_chunk(dir, chunk);
}
