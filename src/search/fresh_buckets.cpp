#include "search/fresh_buckets.h"

#include <algorithm>
#include <map>
#include <span>

#include "page_format/code_points.h"
#include "pages/mime_page_body.h"
#include "search/part_files.h"
#include "search/part_names.h"
#include "search/posting_pages.h"
#include "store/store.h"

namespace {

// A term's postings over the whole archive, newest first: those of each
// run in turn (numbers ascending), put in the date index's order by rank.
// Mail mostly comes in date order, so the ranks mostly come descending.
std::vector<std::int32_t> posting_list(const std::vector<gathered_term*>& parts,
                                       const posting_ranks& ranks) {
  std::vector<std::int32_t> list;
  for (const gathered_term* part : parts)
    for (std::int32_t n : part->postings) list.push_back(ranks.rank[static_cast<std::size_t>(n)]);
  if (std::is_sorted(list.begin(), list.end(), std::greater<>()))
    std::reverse(list.begin(), list.end());
  else
    std::sort(list.begin(), list.end());
  for (std::int32_t& n : list) n = ranks.newest_first[static_cast<std::size_t>(n)];
  return list;
}

// The text of part files written row by row, terms ascending, as
// part_text and string_row write them.
class part_writer {
 public:
  explicit part_writer(const std::string& part) : text_("cv_part(\"" + part + "\",[\n") {}

  // Starts the row of `term`, whose fields follow.
  void start_row(std::string_view term) {
    if (rows_++ > 0) text_ += ",\n";
    text_ += '[';
    append_script_string(text_, term);
  }
  void add_field(std::span<const std::int32_t> postings, const std::vector<std::int64_t>& seconds) {
    text_ += ",\"";
    append_postings(text_, postings, seconds);
    text_ += '"';
  }
  void end_row() { text_ += ']'; }

  std::string finish() {
    text_ += rows_ > 0 ? "\n]);\n" : "]);\n";
    return std::move(text_);
  }

 private:
  std::string text_;
  std::size_t rows_ = 0;
};

// Writes the row of `term` into `bucket` and its pages into `pages` by
// name, cut as cut_term cuts them.
void write_term(const std::string& term, const std::vector<std::int32_t>& list,
                std::size_t per_page, const std::vector<std::int64_t>& seconds,
                part_writer& bucket, std::map<std::string, part_writer>& pages) {
  std::span<const std::int32_t> all(list);
  bucket.start_row(term);
  if (list.size() <= per_page) {
    bucket.add_field(all, seconds);
    bucket.end_row();
    return;
  }
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (is_boundary(list[i], per_page)) starts.push_back(i);
  bucket.add_field(all.first(starts.empty() ? list.size() : starts.front()), seconds);
  std::vector<std::int32_t> heads;
  for (std::size_t k = 0; k < starts.size(); ++k) {
    std::size_t end = k + 1 < starts.size() ? starts[k + 1] : list.size();
    std::int32_t head = list[starts[k]];
    heads.push_back(head);
    std::string name = page_part(term, head);
    part_writer& page = pages.try_emplace(name, name).first->second;
    page.start_row(term);
    page.add_field(all.subspan(starts[k], end - starts[k]), seconds);
    page.end_row();
  }
  if (!heads.empty()) bucket.add_field(heads, seconds);
  bucket.end_row();
}

}  // namespace

posting_ranks ranks_of_store() {
  posting_ranks ranks;
  auto count = static_cast<std::size_t>(store.last_message_number + 1);
  ranks.seconds.assign(count, 0);
  ranks.rank.assign(count, 0);
  for (const sort_node* node : date_order(true)) {
    auto n = static_cast<std::size_t>(node->number);
    ranks.seconds[n] = node->seconds;
    ranks.rank[n] = static_cast<std::int32_t>(ranks.newest_first.size());
    ranks.newest_first.push_back(node->number);
  }
  return ranks;
}

bucketed_terms sort_into_buckets(search_words words) {
  bucketed_terms sorted{std::move(words), std::vector<std::vector<bucketed_terms::ref>>(all_buckets)};
  for (std::size_t run = 0; run < sorted.words.runs.size(); ++run) {
    const std::vector<gathered_term>& terms = sorted.words.runs[run].terms();
    for (std::size_t i = 0; i < terms.size(); ++i)
      sorted.buckets[term_bucket(terms[i].term)].push_back(
          {static_cast<std::uint32_t>(run), static_cast<std::uint32_t>(i)});
  }
  return sorted;
}

std::vector<page_file> fresh_bucket_files(std::uint32_t bucket, bucketed_terms& terms,
                                          std::size_t per_page, const posting_ranks& ranks,
                                          std::vector<std::string>& listed) {
  std::vector<gathered_term*> held;
  for (const bucketed_terms::ref& ref : terms.buckets[bucket])
    held.push_back(&terms.words.runs[ref.run].terms()[ref.index]);
  // By term, and a term's parts in the order of their runs (the runs'
  // terms are pushed in run order and the sort is stable).
  std::stable_sort(held.begin(), held.end(),
                   [](const gathered_term* a, const gathered_term* b) { return a->term < b->term; });
  part_writer rows(bucket_part(bucket));
  // Terms of one hash share their page files; rows go in ascending terms.
  std::map<std::string, part_writer> pages;
  std::vector<gathered_term*> parts;
  for (std::size_t i = 0; i < held.size();) {
    parts.clear();
    std::size_t j = i;
    while (j < held.size() && held[j]->term == held[i]->term) parts.push_back(held[j++]);
    const std::string& term = held[i]->term;
    write_term(term, posting_list(parts, ranks), per_page, ranks.seconds, rows, pages);
    if (is_listed_term(term)) listed.push_back(term);
    for (gathered_term* part : parts) std::vector<std::int32_t>().swap(part->postings);
    i = j;
  }
  std::vector<page_file> files;
  for (auto& [name, page] : pages) files.push_back({name + ".js", page.finish()});
  files.push_back({bucket_part(bucket) + ".js", rows.finish()});
  return files;
}
