// The messages that share one text of one field (an id, a subject or a date
// key), highest number first, and the search "the highest of them that has
// a record in bucket b".
#ifndef CORVANE_STORE_TEXT_POSTINGS_H
#define CORVANE_STORE_TEXT_POSTINGS_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "store/store.h"
#include "store/text_index.h"

// The buckets of a message's four keys: date key, id, subject, number.
using bucket_set = std::array<std::uint8_t, 4>;

// Per bucket, the highest message of one text with a record there, or -1.
using bucket_table = std::array<std::int32_t, bucket_count>;

struct text_postings {
  // Walks longer than this build the text's bucket table instead.
  static constexpr int max_walk = 16;

  text_index texts;
  std::vector<std::int32_t> highest;   // by text id: the highest message with the text
  std::vector<std::int32_t> previous;  // by message: next lower message with its text, or -1
  std::unordered_map<std::uint32_t, std::unique_ptr<bucket_table>> tables;  // by text id

  // Records that message `number` has `text`. `buckets` holds the buckets
  // of every message up to and including `number`.
  // REQUIRES: numbers are added in ascending order from 0 without gaps;
  // `text` lives as long as the postings.
  void add(std::int32_t number, std::string_view text, const std::vector<bucket_set>& buckets);

  // The highest message with text `id` that has a record in `bucket`, or
  // -1. Costs O(1) when the highest message with the text is in the bucket,
  // and at most max_walk steps plus one table build per text otherwise.
  std::int32_t highest_in_bucket(std::uint32_t id, int bucket,
                                 const std::vector<bucket_set>& buckets);

 private:
  const bucket_table& build_table(std::uint32_t id, const std::vector<bucket_set>& buckets);
};

// True when one of the message's four keys is in `bucket`.
bool has_bucket(const bucket_set& set, int bucket);

#endif
