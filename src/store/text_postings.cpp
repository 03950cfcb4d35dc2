#include "store/text_postings.h"

#include <algorithm>

bool has_bucket(const bucket_set& set, int bucket) {
  return std::find(set.begin(), set.end(), bucket) != set.end();
}

void text_postings::add(std::int32_t number, std::string_view text,
                        const std::vector<bucket_set>& buckets) {
  bool added = false;
  std::uint32_t id = texts.insert(text, added);
  if (added) {
    highest.push_back(number);
    previous.push_back(-1);
    return;
  }
  previous.push_back(highest[id]);
  highest[id] = number;
  // A built table stays exact: the new message is the highest of its text
  // in each of its own buckets.
  auto table = tables.find(id);
  if (table == tables.end()) return;
  for (std::uint8_t bucket : buckets[number]) (*table->second)[bucket] = number;
}

std::int32_t text_postings::highest_in_bucket(std::uint32_t id, int bucket,
                                              const std::vector<bucket_set>& buckets) {
  std::int32_t number = highest[id];
  if (has_bucket(buckets[number], bucket)) return number;
  auto table = tables.find(id);
  if (table != tables.end()) return (*table->second)[bucket];
  for (int steps = 0; number != -1; ++steps) {
    if (steps == max_walk) return build_table(id, buckets)[bucket];
    if (has_bucket(buckets[number], bucket)) return number;
    number = previous[number];
  }
  return -1;
}

const bucket_table& text_postings::build_table(std::uint32_t id,
                                               const std::vector<bucket_set>& buckets) {
  auto table = std::make_unique<bucket_table>();
  table->fill(-1);
  // Walking down from the highest, the first message met in a bucket is
  // the one a head-first chain would meet first.
  for (std::int32_t number = highest[id]; number != -1; number = previous[number]) {
    for (std::uint8_t bucket : buckets[number]) {
      if ((*table)[bucket] == -1) (*table)[bucket] = number;
    }
  }
  return *(tables[id] = std::move(table));
}
